// Comparing a rendered frame with its reference, with a tolerance that tells a real change of
// the picture from the rounding noise of rendering on another machine, and a picture of the
// difference for a person to look at.
//
// Why a tolerance at all: llvmpipe compiles the shaders for the CPU it runs on. With or without
// fused multiply-add the last bit of nearly every shader operation differs, and the show turns
// a few such bits into visible pixels: a ray grazing an edge hits or misses, the film grain
// takes its value from the rounding of a large product. On the reference frames (160x90) that
// noise left at most 30 pixels (0.21 %) off by more than one 8-bit step, and at most 2 pixels
// off by more than 16, isolated. A real edit of a shader, a pass or the timeline moves far more
// pixels than that in the frames it touches, and a small object changing (a patch of a few
// pixels far off) still exceeds the far-off allowance.
//
//   showtool::Comparison c = showtool::compareImages(reference, actual, showtool::kFrameTolerance);
//   std::puts(showtool::describe(c, showtool::kFrameTolerance).c_str());
//   if (!c.withinTolerance) showtool::writePng(path, showtool::differenceImage(reference, actual).view());
#pragma once

#include <string>

#include "tools/showtool/media/png_read.h"

namespace showtool {

struct Tolerance {
  int offSteps;           // a pixel is off when one of its channels differs by more than this
  int offPerTenThousand;  // at most this many pixels in 10000 may be off
  int farSteps;           // a pixel is far off when one of its channels differs by more than this
  int farPerTenThousand;  // at most this many pixels in 10000 may be far off
};

// Off by one step anywhere passes; more than 0.5 % of pixels off by 2 or more steps, or more
// than 0.05 % (7 pixels of 160x90) off by 17 or more, fails. Both allowances are about three
// times the noise measured between machines with and without FMA.
inline constexpr Tolerance kFrameTolerance = {1, 50, 16, 5};

// Each channel's difference is multiplied by this in the difference picture: one step shows
// as 16, and 16 steps or more as full brightness.
inline constexpr int kDifferenceGain = 16;

struct Comparison {
  long long pixels = 0;
  long long differing = 0;  // pixels with any difference at all
  long long off = 0;        // pixels off by more than tolerance.offSteps
  long long far = 0;        // pixels off by more than tolerance.farSteps
  long long allowedOff = 0;
  long long allowedFar = 0;
  int largest = 0;   // the largest channel difference (alpha included), in 8-bit steps
  int largestX = 0;  // where it is first met, counted from the top-left corner as viewers show it
  int largestY = 0;
  bool withinTolerance = true;
};

// Throws ToolError when the sizes differ: a frame of another size is never a pass.
Comparison compareImages(const RgbImage& reference, const RgbImage& actual, const Tolerance& tolerance);

// One line: "identical", or the counts against their allowances, the largest difference and
// whether the frame is within the tolerance.
std::string describe(const Comparison& comparison, const Tolerance& tolerance);

// |actual - reference| x kDifferenceGain per channel (alpha counted in each), clamped to 255;
// black where equal.
// Throws ToolError when the sizes differ.
RgbImage differenceImage(const RgbImage& reference, const RgbImage& actual);

}  // namespace showtool
