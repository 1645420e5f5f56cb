#include "player/show_sequence.h"

#include "player/show_time.h"
#include "show/program_table.h"

namespace player {
namespace {

// Each loading frame is followed by a look at the request to end the show, so that Escape or a
// signal during loading ends it within one step.
bool loadingStep(Runtime& runtime, float& loadProgress) {
  loadProgress += kLoadingStep;
  runtime.drawLoadingBar(loadProgress, 1.0f);
  return !runtime.stopRequested();
}

bool fadeIn(Runtime& runtime, float loadProgress) {
  const std::uint32_t t0 = runtime.ticks();
  runtime.drawLoadingBar(loadProgress, 0.0f);
  if (runtime.stopRequested()) return false;
  for (;;) {
    const std::uint32_t elapsed = runtime.ticks() - t0;
    const float fade = static_cast<float>(elapsed) * kFadePerMillisecond;
    if (fade >= 1.0f) return true;
    runtime.drawLoadingBar(loadProgress, fade);
    if (runtime.stopRequested()) return false;
  }
}

}  // namespace

std::optional<std::uint32_t> runLoadingSequence(Runtime& runtime, float& loadProgress) {
  runtime.buildLoadingProgram();
  if (!fadeIn(runtime, loadProgress)) return std::nullopt;
  if (!loadingStep(runtime, loadProgress)) return std::nullopt;
  for (int program = 0; program < show::kProgramCount; ++program) {
    runtime.buildProgram(program);
    if (!loadingStep(runtime, loadProgress)) return std::nullopt;
  }
  runtime.createRenderTargets();
  if (!loadingStep(runtime, loadProgress)) return std::nullopt;
  // Every pass drawn into a pixel first, so that no program's code is generated in a large draw
  // or once the clock runs; then the warm-up fills the static textures and is not presented.
  runtime.drawEveryPassOnce();
  runtime.renderFrame(0.0f, 0.0f, FrameMode::kWarmUp);
  if (!loadingStep(runtime, loadProgress)) return std::nullopt;
  runtime.startMusic();
  const std::uint32_t startTick = runtime.ticks();
  if (!loadingStep(runtime, loadProgress)) return std::nullopt;
  return startTick;
}

ShowEnd runFrameLoop(Runtime& runtime, std::uint32_t startTick) {
  for (;;) {
    runtime.drainMessages();
    const ShowTime time = showTimeAt(runtime.ticks() - startTick);
    if (!runtime.renderFrame(time.seconds, time.beats, FrameMode::kShow)) return ShowEnd::kTimelineOver;
    runtime.present();
    if (runtime.stopRequested()) return ShowEnd::kStopped;
  }
}

}  // namespace player
