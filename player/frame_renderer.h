// Turns a point of show time into a picture: scene look-up, curves, camera, pass list.
//
//   if (!player::renderFrame(gpu, seconds, beats, /*warmUp=*/false)) { /* show is over */ }
//
// A tool that renders a still at time T without playing the frames before it can first
// replay the uniform state those frames leave:
//
//   for (float t : earlierFrameTimes) player::replayFrameUniforms(gpu, t, t * 1.4f);
//   player::renderFrame(gpu, T, T * 1.4f, false);
//
// The player asks between passes whether the show should end, so that it ends within one draw:
//
//   player::renderFrameUnlessStopped(gpu, seconds, beats, false, [&] { return stopRequested(); });
#pragma once

#include <functional>

#include "player/gpu_state.h"
#include "player/runtime.h"

namespace player {

// Returns false, doing nothing, when no scene covers `beats` (at or past beat 222, or NaN).
// The warm-up frame runs every offscreen pass, the generators of the static textures
// included, and skips the pass to the screen; a normal frame does the reverse.
bool renderFrame(GpuState& gpu, float seconds, float beats, bool warmUp);

// renderFrame that calls stopRequested before each pass and, once it says yes, leaves the rest
// of the frame undrawn and returns kStopped.
FrameResult renderFrameUnlessStopped(GpuState& gpu, float seconds, float beats, bool warmUp,
                                     const std::function<bool()>& stopRequested);

// Leaves every program's uniforms, and gpu.frame, exactly as a normal frame at this time
// would, making the same program current in turn, but binds no framebuffer or texture,
// sets no viewport or draw buffers and draws nothing. Returns false past the end.
bool replayFrameUniforms(GpuState& gpu, float seconds, float beats);

}  // namespace player
