// What capture and join share about the video they write: the music options (--audio FILE,
// --no-audio, or the default soundtrack) and the names a video may have.
//
//   showtool::MusicOptions music;
//   showtool::addMusicOptions(*command, music);
//   ...
//   showtool::refuseUnwritableVideoName(options.out);
//   const showtool::MusicChoice chosen = showtool::chooseMusic(music);   // throws on a bad --audio
#pragma once

#include <string>

#include "tools/showtool/media/music_file.h"

// The plan and the sinks include this header; only the commands that add options read CLI11.
namespace CLI {
class App;
}

namespace showtool {

struct MusicOptions {
  std::string audio;
  bool noAudio = false;
};

void addMusicOptions(CLI::App& command, MusicOptions& music);

// Where the music comes from, as the dry run's plan names it: "option" (--audio), "default"
// (the soundtrack in the working directory, found or not) or "none" (--no-audio).
const char* musicSource(const MusicOptions& music);

// The music a video gets; throws ToolError for an --audio that cannot be used (see
// chooseMusicFile).
MusicChoice chooseMusic(const MusicOptions& music);

// Throws ToolError when `path` (a video's --out) has an extension ffmpeg cannot put H.264 and
// AAC into, so that the name fails before any rendering rather than when ffmpeg starts. A name
// without an extension (a device, a FIFO, "show") is written as MP4.
void refuseUnwritableVideoName(const std::string& path, const char* option);

}  // namespace showtool
