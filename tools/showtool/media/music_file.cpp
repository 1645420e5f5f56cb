#include "tools/showtool/media/music_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/showtool/core/error.h"
#include "tools/showtool/media/probe.h"

namespace showtool {

bool isReadableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), R_OK) == 0;
}

std::string defaultMusicProblem() {
  const std::string name = kDefaultMusicFile;
  struct stat info {};
  if (lstat(name.c_str(), &info) != 0) {
    return errno == ENOENT ? "no " + name + " in the working directory" : name + ": " + std::strerror(errno);
  }
  if (stat(name.c_str(), &info) != 0) {
    return errno == ENOENT ? name + " is a link to nothing" : name + ": " + std::strerror(errno);
  }
  if (S_ISDIR(info.st_mode)) return name + " is a directory";
  if (!S_ISREG(info.st_mode)) return name + " is not a regular file";
  if (access(name.c_str(), R_OK) != 0) return name + ": " + std::strerror(errno);
  return "";
}

MusicChoice chooseMusicFile(const std::string& audioOption, bool noAudio) {
  if (noAudio) return {};
  if (!audioOption.empty()) {
    if (!isReadableFile(audioOption)) throw ToolError("--audio " + audioOption + ": no readable file");
    const MediaInfo info = probeMedia(audioOption, false);
    if (!info.readable) throw ToolError("--audio " + audioOption + ": cannot be decoded: " + info.problem);
    if (!info.hasAudio) throw ToolError("--audio " + audioOption + ": holds no sound");
    return {audioOption, ""};
  }
  std::string problem = defaultMusicProblem();
  if (problem.empty()) {
    const MediaInfo info = probeMedia(kDefaultMusicFile, false);
    if (info.readable && info.hasAudio) return {kDefaultMusicFile, ""};
    problem = std::string(kDefaultMusicFile) + " cannot be decoded (" +
              (info.readable ? "it holds no sound" : info.problem) + ")";
  }
  return {"", "showtool: " + problem + "; writing the video in silence (--no-audio leaves it out quietly)"};
}

void MusicChoice::warnIfSilent() const {
  if (!warning.empty()) std::fprintf(stderr, "%s\n", warning.c_str());
}

}  // namespace showtool
