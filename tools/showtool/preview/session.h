// `showtool preview`'s run: the window, the show's renderer at the picture size, the music,
// the keys, the clock and the shader folder's watch, until Escape or the window is closed.
//
//   showtool::PreviewSettings settings{.start = t, .size = {480, 270}, .music = "Vantorel.mp3"};
//   return showtool::runPreview(settings);   // 0; throws ToolError with one line on failure
#pragma once

#include <string>

#include "player/show_time.h"
#include "tools/showtool/core/args.h"

namespace showtool {

struct PreviewSettings {
  player::ShowTime start{0.0f, 0.0f};
  Size size{480, 270};
  bool startPaused = false;
  std::string watchFolder;     // empty: the embedded shaders, not watched
  std::string music;           // empty: silent, on the wall clock
  bool musicRequired = false;  // given by the user: a file that cannot be played is an error
  std::string musicNote;       // why the default music is left out, said once the window opens
};

int runPreview(const PreviewSettings& settings);

}  // namespace showtool
