/*
 * Decides which soundtrack file a video gets and says in one phrase why a file cannot serve. An
 * explicit --audio path is checked strictly and any problem throws. Problems with the default
 * file, such as missing, not a regular file, undecodable or silent, become a warning string and an
 * empty path. soundProblem probes the file through probeMedia. The warning is only stored until
 * warnIfSilent prints it.
 */
#include "tools/showtool/media/music_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/regular_file.h"
#include "tools/showtool/core/error.h"
#include "tools/showtool/media/probe.h"

namespace showtool {

std::string defaultMusicProblem() {
  const std::string name = kDefaultMusicFile;
  struct stat info {};
  // lstat looks at a link itself, so a name that exists only as a link reaches the check below.
  // There, kNoSuchFile means the link's target is missing.
  if (lstat(name.c_str(), &info) != 0) {
    // A missing file gets the plain wording; another error, such as permission denied, gets the
    // system's text.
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

std::string soundProblem(const std::string& path) {
  struct stat info {};
  // ffprobe's words for a file too short for one frame are about a seek ("Failed to read
  // frame size: Could not seek to 1026."), which tells a user nothing.
  const bool known = stat(path.c_str(), &info) == 0;
  // An empty file is caught before probing. When stat fails, known is false and the probe reports
  // the problem.
  if (known && info.st_size == 0) return "cannot be decoded: the file is empty";
  const MediaInfo media = probeMedia(path, VideoFrames::kSkip);
  // ffprobe's seek message on a file cut short inside its first frame is replaced with the file's
  // size in bytes.
  if (!media.readable && known && media.problem.find("Could not seek to") != std::string::npos)
    return "cannot be decoded: the file ends within its first frame, after " + std::to_string(info.st_size) +
           " bytes";
  // Any other unreadable case passes on ffprobe's own problem text.
  if (!media.readable) return "cannot be decoded: " + media.problem;
  if (!media.hasAudio) return "holds no sound";
  return "";
}

void requireAudioOption(const std::string& path) {
  // File checks run first, so a FIFO or device is rejected before the probe opens it.
  if (const std::string problem = audioOptionProblem(path); !problem.empty()) throw ToolError(problem);
  if (const std::string problem = soundProblem(path); !problem.empty())
    throw ToolError("--audio " + path + ": " + problem);
}

MusicChoice chooseMusicFile(const std::string& audioOption, bool noAudio) {
  if (noAudio) return {};
  if (!audioOption.empty()) {
    requireAudioOption(audioOption);
    // An explicit file that passed the checks carries no warning.
    return {audioOption, ""};
  }
  std::string problem = defaultMusicProblem();
  if (problem.empty()) {
    const std::string sound = soundProblem(kDefaultMusicFile);
    if (sound.empty()) return {kDefaultMusicFile, ""};
    // The sound problem gets the file name in front, like the problems from defaultMusicProblem.
    problem = std::string(kDefaultMusicFile) + ": " + sound;
  }
  // The path is empty, so the video is silent; the warning waits for warnIfSilent.
  return {"", "showtool: " + problem + "; writing the video in silence (--no-audio leaves it out quietly)"};
}

void MusicChoice::warnIfSilent() const {
  if (!warning.empty()) std::fprintf(stderr, "%s\n", warning.c_str());
}

}  // namespace showtool
