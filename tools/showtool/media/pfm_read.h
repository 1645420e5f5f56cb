// Reading back the float PFM files writePfm makes ("PF" RGB or "Pf" grey, little-endian, rows
// bottom to top), for textures saved by one run and loaded by another. Only what writePfm
// writes is taken: any other header, a short or overlong body, or a value that is not finite
// is refused, since a damaged texture would change every frame without a word.
//
//   showtool::FloatImage noise = showtool::readPfm("tex/noise.pfm");  // throws ToolError
#pragma once

#include <string>
#include <vector>

namespace showtool {

struct FloatImage {
  int width = 0;
  int height = 0;
  int channels = 0;                 // 3 ("PF") or 1 ("Pf")
  std::vector<float> bottomUpRows;  // width x height x channels floats
};

// Throws ToolError "PATH: missing", "PATH: not a little-endian float PFM file", "PATH: damaged
// (...)".
FloatImage readPfm(const std::string& path);

// The same from the file's bytes; `path` names it in messages.
FloatImage parsePfm(const std::string& data, const std::string& path);

}  // namespace showtool
