// Any bytes as a PNG file given to `compare` or `still --reference`: read, or refused with a
// ToolError, never a crash, a leak or an out-of-bounds access.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "tools/showtool/core/error.h"
#include "tools/showtool/media/png_read.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;  // fmemopen takes no empty buffer
  std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (!file) return 0;
  try {
    const showtool::RgbImage image = showtool::readPngRgb(file, "fuzz.png");
    const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
    if (image.bottomUpRows.size() != pixels * 3 || !(image.alpha.empty() || image.alpha.size() == pixels)) {
      __builtin_trap();
    }
  } catch (const showtool::ToolError&) {
  }
  std::fclose(file);
  return 0;
}
