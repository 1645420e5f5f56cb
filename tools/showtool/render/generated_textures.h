// The two textures the warm-up frame generates, the tiling noise (render target 1, 1024 x
// 1024) and the lens dirt (render target 0, the screen's size), as files in a folder: showtool
// textures writes them once, and captures on many machines load them instead of paying for
// their generation again. Each texture is NAME.pfm (RGB floats) and NAME-alpha.pfm (its
// alpha), as rendered: loading them back gives the very floats the generators drew.
//
//   showtool::GeneratedTextures textures = showtool::readGeneratedTextures("tex", {1280, 720}, "--textures");
//   showtool::ShowRenderer renderer({.screen = {1280, 720}, .generated = &textures});  // uploads them
//   if (showtool::drawsGeneratedTexture(0)) { /* program 0 draws one: rebuilt, draw them again */ }
#pragma once

#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "show/render_targets.h"
#include "tools/showtool/core/args.h"

namespace showtool {

struct GeneratedTexture {
  const char* name;  // the files' base name
  int target;        // its render target, whose only texture it is
};

inline constexpr GeneratedTexture kGeneratedTextures[] = {{"noise", show::kNoiseTarget},
                                                          {"dirt", show::kLensDirtTarget}};
inline constexpr int kGeneratedTextureCount = static_cast<int>(std::size(kGeneratedTextures));

// RGBA floats, rows bottom to top, by entry of kGeneratedTextures.
struct GeneratedTextures {
  std::array<std::vector<float>, kGeneratedTextureCount> rgba;
};

// True when program `programIndex` draws one of these textures: some pass runs it into a
// static render target (generators are found in the tables, not known by number).
bool drawsGeneratedTexture(int programIndex);

// The texture's size for a screen.
Size generatedTextureSize(const GeneratedTexture& texture, Size screen);

// Reads and checks the four PFM files for `screen`; throws one-line ToolErrors naming `option`,
// the folder and the file that is missing, damaged or of another size.
GeneratedTextures readGeneratedTextures(const std::string& directory, Size screen, const char* option);

}  // namespace showtool
