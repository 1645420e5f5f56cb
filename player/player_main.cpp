#include "player/player_main.h"

#include <cstdint>

#include "platform/platform.h"
#include "player/gl_runtime.h"
#include "player/show_sequence.h"

namespace player {

void runPlayer(const platform::DisplayRequest& request, std::uint32_t showStartMilliseconds) {
  platform::Display display;
  if (!platform::openDisplay(request, display)) platform::exitProcess(1);
  GlRuntime runtime;
  runtime.setScreen(display.width, display.height);
  float loadProgress = 0.0f;
  if (const auto startTick = runLoadingSequence(runtime, loadProgress))
    runFrameLoop(runtime, *startTick - showStartMilliseconds);
  // Ended by a signal: the conventional status of a process that signal ended.
  const int signal = platform::stopSignal();
  platform::exitProcess(signal != 0 ? 128 + signal : 0);
}

}  // namespace player
