// Invariants of the program, render-target and pass tables that the renderer relies on.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "show/passes.h"
#include "show/program_table.h"
#include "show/render_targets.h"
#include "show/string_table.h"

namespace {

bool hasVersionLine(const char* text) {
  const std::string s(text);
  if (s.rfind("#version", 0) == 0) return true;
  return s.find("\n#version") != std::string::npos;
}

TEST(ProgramTable, FragmentRunsTileTheListInProgramOrder) {
  int next = 0;
  for (int p = 0; p < show::kProgramCount; ++p) {
    const show::ProgramDesc& desc = show::ProgramTable[p];
    EXPECT_EQ(desc.firstFragment, next) << "program " << p;
    EXPECT_GE(desc.fragmentCount, 1) << "program " << p;
    next = desc.firstFragment + desc.fragmentCount;
  }
  EXPECT_EQ(next, show::kFragmentListLength);
}

TEST(ProgramTable, EveryProgramStartsWithTheOnlyVersionLineOfItsSource) {
  for (int p = 0; p < show::kProgramCount; ++p) {
    const show::ProgramDesc& desc = show::ProgramTable[p];
    const char* first = show::StringTable[show::FragmentList[desc.firstFragment]];
    EXPECT_EQ(std::strncmp(first, "#version", 8), 0) << "program " << p;
    for (int f = 1; f < desc.fragmentCount; ++f) {
      const int entry = show::FragmentList[desc.firstFragment + f];
      EXPECT_FALSE(hasVersionLine(show::StringTable[entry])) << "program " << p << " fragment " << entry;
    }
  }
}

TEST(ProgramTable, FragmentListHoldsOnlyGlslFragments) {
  for (int i = 0; i < show::kFragmentListLength; ++i) {
    const int entry = show::FragmentList[i];
    ASSERT_GE(entry, 0);
    ASSERT_LT(entry, show::kStringCount);
    EXPECT_FALSE(show::isUniformName(entry))
        << "list entry " << i << " is the name " << show::StringTable[entry];
  }
}

TEST(RenderTargets, TexturesAreNumberedWithoutGaps) {
  int expected = 0;
  for (int k = 0; k < show::kRenderTargetCount; ++k) {
    EXPECT_EQ(show::firstTexture(k), expected) << "target " << k;
    const int count = show::RenderTargetTable[k].attachmentCount;
    EXPECT_TRUE(count == 1 || count == 3) << "target " << k;
    expected += count;
  }
  EXPECT_EQ(expected, show::kTextureCount);
  EXPECT_EQ(show::firstTexture(2), 2);
  EXPECT_EQ(show::firstTexture(3), 5);
}

TEST(RenderTargets, SizesDivideTheScreenTruncatingAndKeepTheFixedTarget) {
  struct Case {
    int screenWidth, screenHeight, target, width, height;
  };
  const Case cases[] = {
      {1920, 1080, 0, 1920, 1080},
      {1920, 1080, 1, 1024, 1024},
      {1920, 1080, 2, 1920, 1080},
      {1920, 1080, 5, 960, 540},
      {1920, 1080, 6, 960, 540},
      {1920, 1080, 9, 240, 135},
      {1920, 1080, 13, 60, 33},
      {1920, 1080, 15, 30, 16},
      {1920, 1080, 16, 30, 16},
      {1280, 720, 1, 1024, 1024},
      {1280, 720, 11, 80, 45},
      {7, 3, 1, 1024, 1024},
      {7, 3, 5, 3, 1},
      {7, 3, 7, 1, 0},
      {7, 3, 16, 0, 0},
      {1, 1, 5, 0, 0},
      {1, 1, 4, 1, 1},
  };
  for (const Case& c : cases) {
    const show::TargetSize size = show::renderTargetSize(c.target, c.screenWidth, c.screenHeight);
    EXPECT_EQ(size.width, c.width) << c.screenWidth << "x" << c.screenHeight << " target " << c.target;
    EXPECT_EQ(size.height, c.height) << c.screenWidth << "x" << c.screenHeight << " target " << c.target;
  }
}

TEST(Passes, RecordsAreWithinTheirTablesAndUnusedEntriesAreZero) {
  for (int p = 0; p < show::kPassCount; ++p) {
    const show::PassDesc& pass = show::PassTable[p];
    EXPECT_GE(pass.programIndex, 0);
    EXPECT_LT(pass.programIndex, show::kProgramCount);
    EXPECT_GE(pass.targetSlot, 0);
    EXPECT_LE(pass.targetSlot, show::kRenderTargetCount);
    const show::PassInputSet& inputs = show::PassInputs[p];
    EXPECT_GE(inputs.inputCount, 0);
    EXPECT_LE(inputs.inputCount, 8);
    for (int i = 0; i < 8; ++i) {
      const show::PassInput& input = inputs.inputs[i];
      EXPECT_EQ(input.reserved, 0) << "pass " << p;
      if (i < inputs.inputCount) {
        EXPECT_GE(input.textureIndex, 0) << "pass " << p;
        EXPECT_LT(input.textureIndex, show::kTextureCount) << "pass " << p;
      } else {
        EXPECT_EQ(input.textureIndex, 0) << "pass " << p << " entry " << i;
      }
    }
  }
}

TEST(Passes, NoPassReadsATextureOfItsOwnTarget) {
  for (int p = 0; p < show::kPassCount; ++p) {
    const int slot = show::PassTable[p].targetSlot;
    if (slot == show::kScreenSlot) continue;
    const int target = slot - 1;
    const int first = show::firstTexture(target);
    const int last = first + show::RenderTargetTable[target].attachmentCount - 1;
    for (int i = 0; i < show::PassInputs[p].inputCount; ++i) {
      const int texture = show::PassInputs[p].inputs[i].textureIndex;
      EXPECT_FALSE(texture >= first && texture <= last) << "pass " << p << " reads texture " << texture;
    }
  }
}

TEST(PassLists, TwoListsOfFortySixTileTheArray) {
  EXPECT_EQ(show::PassLists[show::kCityPassList], 46);
  EXPECT_EQ(show::kWaterPassList, show::kCityPassList + 1 + show::PassLists[show::kCityPassList]);
  EXPECT_EQ(show::PassLists[show::kWaterPassList], 46);
  EXPECT_EQ(show::kWaterPassList + 1 + show::PassLists[show::kWaterPassList], show::kPassListsLength);
  for (int n = 0; n < 46; ++n) EXPECT_EQ(show::PassLists[show::kCityPassList + 1 + n], n);
}

TEST(PassLists, WaterListReplacesOnlyTheFourScenePassesKeepingTargetsAndInputs) {
  const std::int32_t* city = &show::PassLists[show::kCityPassList + 1];
  const std::int32_t* water = &show::PassLists[show::kWaterPassList + 1];
  std::set<int> differing;
  for (int n = 0; n < 46; ++n) {
    ASSERT_GE(water[n], 0);
    ASSERT_LT(water[n], show::kPassCount);
    if (city[n] == water[n]) continue;
    differing.insert(n);
    const show::PassDesc& c = show::PassTable[city[n]];
    const show::PassDesc& w = show::PassTable[water[n]];
    EXPECT_EQ(c.targetSlot, w.targetSlot) << "position " << n;
    EXPECT_NE(c.programIndex, w.programIndex) << "position " << n;
    EXPECT_EQ(
        0, std::memcmp(&show::PassInputs[city[n]], &show::PassInputs[water[n]], sizeof(show::PassInputSet)))
        << "position " << n;
  }
  EXPECT_EQ(differing, (std::set<int>{2, 3, 8, 9}));
  EXPECT_EQ(water[2], 46);
  EXPECT_EQ(water[3], 47);
  EXPECT_EQ(water[8], 48);
  EXPECT_EQ(water[9], 49);
}

// The warm-up frame runs every offscreen pass; the loading bar drawn after it relies on the
// last of them leaving a full-screen viewport, and only the first two passes fill static targets.
TEST(PassLists, WarmUpEndsAtFullScreenSizeAndOnlyTheGeneratorsAreStatic) {
  for (int list : {show::kCityPassList, show::kWaterPassList}) {
    const int count = show::PassLists[list];
    int lastOffscreen = -1;
    for (int n = 0; n < count; ++n) {
      const int p = show::PassLists[list + 1 + n];
      const int slot = show::PassTable[p].targetSlot;
      EXPECT_EQ(slot == show::kScreenSlot, p == 45) << "pass " << p;
      if (slot == show::kScreenSlot) continue;
      lastOffscreen = p;
      EXPECT_EQ(show::RenderTargetTable[slot - 1].isStatic != 0, n < 2) << "pass " << p;
    }
    EXPECT_EQ(lastOffscreen, 44);
    const show::TargetSize size = show::renderTargetSize(show::PassTable[44].targetSlot - 1, 1280, 720);
    EXPECT_EQ(size.width, 1280);
    EXPECT_EQ(size.height, 720);
  }
}

// Every texture a pass reads was written earlier in the same frame (or is a generated one), so
// no frame shows what an earlier frame, or the pixel the loading's first draws write into each
// target, left behind.
TEST(PassLists, EveryPassReadsOnlyTexturesItsFrameHasWritten) {
  for (int list : {show::kCityPassList, show::kWaterPassList}) {
    std::set<int> written;
    for (int n = 0; n < show::PassLists[list]; ++n) {
      const int p = show::PassLists[list + 1 + n];
      for (int i = 0; i < show::PassInputs[p].inputCount; ++i) {
        const int texture = show::PassInputs[p].inputs[i].textureIndex;
        EXPECT_TRUE(written.count(texture)) << "list " << list << ", pass " << p << " reads texture " << texture;
      }
      const int slot = show::PassTable[p].targetSlot;
      if (slot == show::kScreenSlot) continue;
      const int first = show::firstTexture(slot - 1);
      for (int a = 0; a < show::RenderTargetTable[slot - 1].attachmentCount; ++a) written.insert(first + a);
    }
  }
}

}  // namespace
