// What the start-up sequence and the frame loop call out to: the clock, the loading bar,
// the GPU builders, the renderer, the music, the message queue, presentation and the request to
// end the show. The player implements it over the platform layer and GL (gl_runtime.h); tests
// implement it with fakes to drive the sequence and the loop on a made-up clock.
#pragma once

#include <cstdint>

namespace player {

enum class FrameResult {
  kDrawn,         // every pass ran
  kTimelineOver,  // no scene at this time: nothing was drawn
  kStopped,       // the show was asked to end between two passes; the frame is unfinished
};

class Runtime {
 public:
  virtual ~Runtime() = default;
  virtual std::uint32_t ticks() = 0;
  virtual void buildLoadingProgram() = 0;
  // Draws and presents one loading frame.
  virtual void drawLoadingBar(float progress, float fade) = 0;
  virtual void buildProgram(int programIndex) = 0;
  virtual void createRenderTargets() = 0;
  // Asks stopRequested() before each pass. The player's warm-up, its program builds and the
  // draws below leave the asking to the platform's watch instead, which ends the process
  // itself (platform::LongDriverWork), so there they never return kStopped.
  virtual FrameResult renderFrame(float seconds, float beats, bool warmUp) = 0;
  // Draws every pass once into a pixel, so that no program's code is generated while the show
  // runs.
  virtual FrameResult drawEveryPassOnce() = 0;
  virtual void startMusic() = 0;
  virtual void drainMessages() = 0;
  virtual void present() = 0;
  // Escape down now or pressed since the previous call, or a signal asking the show to end.
  virtual bool stopRequested() = 0;
};

}  // namespace player
