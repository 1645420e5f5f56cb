// The one check every reader of a handed-over file makes: only a regular file is opened, and
// anything else (nothing, a link to nothing, a directory, a FIFO with no writer, a device, a
// socket) is named in a phrase without opening a device or waiting on the FIFO.
#include "platform/regular_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct TempFolder {
  TempFolder() {
    std::string pattern = testing::TempDir() + "regular_file_XXXXXX";
    path = mkdtemp(pattern.data()) ? pattern : "";
  }
  ~TempFolder() { fs::remove_all(path); }
  fs::path path;
};

TEST(RegularFile, OpensOnlyARegularFileAndNamesEverythingElse) {
  TempFolder folder;
  const fs::path f = folder.path;
  std::ofstream(f / "music.mp3") << "ID3";
  fs::create_symlink(f / "music.mp3", f / "link.mp3");
  fs::create_symlink(f / "gone.mp3", f / "dangling.mp3");
  fs::create_directory(f / "directory.mp3");
  ASSERT_EQ(mkfifo((f / "fifo.mp3").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", f / "zero.mp3");
  const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (f / "socket.mp3").string();
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  const struct {
    const char* name;
    const char* problem;
  } cases[] = {{"music.mp3", ""},
               {"link.mp3", ""},
               {"missing.mp3", platform::kNoSuchFile},
               {"dangling.mp3", platform::kNoSuchFile},
               {"directory.mp3", "a directory, not a file"},
               {"fifo.mp3", "a FIFO, not a file"},
               {"zero.mp3", "a device, not a file"},
               {"socket.mp3", "a socket, not a file"}};
  for (const auto& c : cases) {
    const std::string path = (f / c.name).string();
    EXPECT_EQ(platform::regularFileProblem(path), c.problem) << c.name;
    std::string problem;
    std::FILE* file = platform::openRegularStream(path, problem);
    EXPECT_EQ(problem, c.problem) << c.name;
    EXPECT_EQ(file != nullptr, !*c.problem) << c.name;
    if (file) {
      char start[4] = {};
      EXPECT_EQ(std::fread(start, 1, 3, file), 3u) << c.name << ": blocking reads as stdio expects";
      EXPECT_STREQ(start, "ID3");
      std::fclose(file);
    }
  }
  close(listening);
}

}  // namespace
