// Parsing and checking the values users type: picture sizes ("1280x720"), frame rates ("30",
// "60000/1001", "29.97"), decimal numbers and counts. Each parser throws ToolError with a one-line message
// naming the option.
//
//   showtool::Size size = showtool::parseSize(text, "--size");
//   showtool::FrameRate rate = showtool::parseFrameRate("60000/1001", "--fps");
#pragma once

#include <cstdint>
#include <string>

namespace showtool {

inline constexpr int kMaxSide = 16384;  // the largest texture side GL drivers commonly offer

struct Size {
  int width = 0;
  int height = 0;
};

// "WxH" with both sides from 1 to kMaxSide.
Size parseSize(const std::string& text, const char* option);

// A positive frame rate as an exact fraction, so that frame n sits at n * den / num seconds.
struct FrameRate {
  std::int64_t num = 0;
  std::int64_t den = 1;
  double perSecond() const { return static_cast<double>(num) / static_cast<double>(den); }
};

// "30", "60000/1001" or "29.97"; above 0 and at most 1000 frames per second.
FrameRate parseFrameRate(const std::string& text, const char* option);

// A finite decimal number ("12", "-0.5", "1e3"), for times given in seconds or beats; never
// hexadecimal, "inf" or "nan".
double parseNumber(const std::string& text, const char* option);

// A whole decimal number from low to high.
int parseCount(const std::string& text, const char* option, int low, int high);

}  // namespace showtool
