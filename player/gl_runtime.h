// The player's Runtime over the platform layer and GL.
#pragma once

#include "player/gpu_state.h"
#include "player/runtime.h"

namespace player {

class GlRuntime final : public Runtime {
 public:
  GlRuntime(int screenWidth, int screenHeight);

  std::uint32_t ticks() override;
  void buildLoadingProgram() override;
  void drawLoadingBar(float progress, float fade) override;
  void buildProgram(int programIndex) override;
  void createRenderTargets() override;
  bool renderFrame(float seconds, float beats, FrameMode mode) override;
  void drawEveryPassOnce() override;
  void startMusic() override;
  void drainMessages() override;
  void present() override;
  bool stopRequested() override;

  GpuState& gpu() { return gpu_; }

 private:
  GpuState gpu_;
  GLuint loadingProgram_ = 0;
};

}  // namespace player
