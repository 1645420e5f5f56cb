#include "player/gl_runtime.h"

#include "platform/platform.h"
#include "player/first_draws.h"
#include "player/frame_renderer.h"
#include "player/gpu_resources.h"
#include "player/loading_bar.h"
#include "player/show_sequence.h"
#include "player/uniform_reset.h"
#include "show/program_table.h"

namespace player {

void GlRuntime::setScreen(int width, int height) {
  gpu_.screenWidth = width;
  gpu_.screenHeight = height;
}

void GlRuntime::startShowing() {
  for (int i = 0; i < show::kProgramCount; ++i) resetUniforms(gpu_.programs[i], show::programFragments(i));
  gpu_.frame = FrameState{};
  targetsStale_ = true;
}

std::uint32_t GlRuntime::ticks() { return platform::ticks(); }

void GlRuntime::buildLoadingProgram() {
  if (loadingProgram_ == 0) loadingProgram_ = buildLoadingBarProgram();
}

void GlRuntime::drawLoadingBar(float progress, float fade) {
  player::drawLoadingBar(loadingProgram_, progress, gpu_.screenWidth, gpu_.screenHeight, fade);
  present();
}

// Every step that waits on the driver or the sound server runs as long driver work: the
// platform's watch, not this thread, reads Escape and the signals meanwhile, and ends the
// process itself, so nothing is asked here.
void GlRuntime::buildProgram(int programIndex) {
  if (gpu_.programs[programIndex] != 0) return;  // built for an earlier showing
  platform::LongDriverWork watched;
  player::buildProgram(gpu_, programIndex);
}

void GlRuntime::createRenderTargets() {
  const bool sameSize = targetsWidth_ == gpu_.screenWidth && targetsHeight_ == gpu_.screenHeight;
  if (!targetsStale_ && sameSize) return;
  platform::LongDriverWork watched;
  if (targetsWidth_ != 0) deleteRenderTargets(gpu_);
  player::createRenderTargets(gpu_);
  targetsWidth_ = gpu_.screenWidth;
  targetsHeight_ = gpu_.screenHeight;
  targetsStale_ = false;
}

// A frame of the show takes seconds at 1280 x 720 in software rendering.
bool GlRuntime::renderFrame(float seconds, float beats, FrameMode mode) {
  platform::LongDriverWork watched;
  const bool drawn = player::renderFrame(gpu_, seconds, beats, mode);
  // Draws are queued: finished here, the warm-up's work is all done while watched, and none
  // of it stalls the next loading frame.
  if (mode == FrameMode::kWarmUp) glFinish();
  return drawn;
}

void GlRuntime::drawEveryPassOnce() {
  platform::LongDriverWork watched;
  player::drawEveryPassOnce(gpu_);
}

// Up to a few seconds while a sound server that does not answer is waited for.
void GlRuntime::startMusic() {
  if (!music_) return;
  platform::LongDriverWork watched;
  platform::startMusic(kSoundtrackFile);
}

void GlRuntime::drainMessages() { platform::drainMessages(); }

// The show's frame is drawn as much in the swap as before it.
void GlRuntime::present() {
  platform::LongDriverWork watched;
  platform::present();
}

// A browser has no stop signals (stopSignal() is 0 there): Escape, or leaving fullscreen.
bool GlRuntime::stopRequested() { return platform::stopSignal() != 0 || platform::escapePressed(); }

}  // namespace player
