// The one Runtime over the platform layer and GL, for every backend: the desktop players, the
// Windows players and the page run the same loading sequence and frame loop through it.
//
//   player::GlRuntime runtime;
//   runtime.setScreen(display.width, display.height);
//   if (const auto start = player::runLoadingSequence(runtime, progress)) ...
//
// A player process shows the show once. The page shows it again and again from its start screen
// (and draws stills), so what outlives a showing is kept, not made again: the programs are built
// once; the render targets are made again only when the canvas changed size or a new showing
// began (new textures hold zeros); startShowing() puts back what a showing changes, so that every
// showing is the first. The page's stills load in silence (setMusic(false)).
//
// Every call that waits on the driver or the sound server runs as platform::LongDriverWork (a
// no-op in the browser, which cannot block: see platform.h).
#pragma once

#include "player/gl_api.h"
#include "player/gpu_state.h"
#include "player/runtime.h"

namespace player {

class GlRuntime final : public Runtime {
 public:
  // The drawable's size, before loading and whenever it changes.
  void setScreen(int width, int height);
  // Whether startMusic() starts the show's music (on unless told otherwise).
  void setMusic(bool on) { music_ = on; }
  // Before a second or later showing's loading sequence: every built program's uniforms as
  // linked, the frame state as new, and the render targets made again at the next
  // createRenderTargets.
  void startShowing();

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
  int targetsWidth_ = 0;  // the screen size the render targets were made for; 0 before they exist
  int targetsHeight_ = 0;
  bool targetsStale_ = false;  // a new showing began since they were made
  bool music_ = true;
};

}  // namespace player
