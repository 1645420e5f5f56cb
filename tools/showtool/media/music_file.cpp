#include "tools/showtool/media/music_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/regular_file.h"
#include "tools/showtool/core/error.h"
#include "tools/showtool/media/probe.h"

namespace showtool {

std::string defaultMusicProblem() {
  const std::string name = kDefaultMusicFile;
  struct stat info {};
  if (lstat(name.c_str(), &info) != 0) {
    return errno == ENOENT ? "no " + name + " in the working directory" : name + ": " + std::strerror(errno);
  }
  const std::string problem = platform::regularFileProblem(name);
  if (problem == platform::kNoSuchFile) return name + " is a link to nothing";
  return problem.empty() ? "" : name + ": " + problem;
}

std::string audioOptionProblem(const std::string& path) {
  const std::string problem = platform::regularFileProblem(path);
  return problem.empty() ? "" : "--audio " + path + ": " + problem;
}

MusicChoice chooseMusicFile(const std::string& audioOption, bool noAudio) {
  if (noAudio) return {};
  if (!audioOption.empty()) {
    if (const std::string problem = audioOptionProblem(audioOption); !problem.empty())
      throw ToolError(problem);
    const MediaInfo info = probeMedia(audioOption, VideoFrames::kSkip);
    if (!info.readable) throw ToolError("--audio " + audioOption + ": cannot be decoded: " + info.problem);
    if (!info.hasAudio) throw ToolError("--audio " + audioOption + ": holds no sound");
    return {audioOption, ""};
  }
  std::string problem = defaultMusicProblem();
  if (problem.empty()) {
    const MediaInfo info = probeMedia(kDefaultMusicFile, VideoFrames::kSkip);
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
