// Invariants of the program, render-target and pass tables that the renderer relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <span>
#include <sstream>
#include <string>

#include "show/passes.h"
#include "show/program_table.h"
#include "show/render_targets.h"
#include "show/string_table.h"
#include "show/timeline.h"

namespace {

// "pass 9 (copy into the G-buffer (city))", for messages.
std::string passText(int pass) { return "pass " + std::to_string(pass) + " (" + show::PassName[pass] + ")"; }

// The colour outputs a program's joined source declares at global scope, "out vec4 name;" with
// or without "layout(location = N)" before it: the highest location plus one.
int declaredOutputs(int program) {
  const show::ProgramDesc& desc = show::ProgramTable[program];
  std::string source;
  for (int f = 0; f < desc.fragmentCount; ++f)
    source += show::StringTable[show::FragmentList[desc.firstFragment + f]];
  std::istringstream lines(source);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    int location = 0;  // an output without a layout is location 0
    if (line.rfind("layout", 0) == 0) {
      const std::size_t close = line.find(')');
      const std::size_t equals = line.find('=');
      if (close == std::string::npos || equals == std::string::npos || equals > close) continue;
      location = std::stoi(line.substr(equals + 1, close - equals - 1));
      line = line.substr(line.find_first_not_of(' ', close + 1));
    }
    // "out vec4 c;" but not a function's "out vec4 m)" parameter, which never starts a line.
    if (line.rfind("out ", 0) == 0 && line.find(';') != std::string::npos &&
        line.find('(') == std::string::npos)
      count = std::max(count, location + 1);
  }
  return count;
}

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

// A pass enables the draw buffers its program writes, which WebGL requires to the letter.
TEST(ProgramTable, OutputCountsAreTheOutputsTheSourcesDeclare) {
  for (int p = 0; p < show::kProgramCount; ++p) {
    EXPECT_EQ(show::ProgramOutputCount[p], declaredOutputs(p)) << "program " << p;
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

TEST(Passes, NamesAreDistinct) {
  std::set<std::string> names;
  for (int p = 0; p < show::kPassCount; ++p) {
    ASSERT_NE(show::PassName[p], nullptr) << "pass " << p;
    EXPECT_NE(std::string(show::PassName[p]), "") << "pass " << p;
    EXPECT_TRUE(names.insert(show::PassName[p]).second) << passText(p) << " is named like another";
  }
}

// Only the generators draw into static targets: the passes the warm-up frame alone draws.
TEST(Passes, OnlyTheGeneratorsDrawStaticTargets) {
  for (int p = 0; p < show::kPassCount; ++p) EXPECT_EQ(show::drawsStaticTarget(p), p < 2) << passText(p);
}

// A program writes at most as many outputs as its pass's target has attachments, and the
// G-buffer passes write all three.
TEST(Passes, ProgramsWriteNoMoreOutputsThanTheirTargetHolds) {
  for (int p = 0; p < show::kPassCount; ++p) {
    const int slot = show::PassTable[p].targetSlot;
    const int outputs = show::ProgramOutputCount[show::PassTable[p].programIndex];
    if (slot == show::kScreenSlot) {
      EXPECT_EQ(outputs, 1) << passText(p);
      continue;
    }
    EXPECT_LE(outputs, show::RenderTargetTable[show::targetOfSlot(slot)].attachmentCount) << passText(p);
  }
  EXPECT_EQ(show::ProgramOutputCount[show::PassTable[2].programIndex], 3);
  EXPECT_EQ(show::ProgramOutputCount[show::PassTable[46].programIndex], 3);
}

TEST(Passes, NoPassReadsATextureOfItsOwnTarget) {
  for (int p = 0; p < show::kPassCount; ++p) {
    const int slot = show::PassTable[p].targetSlot;
    if (slot == show::kScreenSlot) continue;
    const int target = show::targetOfSlot(slot);
    const int first = show::firstTexture(target);
    const int last = first + show::RenderTargetTable[target].attachmentCount - 1;
    for (int i = 0; i < show::PassInputs[p].inputCount; ++i) {
      const int texture = show::PassInputs[p].inputs[i].textureIndex;
      EXPECT_FALSE(texture >= first && texture <= last) << passText(p) << " reads texture " << texture;
    }
  }
}

TEST(PassLists, TwoListsOfFortySixTileTheArray) {
  EXPECT_EQ(show::PassLists[show::kCityPassList], 46);
  EXPECT_EQ(show::kWaterPassList, show::kCityPassList + 1 + show::PassLists[show::kCityPassList]);
  EXPECT_EQ(show::PassLists[show::kWaterPassList], 46);
  EXPECT_EQ(show::kWaterPassList + 1 + show::PassLists[show::kWaterPassList], show::kPassListsLength);
  EXPECT_EQ(show::kPassListsLength, 94);
  EXPECT_EQ(show::kWaterPassList, 47);
  for (int n = 0; n < 46; ++n) EXPECT_EQ(show::PassLists[show::kCityPassList + 1 + n], n);
  // A scene's walk is the list it names, whole.
  for (int m = 0; m < show::kSceneCount; ++m) {
    const std::span<const std::int32_t> passes = show::passList(m);
    EXPECT_EQ(passes.data(), &show::PassLists[show::ScenePassList[m] + 1]) << "scene " << m;
    EXPECT_EQ(passes.size(), 46u) << "scene " << m;
  }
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
      EXPECT_EQ(slot == show::kScreenSlot, p == 45) << passText(p);
      if (slot == show::kScreenSlot) continue;
      lastOffscreen = p;
      EXPECT_EQ(show::RenderTargetTable[show::targetOfSlot(slot)].isStatic != 0, n < 2) << passText(p);
    }
    EXPECT_EQ(lastOffscreen, 44);
    const show::TargetSize size = show::slotSize(show::PassTable[44].targetSlot, 1280, 720);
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
        EXPECT_TRUE(written.count(texture))
            << "list " << list << ", " << passText(p) << " reads texture " << texture;
      }
      const int slot = show::PassTable[p].targetSlot;
      if (slot == show::kScreenSlot) continue;
      // A pass writes the attachments its program has outputs for; the others keep their texels.
      const int first = show::firstTexture(show::targetOfSlot(slot));
      for (int a = 0; a < show::ProgramOutputCount[show::PassTable[p].programIndex]; ++a)
        written.insert(first + a);
    }
  }
}

}  // namespace
