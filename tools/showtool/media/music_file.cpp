#include "tools/showtool/media/music_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include "tools/showtool/cli/error.h"

namespace showtool {
namespace {

bool isReadableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), R_OK) == 0;
}

}  // namespace

std::string chooseMusicFile(const std::string& audioOption, bool noAudio) {
  if (noAudio) return "";
  if (!audioOption.empty()) {
    if (!isReadableFile(audioOption)) throw ToolError("--audio " + audioOption + ": no readable file");
    return audioOption;
  }
  return isReadableFile(kDefaultMusicFile) ? kDefaultMusicFile : "";
}

}  // namespace showtool
