#include "player/gl_runtime.h"

#include "platform/platform.h"
#include "player/first_draws.h"
#include "player/frame_renderer.h"
#include "player/gpu_resources.h"
#include "player/loading_bar.h"
#include "player/show_sequence.h"

namespace player {

GlRuntime::GlRuntime(int screenWidth, int screenHeight) {
  gpu_.screenWidth = screenWidth;
  gpu_.screenHeight = screenHeight;
}

std::uint32_t GlRuntime::ticks() { return platform::ticks(); }

void GlRuntime::buildLoadingProgram() { loadingProgram_ = buildLoadingBarProgram(); }

void GlRuntime::drawLoadingBar(float progress, float fade) {
  player::drawLoadingBar(loadingProgram_, progress, gpu_.screenWidth, gpu_.screenHeight, fade);
  present();
}

// Every step that waits on the driver or the sound server runs as long driver work: the
// platform's watch, not this thread, reads Escape and the signals meanwhile, and ends the
// process itself, so nothing is asked here.
void GlRuntime::buildProgram(int programIndex) {
  platform::LongDriverWork watched;
  player::buildProgram(gpu_, programIndex);
}

void GlRuntime::createRenderTargets() {
  platform::LongDriverWork watched;
  player::createRenderTargets(gpu_);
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
  platform::LongDriverWork watched;
  platform::startMusic(kSoundtrackFile);
}

void GlRuntime::drainMessages() { platform::drainMessages(); }

// The show's frame is drawn as much in the swap as before it.
void GlRuntime::present() {
  platform::LongDriverWork watched;
  platform::present();
}

bool GlRuntime::stopRequested() { return platform::stopSignal() != 0 || platform::escapePressed(); }

}  // namespace player
