// The player's Runtime in a page: the same loading sequence and frame loop as the desktop's,
// over the web platform layer. The programs and targets outlive one showing, so that a second
// start from the page's start screen skips the builds (targets are made again only when the
// canvas changed size).
#pragma once

#include "player/gl_api.h"
#include "player/gpu_state.h"
#include "player/runtime.h"

namespace web {

class WebRuntime final : public player::Runtime {
 public:
  void setScreen(int width, int height);
  void setMusic(bool on) { music_ = on; }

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
  bool music_ = true;
};

}  // namespace web
