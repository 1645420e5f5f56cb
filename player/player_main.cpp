#include "player/player_main.h"

#include "platform/platform.h"
#include "player/gl_runtime.h"
#include "player/show_sequence.h"

namespace player {

void runPlayer(bool switchTo720p) {
  platform::Display display;
  if (!platform::openDisplay({.switchTo720p = switchTo720p}, display)) platform::exitProcess(1);
  GlRuntime runtime(display.width, display.height);
  float loadProgress = 0.0f;
  const std::uint32_t startTick = runLoadingSequence(runtime, loadProgress);
  runFrameLoop(runtime, startTick);
  platform::exitProcess(0);
}

}  // namespace player
