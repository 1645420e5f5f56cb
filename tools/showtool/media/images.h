// Writing pictures: 8-bit PNG (grey or RGB) and 32-bit float PFM. Pixels come as GL reads
// them back, rows bottom to top; PNG stores rows top to bottom, PFM bottom to top.
//
//   showtool::writePng(out.temporaryPath(), {w, h, 3, pixels.data()});  // errors name out.finalPath()
//   showtool::writePfm(path, w, h, 3, floats.data());
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace showtool {

struct Image8 {
  int width = 0;
  int height = 0;
  int channels = 3;                            // 1 (grey), 3 (RGB) or 4 (RGBA)
  const std::uint8_t* bottomUpRows = nullptr;  // tightly packed
};

// Throws ToolError when the file cannot be written.
void writePng(const std::string& path, const Image8& image);

// "PF" (3 channels) or "Pf" (1 channel), little-endian, scale -1.0, the floats as they are.
void writePfm(const std::string& path, int width, int height, int channels, const float* bottomUpRows);

// Picks `channels` channels starting at `first` from RGBA floats.
std::vector<float> takeChannels(const std::vector<float>& rgba, int first, int channels);

// Clamps to [0, 1] and rounds to 8 bits.
std::vector<std::uint8_t> toBytes(const std::vector<float>& values);

}  // namespace showtool
