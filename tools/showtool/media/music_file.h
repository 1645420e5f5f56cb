// Which music a video gets: --audio FILE, none with --no-audio, and otherwise the show's
// soundtrack Vantorel.mp3 from the working directory when it is there (the players open it
// from there too). Shared by capture and join so that both pick the same file.
//
//   std::string music = showtool::chooseMusicFile(options.audio, options.noAudio);  // "" for none
#pragma once

#include <string>

namespace showtool {

inline constexpr const char* kDefaultMusicFile = "Vantorel.mp3";

// A regular file this process may read: a FIFO or a device named like the music would block
// or never end.
bool isReadableFile(const std::string& path);

// Why the default soundtrack in the working directory cannot be opened ("no Vantorel.mp3 in
// the working directory", "Vantorel.mp3 is a directory", "... is a link to nothing"), or ""
// when it is a readable regular file. Its absence is said too: a silent result is never a
// surprise.
std::string defaultMusicProblem();

// The file is checked with ffprobe before anything renders. Throws ToolError when --audio names
// no readable file, or one that cannot be decoded or holds no sound; a default file that is
// missing, not a readable file or cannot be decoded is only picked up, so like the players' it
// becomes one warning line and silence.
std::string chooseMusicFile(const std::string& audioOption, bool noAudio);

}  // namespace showtool
