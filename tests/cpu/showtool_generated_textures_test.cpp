// Which textures showtool treats as generated, and which rebuilt programs make it draw them
// again: both follow the render-target table's static targets, not fixed numbers.
#include <gtest/gtest.h>

#include <set>

#include "show/passes.h"
#include "show/program_table.h"
#include "show/render_targets.h"
#include "tools/showtool/render/generated_textures.h"

namespace {

TEST(GeneratedTextures, AreTheStaticTargetsEachDrawnByItsGenerator) {
  std::set<int> listed, statics;
  for (const showtool::GeneratedTexture& texture : showtool::kGeneratedTextures) {
    listed.insert(texture.target);
    EXPECT_EQ(show::RenderTargetTable[texture.target].attachmentCount, 1) << texture.name;
  }
  for (int k = 0; k < show::kRenderTargetCount; ++k) {
    if (show::RenderTargetTable[k].isStatic) statics.insert(k);
  }
  EXPECT_EQ(listed, statics);
  EXPECT_EQ(static_cast<int>(listed.size()), showtool::kGeneratedTextureCount);
}

TEST(GeneratedTextures, OnlyTheGeneratorProgramsDrawThem) {
  std::set<int> drawing;
  for (int p = 0; p < show::kProgramCount; ++p) {
    if (showtool::drawsGeneratedTexture(p)) drawing.insert(p);
  }
  // The lens dirt's and the noise's generators, the programs of passes 0 and 1.
  EXPECT_EQ(drawing, (std::set<int>{show::PassTable[0].programIndex, show::PassTable[1].programIndex}));
}

}  // namespace
