// The player's Runtime in a page: the same loading sequence and frame loop as the desktop's,
// over the web platform layer. The programs outlive one showing, so that a second start from the
// page's start screen skips the builds; startShowing() puts back everything a showing changes,
// so that every showing is the first.
#pragma once

#include "player/gl_api.h"
#include "player/gpu_state.h"
#include "player/runtime.h"

namespace web {

class WebRuntime final : public player::Runtime {
 public:
  void setScreen(int width, int height);
  void setMusic(bool on) { music_ = on; }
  // Before a showing's loading sequence: every built program's uniforms as linked, the frame
  // state as new, and the render targets made again at the next createRenderTargets (new
  // textures hold zeros, as a fresh page's do).
  void startShowing();

  std::uint32_t ticks() override;
  void buildLoadingProgram() override;
  void drawLoadingBar(float progress, float fade) override;
  void buildProgram(int programIndex) override;
  void createRenderTargets() override;
  bool renderFrame(float seconds, float beats, player::FrameMode mode) override;
  void drawEveryPassOnce() override;
  void startMusic() override;
  void drainMessages() override;
  void present() override;
  bool stopRequested() override;

  player::GpuState& gpu() { return gpu_; }

 private:
  player::GpuState gpu_;
  GLuint loadingProgram_ = 0;
  int targetsWidth_ = 0;  // the screen size the render targets were made for
  int targetsHeight_ = 0;
  bool targetsStale_ = false;  // a new showing began since they were made
  bool music_ = true;
};

}  // namespace web
