/*
 * Supplies the player's runtime hooks for the browser. The show's programs and the loading-bar
 * program are each built once and kept across showings. startShowing zeroes their uniforms, clears
 * the frame state and marks the render targets stale. createRenderTargets then rebuilds the
 * targets only when they are stale or when the screen size recorded by setScreen has changed since
 * they were made.
 */
#include "web/web_runtime.h"

#include "platform/platform.h"
#include "player/first_draws.h"
#include "player/frame_renderer.h"
#include "player/gpu_resources.h"
#include "player/loading_bar.h"
#include "player/program_builder.h"
#include "player/show_sequence.h"
#include "web/uniform_reset.h"

namespace web {

void WebRuntime::setScreen(int width, int height) {
  gpu_.screenWidth = width;
  gpu_.screenHeight = height;
}

void WebRuntime::startShowing() {
  for (int i = 0; i < show::kProgramCount; ++i)
    resetUniforms(gpu_.programs[i], player::showProgramFragments(i));
  gpu_.frame = player::FrameState{};
  targetsStale_ = true;
}

std::uint32_t WebRuntime::ticks() { return platform::ticks(); }

void WebRuntime::buildLoadingProgram() {
  if (loadingProgram_ == 0) loadingProgram_ = player::buildLoadingBarProgram();
}

void WebRuntime::drawLoadingBar(float progress, float fade) {
  player::drawLoadingBar(loadingProgram_, progress, gpu_.screenWidth, gpu_.screenHeight, fade);
  platform::present();
}

void WebRuntime::buildProgram(int programIndex) {
  if (gpu_.programs[programIndex] == 0) player::buildProgram(gpu_, programIndex);
}

void WebRuntime::createRenderTargets() {
  if (!targetsStale_ && targetsWidth_ == gpu_.screenWidth && targetsHeight_ == gpu_.screenHeight) return;
  // A width of zero means no targets were made yet, so there is nothing to delete; the
  // framebuffers are deleted from index 1 on, kRenderTargetCount of them.
  if (targetsWidth_ != 0) {
    glDeleteFramebuffers(show::kRenderTargetCount, &gpu_.framebuffers[1]);
    glDeleteTextures(show::kTextureCount, gpu_.textures);
  }
  player::createRenderTargets(gpu_);
  targetsWidth_ = gpu_.screenWidth;
  targetsHeight_ = gpu_.screenHeight;
  targetsStale_ = false;
}

bool WebRuntime::renderFrame(float seconds, float beats, player::FrameMode mode) {
  return player::renderFrame(gpu_, seconds, beats, mode);
}

// Escape pressed meanwhile is read at the next loading frame: a page cannot end the browser's
// work for a draw already queued.
void WebRuntime::drawEveryPassOnce() { player::drawEveryPassOnce(gpu_); }

void WebRuntime::startMusic() {
  // A showing started with music off skips the soundtrack.
  if (music_) platform::startMusic(player::kSoundtrackFile);
}

void WebRuntime::drainMessages() { platform::drainMessages(); }

void WebRuntime::present() { platform::present(); }

bool WebRuntime::stopRequested() { return platform::escapePressed(); }

}  // namespace web
