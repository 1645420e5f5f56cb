// Which music a video gets: --audio FILE, none with --no-audio, and otherwise the show's
// soundtrack Vantorel.mp3 from the working directory when it is there (the players open it
// from there too). Shared by capture and join so that both pick the same file.
//
//   std::string music = showtool::chooseMusicFile(options.audio, options.noAudio);  // "" for none
#pragma once

#include <string>

#include "player/show_sequence.h"

namespace showtool {

inline constexpr const char* kDefaultMusicFile = player::kSoundtrackFile;

// A regular file this process may read: a FIFO or a device named like the music would block
// or never end.
bool isReadableFile(const std::string& path);

// The file is checked with ffprobe before anything renders. Throws ToolError when --audio names
// no readable file, or one that cannot be decoded or holds no sound; a default file that cannot
// be decoded is only picked up, so like the players' it becomes one warning line and silence.
std::string chooseMusicFile(const std::string& audioOption, bool noAudio);

}  // namespace showtool
