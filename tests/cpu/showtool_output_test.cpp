// showtool's output files where the command line cannot reach: temporary names of names at the
// length limit and of names without an extension, a set whose commit fails part way (every old
// file as it was), and the names messages use. The cases a user meets (devices, FIFOs, links,
// full disks, signals) are in tests/e2e.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/showtool/core/error.h"
#include "tools/showtool/system/output.h"

namespace {

class ShowtoolOutput : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/showtool-output-test-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Every name in the directory, hidden ones included, sorted.
  static std::vector<std::string> namesIn(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  static void writeText(const std::string& path, const char* text) { std::ofstream(path) << text; }

  std::string dir_;
};

TEST_F(ShowtoolOutput, TemporaryNamesFitBesideNamesAtTheLimit) {
  // 255 bytes: the longest name, in one-byte and in two-byte characters.
  std::string twoByte;
  for (int i = 0; i < 125; ++i) twoByte += "\xC3\xA9";  // e acute
  for (const std::string& name : {std::string(251, 'a') + ".png", twoByte + "a.mp4"}) {
    ASSERT_EQ(name.size(), 255u);
    showtool::AtomicOutput out(dir_ + "/" + name);
    const std::string temporary = out.temporaryPath().substr(dir_.size() + 1);
    EXPECT_LE(temporary.size(), 255u);
    EXPECT_EQ(temporary.front(), '.');
    EXPECT_EQ(temporary.substr(temporary.size() - 4), name.substr(name.size() - 4));
    writeText(out.temporaryPath(), "x");
    out.commit();
    EXPECT_EQ(namesIn(dir_), std::vector<std::string>{name});
    unlink((dir_ + "/" + name).c_str());
  }
}

TEST_F(ShowtoolOutput, ANameWithoutAnExtensionGetsATemporaryNameWithoutOne) {
  // An encoder takes the format from the temporary name's extension: there must be none.
  showtool::AtomicOutput out(dir_ + "/show");
  const std::string temporary = out.temporaryPath().substr(dir_.size() + 1);
  EXPECT_EQ(temporary.rfind('.'), 0u) << temporary;
}

TEST_F(ShowtoolOutput, AScratchFileBesideANameAtTheLimitFits) {
  // A helper named after an output of the longest name is longer than any name may be; its
  // temporary name is shortened, keeps the extension, and is never put in place.
  const std::string output = dir_ + "/" + std::string(251, 's') + ".mp4";
  {
    showtool::AtomicOutput scratch(output + ".encoding.mp4", showtool::AtomicOutput::Use::kScratch);
    const std::string temporary = scratch.temporaryPath().substr(dir_.size() + 1);
    EXPECT_LE(temporary.size(), 255u);
    EXPECT_EQ(temporary.substr(temporary.size() - 4), ".mp4");
    EXPECT_EQ(namesIn(dir_), std::vector<std::string>{temporary});
  }
  EXPECT_TRUE(namesIn(dir_).empty());
}

static std::string readText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(ShowtoolOutput, ASetThatFailsPartWayLeavesEveryOldFileAsItWas) {
  const std::string set = dir_ + "/set";
  mkdir(set.c_str(), 0755);
  writeText(set + "/a.png", "old a");
  writeText(set + "/c.png", "old c");
  writeText(set + "/kept.txt", "not ours");
  {
    showtool::OutputSet files(set, "--out");
    // a.png (replacing a file) and new.png (where there was none) are renamed into place
    // before b.png, which turns into a directory with a file in it, so that its rename fails.
    for (const char* name : {"a.png", "new.png", "b.png", "c.png"}) writeText(files.add(name), name);
    mkdir((set + "/b.png").c_str(), 0755);
    writeText(set + "/b.png/inside", "not ours");
    try {
      files.commit();
      ADD_FAILURE() << "the commit succeeded";
    } catch (const showtool::ToolError& e) {
      EXPECT_NE(std::string(e.what()).find("cannot write " + set + "/b.png: "), std::string::npos)
          << e.what();
    }
  }
  EXPECT_EQ(namesIn(set), (std::vector<std::string>{"a.png", "b.png", "c.png", "kept.txt"}));
  EXPECT_EQ(readText(set + "/a.png"), "old a");
  EXPECT_EQ(readText(set + "/c.png"), "old c");
  EXPECT_EQ(namesIn(set + "/b.png"), std::vector<std::string>{"inside"});

  // Once the set can be put in place, it replaces the old files and keeps nothing of them.
  std::filesystem::remove_all(set + "/b.png");
  {
    showtool::OutputSet files(set, "--out");
    for (const char* name : {"a.png", "b.png", "c.png"}) writeText(files.add(name), name);
    files.commit();
  }
  EXPECT_EQ(namesIn(set), (std::vector<std::string>{"a.png", "b.png", "c.png", "kept.txt"}));
  EXPECT_EQ(readText(set + "/a.png"), "a.png");
  EXPECT_EQ(readText(set + "/c.png"), "c.png");
}

// The old b.png is given its second name before the new one is renamed over it; when that
// rename fails (the new file is gone), the second name goes again and b.png, like a.png before
// it, is the old file.
TEST_F(ShowtoolOutput, ARenameThatFailsAfterTheOldFileWasLinkedLeavesItAsItWas) {
  const std::string set = dir_ + "/set";
  mkdir(set.c_str(), 0755);
  writeText(set + "/a.png", "old a");
  writeText(set + "/b.png", "old b");
  {
    showtool::OutputSet files(set, "--out");
    writeText(files.add("a.png"), "a.png");
    const std::string b = files.add("b.png");
    writeText(b, "b.png");
    unlink(b.c_str());
    EXPECT_THROW(files.commit(), showtool::ToolError);
  }
  EXPECT_EQ(namesIn(set), (std::vector<std::string>{"a.png", "b.png"}));
  EXPECT_EQ(readText(set + "/a.png"), "old a");
  EXPECT_EQ(readText(set + "/b.png"), "old b");
  struct stat info {};
  ASSERT_EQ(stat((set + "/b.png").c_str(), &info), 0);
  EXPECT_EQ(info.st_nlink, 1u) << "a second name of the old file is left";
}

TEST_F(ShowtoolOutput, ADirectoryASetMadeGoesWithIt) {
  const std::string set = dir_ + "/made";
  {
    showtool::OutputSet files(set, "--frames");
    writeText(files.add("frame_000001.png"), "x");
  }
  EXPECT_TRUE(namesIn(dir_).empty());
  {
    showtool::OutputSet files(set, "--frames");
    writeText(files.add("frame_000001.png"), "x");
    files.commit();
  }
  EXPECT_EQ(namesIn(set), std::vector<std::string>{"frame_000001.png"});
}

TEST_F(ShowtoolOutput, MessagesNameWhatTheUserAskedFor) {
  const std::string requested = dir_ + "/show.mp4";
  showtool::AtomicOutput out(requested);
  EXPECT_NE(out.temporaryPath(), requested);
  EXPECT_EQ(showtool::nameForMessages(out.temporaryPath()), requested);
  EXPECT_EQ(showtool::withRequestedNames("Could not open 'file:" + out.temporaryPath() + "'"),
            "Could not open 'file:" + requested + "'");
  EXPECT_EQ(showtool::nameForMessages("/elsewhere.png"), "/elsewhere.png");
}

}  // namespace
