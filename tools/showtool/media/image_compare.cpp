/*
 * Compares two images of the same size pixel by pixel and summarises how far they differ.
 * compareImages takes each pixel's largest difference over RGB and alpha, counts the pixels beyond
 * two step thresholds and tests those counts against allowances derived from per-ten-thousand
 * rates. describe turns the result into one line, and differenceImage builds an amplified picture
 * of the differences. Both compareImages and differenceImage reject a size mismatch with ToolError
 * before they read any pixel.
 */
#include "tools/showtool/media/image_compare.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tools/showtool/core/error.h"

namespace showtool {
namespace {

std::string sizeText(const RgbImage& image) {
  return std::to_string(image.width) + "x" + std::to_string(image.height);
}

void requireSameSize(const RgbImage& reference, const RgbImage& actual) {
  if (reference.width != actual.width || reference.height != actual.height) {
    throw ToolError("the pictures differ in size: reference " + sizeText(reference) + ", new " +
                    sizeText(actual));
  }
}

}  // namespace

Comparison compareImages(const RgbImage& reference, const RgbImage& actual, const Tolerance& tolerance) {
  requireSameSize(reference, actual);
  Comparison c;
  c.pixels = static_cast<long long>(reference.width) * reference.height;
  // Integer division rounds down: 160x90 is 14400 pixels, so a rate of 50 allows 72 pixels off and
  // a rate of 5 allows 7 far off.
  c.allowedOff = c.pixels * tolerance.offPerTenThousand / 10000;
  c.allowedFar = c.pixels * tolerance.farPerTenThousand / 10000;
  const std::uint8_t* a = reference.bottomUpRows.data();
  const std::uint8_t* b = actual.bottomUpRows.data();
  for (long long p = 0; p < c.pixels; ++p) {
    int difference = 0;
    // The bytes are promoted to int, so the subtraction can go negative before abs.
    for (int k = 0; k < 3; ++k) difference = std::max(difference, std::abs(a[3 * p + k] - b[3 * p + k]));
    const std::size_t pixel = static_cast<std::size_t>(p);
    difference = std::max(difference, std::abs(reference.alphaAt(pixel) - actual.alphaAt(pixel)));
    // Pixels without any difference count toward nothing.
    if (difference == 0) continue;
    ++c.differing;
    if (difference > tolerance.offSteps) ++c.off;
    if (difference > tolerance.farSteps) ++c.far;
    // The strict comparison keeps the first pixel met in storage order when several share the
    // largest difference.
    if (difference > c.largest) {
      c.largest = difference;
      c.largestX = static_cast<int>(p % reference.width);
      // Storage runs bottom-up, so the row is flipped: in a 160x90 image, p = 5 is x 5, y 89.
      c.largestY = reference.height - 1 - static_cast<int>(p / reference.width);
    }
  }
  // Both counts must stay within their allowances. One far-off pixel also counts as off.
  c.withinTolerance = c.off <= c.allowedOff && c.far <= c.allowedFar;
  return c;
}

std::string describe(const Comparison& c, const Tolerance& tolerance) {
  // Only a frame with no differing pixel is "identical"; a frame within tolerance still gets its
  // counts. Because differing is above 0 here, pixels is too, so the percentage below never
  // divides by zero.
  if (c.differing == 0) return "identical";
  char line[400];
  std::snprintf(line, sizeof line,
                "%s: %lld of %lld pixels differ; %lld (%.2f %%) by more than %d step%s, %lld allowed; "
                "%lld by more than %d steps, %lld allowed; largest %d steps at x %d, y %d",
                c.withinTolerance ? "within tolerance" : "BEYOND TOLERANCE", c.differing, c.pixels, c.off,
                100.0 * static_cast<double>(c.off) / static_cast<double>(c.pixels), tolerance.offSteps,
                tolerance.offSteps == 1 ? "" : "s", c.allowedOff, c.far, tolerance.farSteps, c.allowedFar,
                c.largest, c.largestX, c.largestY);
  return line;
}

RgbImage differenceImage(const RgbImage& reference, const RgbImage& actual) {
  requireSameSize(reference, actual);
  RgbImage out;
  out.width = reference.width;
  out.height = reference.height;
  out.bottomUpRows.resize(reference.bottomUpRows.size());
  for (std::size_t i = 0; i < out.bottomUpRows.size(); ++i) {
    // A difference in alpha alone shows in all three channels.
    const int alpha = std::abs(reference.alphaAt(i / 3) - actual.alphaAt(i / 3));
    const int difference = std::max(alpha, std::abs(reference.bottomUpRows[i] - actual.bottomUpRows[i]));
    // With a gain of 16, a 5-step difference shows as 80, and 16 steps or more clamp to 255.
    out.bottomUpRows[i] = static_cast<std::uint8_t>(std::min(255, difference * kDifferenceGain));
  }
  return out;
}

}  // namespace showtool
