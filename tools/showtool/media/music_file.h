// Which music a video gets: --audio FILE, none with --no-audio, and otherwise the show's
// soundtrack Vantorel.mp3 from the working directory when it is there (the players open it
// from there too). Shared by capture and join so that both pick the same file.
//
//   showtool::MusicChoice music = showtool::chooseMusicFile(options.audio, options.noAudio);
//   ... every other check ...
//   music.warnIfSilent();   // the one line on a default soundtrack left out, once work begins
#pragma once

#include <string>

#include "player/show_sequence.h"

namespace showtool {

inline constexpr const char* kDefaultMusicFile = player::kSoundtrackFile;

// Why the default soundtrack in the working directory cannot be opened ("no Vantorel.mp3 in
// the working directory", "Vantorel.mp3: a directory, not a file", "... is a link to
// nothing"), or "" when it is a readable regular file. Its absence is said too: a silent
// result is never a surprise.
std::string defaultMusicProblem();

// "--audio PATH: no such file" (or "a FIFO, not a file", ...: a FIFO or a device named like the
// music would block or never end), or "" when PATH is a readable regular file.
std::string audioOptionProblem(const std::string& path);

// What is wrong with `path` as a soundtrack, checked with ffprobe ("cannot be decoded: the file
// is empty", "cannot be decoded: <ffprobe's first error>", "holds no sound"), or "" when it
// holds sound.
std::string soundProblem(const std::string& path);

// Throws ToolError ("--audio PATH: ...") unless PATH is a readable file that holds sound.
void requireAudioOption(const std::string& path);

// The music a video gets: a path ("" for none) and, when the default soundtrack was left out,
// the warning line, printed only once the command goes ahead, so that a command that fails
// says one line, not a warning and then its error.
struct MusicChoice {
  std::string path;
  std::string warning;
  void warnIfSilent() const;
};

// The file is checked with ffprobe before anything renders. Throws ToolError when --audio names
// no readable file, or one that cannot be decoded or holds no sound; a default file that is
// missing, not a readable file or cannot be decoded is only picked up, so like the players' it
// becomes one warning and silence.
MusicChoice chooseMusicFile(const std::string& audioOption, bool noAudio);

}  // namespace showtool
