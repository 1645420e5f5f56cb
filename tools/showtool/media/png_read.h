// Reading PNG files back as 8-bit RGB, rows bottom to top like every picture showtool handles
// (writePng takes them so). Any PNG is accepted: palette and grey expand to RGB, alpha is kept
// apart (so that pictures differing only there do not compare equal), 16-bit channels keep
// their high byte.
//
//   showtool::RgbImage frame = showtool::readPngRgb("reference.png");  // throws ToolError
//   showtool::writePng("copy.png", frame.view());
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/showtool/media/images.h"

namespace showtool {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bottomUpRows;  // width x height x 3 bytes, tightly packed
  std::vector<std::uint8_t> alpha;         // width x height, same order; empty when all opaque

  std::uint8_t alphaAt(std::size_t pixel) const { return alpha.empty() ? 255 : alpha[pixel]; }

  Image8 view() const { return {width, height, 3, bottomUpRows.data()}; }
};

// Throws ToolError naming the file when it is missing, unreadable or not a whole PNG.
RgbImage readPngRgb(const std::string& path);

// The same from a stream open at the file's start; `path` names it in messages.
RgbImage readPngRgb(std::FILE* file, const std::string& path);

}  // namespace showtool
