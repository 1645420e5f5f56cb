/*
 * Adds the music options to a command, reports where the music comes from, and hands the choice to
 * chooseMusicFile. It also checks a video's output name against the listed container extensions
 * before anything is rendered. The functions keep no state; the options struct is filled by CLI11
 * during parsing and read afterwards.
 */
#include "tools/showtool/commands/video_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>

#include "tools/showtool/core/error.h"

namespace showtool {
namespace {

// The containers Debian's ffmpeg writes H.264 video and AAC sound into (not WebM or MPEG-PS).
constexpr const char* kVideoExtensions[] = {"mp4", "m4v", "mov", "mkv", "avi", "ts", "flv", "nut", "3gp"};

}  // namespace

void addMusicOptions(CLI::App& command, MusicOptions& music) {
  CLI::Option* audio = command.add_option(
      "--audio", music.audio,
      "Sound track, cut to the span; default Vantorel.mp3 in the working directory if present");
  // The flag is declared as excluding --audio, so giving both fails during parsing.
  command.add_flag("--no-audio", music.noAudio, "Write the video without sound")->excludes(audio);
}

const char* musicSource(const MusicOptions& music) {
  // --no-audio is checked first, so "none" wins over any --audio text.
  if (music.noAudio) return "none";
  return music.audio.empty() ? "default" : "option";
}

MusicChoice chooseMusic(const MusicOptions& music) { return chooseMusicFile(music.audio, music.noAudio); }

void refuseUnwritableVideoName(const std::string& path, const char* option) {
  // Only the part after the last '/' is examined, so a dot in a directory name such as
  // "out.d/clip" does not count as an extension.
  const std::size_t slash = path.rfind('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = base.rfind('.');
  // A base with no dot, or one whose only dot leads (".mp4"), has no extension and is accepted. A
  // trailing dot ("clip.") gives an empty extension, which is refused.
  if (dot == std::string::npos || dot == 0) return;
  std::string extension = base.substr(dot + 1);
  // The comparison ignores case: "Clip.MOV" becomes "mov" and is accepted, while "a.webm" throws.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto known = std::find_if(std::begin(kVideoExtensions), std::end(kVideoExtensions),
                                  [&](const char* name) { return extension == name; });
  if (known != std::end(kVideoExtensions)) return;
  throw UsageError(
      std::string(option) + " " + path + ": no H.264 video can be written as ." + extension +
      "; give a name ending in .mp4, .mov, .mkv (or .m4v .avi .ts .flv .nut .3gp), or none for MP4");
}

}  // namespace showtool
