#include "player/show_sequence.h"

namespace player {
namespace {

void loadingStep(Runtime& runtime, float& loadProgress) {
  loadProgress += kLoadingStep;
  runtime.drawLoadingBar(loadProgress, 1.0f);
}

void fadeIn(Runtime& runtime, float loadProgress) {
  const std::uint32_t t0 = runtime.ticks();
  runtime.drawLoadingBar(loadProgress, 0.0f);
  for (;;) {
    const std::uint32_t elapsed = runtime.ticks() - t0;
    const float fade = static_cast<float>(elapsed) * kFadePerMillisecond;
    if (fade >= 1.0f) break;
    runtime.drawLoadingBar(loadProgress, fade);
  }
}

}  // namespace

std::uint32_t runLoadingSequence(Runtime& runtime, float& loadProgress) {
  runtime.buildLoadingProgram();
  fadeIn(runtime, loadProgress);
  loadingStep(runtime, loadProgress);
  for (int program = 0; program < kProgramCount; ++program) {
    runtime.buildProgram(program);
    loadingStep(runtime, loadProgress);
  }
  runtime.createRenderTargets();
  loadingStep(runtime, loadProgress);
  runtime.renderFrame(0.0f, 0.0f, true);  // warm-up: fills the static textures, not presented
  loadingStep(runtime, loadProgress);
  runtime.startMusic();
  const std::uint32_t startTick = runtime.ticks();
  loadingStep(runtime, loadProgress);
  return startTick;
}

ShowTime showTimeAt(std::uint32_t elapsedMilliseconds) {
  const float seconds = static_cast<float>(elapsedMilliseconds) * 0.001f;
  return {seconds, seconds * kBeatsPerSecond};
}

ShowEnd runFrameLoop(Runtime& runtime, std::uint32_t startTick) {
  for (;;) {
    runtime.drainMessages();
    const ShowTime time = showTimeAt(runtime.ticks() - startTick);
    if (!runtime.renderFrame(time.seconds, time.beats, false)) return ShowEnd::TimelineOver;
    runtime.present();
    if (runtime.escapePressed()) return ShowEnd::Escape;
  }
}

}  // namespace player
