// The one check every command makes before writing: an output that is an input or another
// output, however the two paths are spelled, is refused with both named; files that only look
// alike are not. (The same cases through the commands: tests/e2e/showtool_overlap_test.sh.)
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tools/showtool/core/error.h"
#include "tools/showtool/system/output.h"

namespace {

namespace fs = std::filesystem;

class ShowtoolOverlap : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "showtool_overlap_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    previous_ = fs::current_path();
    fs::current_path(dir_);
    std::ofstream("in.mp3") << "music";
    std::ofstream("other.mp3") << "music";
    fs::create_directory("sub");
    fs::create_symlink("in.mp3", "link.mp3");
    fs::create_symlink("new.mp4", "dangling.mp4");
    fs::create_hard_link("in.mp3", "hard.mp3");
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }

  // The message refusing `output` against the soundtrack `input`, or "" when it is allowed.
  static std::string refusal(const std::string& output, const std::string& input) {
    try {
      showtool::refuseOverlappingFiles({{"--out", output}}, {{"the soundtrack", input}});
      return "";
    } catch (const showtool::ToolError& e) {
      return e.what();
    }
  }

  fs::path dir_, previous_;
};

TEST_F(ShowtoolOverlap, AnOutputNeverIsAnInputHoweverSpelled) {
  const struct {
    const char* output;
    const char* input;
    bool refused;
  } cases[] = {
      {"in.mp3", "in.mp3", true},     {"./in.mp3", "in.mp3", true}, {"sub/../in.mp3", "in.mp3", true},
      {"link.mp3", "in.mp3", true},   {"in.mp3", "link.mp3", true}, {"hard.mp3", "in.mp3", true},
      {"other.mp3", "in.mp3", false}, {"new.mp4", "in.mp3", false}, {"in.mp3", "", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(!refusal(c.output, c.input).empty(), c.refused) << c.output << " against " << c.input;
  }
  EXPECT_EQ(refusal("./in.mp3", "link.mp3"),
            "cannot write ./in.mp3: it is also the soundtrack link.mp3, which this command reads");
}

TEST_F(ShowtoolOverlap, TwoOutputsNeverMeetEvenBeforeTheyExist) {
  const struct {
    std::string first;
    std::string second;
    bool refused;
  } cases[] = {{"new.mp4", "./new.mp4", true},    {"new.mp4", "sub/../new.mp4", true},
               {"dangling.mp4", "new.mp4", true}, {fs::current_path().string() + "/new.mp4", "new.mp4", true},
               {"new.mp4", "sub/new.mp4", false}, {"new.mp4", "New.mp4", false}};
  for (const auto& c : cases) {
    bool refused = false;
    try {
      showtool::refuseOverlappingFiles({{"--out", c.first}, {"--out", c.second}}, {});
    } catch (const showtool::ToolError& e) {
      refused = true;
      EXPECT_EQ(std::string(e.what()), "cannot write " + c.second + ": it is also --out " + c.first);
    }
    EXPECT_EQ(refused, c.refused) << c.first << " and " << c.second;
  }
}

}  // namespace
