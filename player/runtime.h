// What the start-up sequence and the frame loop call out to: the clock, the loading bar,
// the GPU builders, the renderer, the music, the message queue, presentation and the request to
// end the show. The player implements it over the platform layer and GL (gl_runtime.h); tests
// implement it with fakes to drive the sequence and the loop on a made-up clock.
//
// The request to end is read between loading frames and between presented frames only. The
// long work in between (program builds, render targets, first draws, every frame drawn and
// presented, the music's start) cannot be cut short from this thread: the desktop player leaves
// Escape and the signals to the platform's watch meanwhile (platform::LongDriverWork), which
// ends the process itself.
#pragma once

#include <cstdint>

#include "player/frame_mode.h"

namespace player {

class Runtime {
 public:
  virtual ~Runtime() = default;
  virtual std::uint32_t ticks() = 0;
  virtual void buildLoadingProgram() = 0;
  // Draws and presents one loading frame.
  virtual void drawLoadingBar(float progress, float fade) = 0;
  virtual void buildProgram(int programIndex) = 0;
  virtual void createRenderTargets() = 0;
  // Returns false, drawing nothing, when no scene covers `beats`: the show is over.
  virtual bool renderFrame(float seconds, float beats, FrameMode mode) = 0;
  // Draws every pass once into a pixel, so that no program's code is generated while the show
  // runs.
  virtual void drawEveryPassOnce() = 0;
  virtual void startMusic() = 0;
  virtual void drainMessages() = 0;
  virtual void present() = 0;
  // Escape down now or pressed since the previous call, or a signal asking the show to end.
  virtual bool stopRequested() = 0;
};

}  // namespace player
