// What the preview's shader watch does when a watched file is replaced by something that is not
// a source: the reader refuses it in a phrase without opening a device or waiting on a FIFO, the
// watch reports removals and things that are never written, a removed folder is said once, and
// failing programs are named so that a person knows them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "show/program_table.h"
#include "tools/showtool/preview/file_watch.h"
#include "tools/showtool/preview/shader_files.h"
#include "tools/showtool/preview/source_file.h"

namespace {

namespace fs = std::filesystem;

// Makes a unique folder under the test temp directory, mkdtemp filling in the XXXXXX of pattern in
// place, and removes it with all it holds at destruction; path is empty if mkdtemp fails.
struct TempFolder {
  TempFolder() {
    std::string pattern = testing::TempDir() + "showtool_watch_XXXXXX";
    path = mkdtemp(pattern.data()) ? pattern : "";
  }
  ~TempFolder() { fs::remove_all(path); }
  fs::path path;
};

// The stream is closed at the end of the statement, so the file is complete before the next line
// runs.
void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

TEST(ShaderSourceFile, OnlyARegularFileOfSaneSizeIsRead) {
  TempFolder folder;
  const fs::path f = folder.path;
  writeFile(f / "good.glsl", "void main(){}\n");
  writeFile(f / "empty.glsl", "");
  fs::create_directory(f / "directory.glsl");
  ASSERT_EQ(mkfifo((f / "fifo.glsl").c_str(), 0600), 0);
  // Reading /dev/zero never reaches an end, so this case passes only if the reader refuses by file
  // type before reading.
  fs::create_symlink("/dev/zero", f / "zero.glsl");
  // A link to nothing counts as removed, the same as a missing file.
  fs::create_symlink(f / "nothing", f / "dangling.glsl");
  // Exactly kLargestSourceFile bytes is read; one byte more is refused.
  writeFile(f / "huge.glsl", "x");
  fs::resize_file(f / "huge.glsl", showtool::kLargestSourceFile + 1);
  writeFile(f / "largest.glsl", "x");
  fs::resize_file(f / "largest.glsl", showtool::kLargestSourceFile);
  const struct {
    const char* name;
    const char* problem;
  } cases[] = {{"good.glsl", ""},
               {"largest.glsl", ""},
               {"missing.glsl", "removed"},
               {"dangling.glsl", "removed"},
               {"empty.glsl", "empty"},
               {"directory.glsl", "a directory, not a file"},
               {"fifo.glsl", "a FIFO, not a file"},
               {"zero.glsl", "a device, not a file"},
               {"huge.glsl", "larger than 4 MiB: not a shader source"}};
  for (const auto& c : cases) {
    // Each refusal must leave the caller's text as it was, checked by presetting it to "before".
    std::string text = "before";
    EXPECT_EQ(showtool::readSourceFile((f / c.name).string(), text), c.problem) << c.name;
    if (*c.problem) {
      EXPECT_EQ(text, "before") << c.name << " changed the text";
    }
  }
  std::string text;
  showtool::readSourceFile((f / "good.glsl").string(), text);
  EXPECT_EQ(text, "void main(){}\n");
}

TEST(ShaderFileWatch, SeesRemovalsAndThingsNeverWrittenAndAGoneFolderOnce) {
  TempFolder folder;
  fs::create_directories(folder.path / "lib");
  fs::create_directories(folder.path / "post");
  for (const char* name : {"lib/a.glsl", "lib/b.glsl", "lib/c.glsl", "post/d.glsl", "post/e.glsl"})
    writeFile(folder.path / name, "x\n");
  showtool::FileWatch watch(folder.path.string(),
                            {"lib/a.glsl", "lib/b.glsl", "lib/c.glsl", "post/d.glsl", "post/e.glsl"});

  // Each watched file is taken away differently (removed, replaced by a directory, by a FIFO,
  // renamed aside, replaced by a renamed-in link to a device); all five are reported in one call,
  // in path order.
  fs::remove(folder.path / "lib/a.glsl");
  fs::remove(folder.path / "lib/b.glsl");
  fs::create_directory(folder.path / "lib/b.glsl");
  fs::remove(folder.path / "lib/c.glsl");
  ASSERT_EQ(mkfifo((folder.path / "lib/c.glsl").c_str(), 0600), 0);
  fs::rename(folder.path / "post/d.glsl", folder.path / "post/d.glsl~");
  fs::create_symlink("/dev/zero", folder.path / "post/e.glsl.new");
  fs::rename(folder.path / "post/e.glsl.new", folder.path / "post/e.glsl");
  EXPECT_EQ(watch.changed(), (std::vector<std::string>{"lib/a.glsl", "lib/b.glsl", "lib/c.glsl",
                                                       "post/d.glsl", "post/e.glsl"}));

  // A regular file being made is reported when it is closed, not while it is still empty.
  const int fd = open((folder.path / "lib/a.glsl").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(watch.changed().empty());
  close(fd);
  EXPECT_EQ(watch.changed(), std::vector<std::string>{"lib/a.glsl"});

  // The folder vanishing is reported once on stderr, across both later changed calls.
  testing::internal::CaptureStderr();
  fs::remove_all(folder.path);
  watch.changed();
  // The second changed call sees the recreated folder, reports no files and writes no second
  // message.
  fs::create_directories(folder.path);  // for the fixture to remove
  EXPECT_TRUE(watch.changed().empty());
  EXPECT_EQ(
      testing::internal::GetCapturedStderr(),
      "showtool: " + folder.path.string() + ": the watched folder is gone; the last good programs stay\n");
}

// The name of each of the kProgramCount programs differs from every other; some are the main
// fragment followed by the fragments joined with it, in parentheses.
TEST(ShaderFiles, EveryProgramHasItsOwnName) {
  std::set<std::string> names;
  for (int p = 0; p < show::kProgramCount; ++p) names.insert(showtool::programName(p));
  EXPECT_EQ(names.size(), static_cast<std::size_t>(show::kProgramCount));
  EXPECT_EQ(showtool::programName(19), "grading");
  EXPECT_EQ(showtool::programName(4), "blur_main (blur_horizontal, blur_size_2, blur_use_alpha)");
  EXPECT_EQ(showtool::programName(13), "blur_main (blur_horizontal, blur_size_2)");
  EXPECT_EQ(showtool::programName(21), "gbuffer_main (water_constants, water_fog_remap, water)");
  EXPECT_EQ(showtool::programName(24), "copy_main (water_constants)");
}

}  // namespace
