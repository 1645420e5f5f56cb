// Any bytes as a texture file given to `--textures`: read as exactly the floats its header
// promises, or refused with a ToolError, never a crash or an out-of-bounds access.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/showtool/core/error.h"
#include "tools/showtool/media/pfm_read.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const showtool::FloatImage image =
        showtool::parsePfm(std::string(reinterpret_cast<const char*>(data), size), "fuzz.pfm");
    const std::size_t values = static_cast<std::size_t>(image.width) * image.height * image.channels;
    if (image.bottomUpRows.size() != values) __builtin_trap();
    for (float value : image.bottomUpRows) {
      if (!std::isfinite(value)) __builtin_trap();
    }
  } catch (const showtool::ToolError&) {
  }
  return 0;
}
