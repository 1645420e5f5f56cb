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
// The player asks between passes, and between the bands the warm-up frame draws each pass in,
// whether the show should end, so that it ends within one short draw:
//
//   player::renderFrameUnlessStopped(gpu, seconds, beats, false, [&] { return stopRequested(); });
//
// A pass is two halves: its uniforms, set in its program, then its target and textures bound
// and the rectangle drawn. A frame does both for each pass; the uniform replay only the first.
//
//   player::setPassUniforms(gpu, pass, scene, seconds, beats);  // gpu.frame evaluated for scene
//   player::drawPass(gpu, pass);
#pragma once

#include <functional>

#include "player/gpu_state.h"
#include "player/runtime.h"
#include "show/render_targets.h"

namespace player {

// Returns false, doing nothing, when no scene covers `beats` (at or past beat 222, or NaN).
// The warm-up frame runs every offscreen pass, the generators of the static textures
// included, and skips the pass to the screen; a normal frame does the reverse.
bool renderFrame(GpuState& gpu, float seconds, float beats, bool warmUp);

// renderFrame that calls stopRequested before each pass, and in the warm-up frame between two
// bands once the first has finished, and, once it says yes, leaves the rest of the frame
// undrawn and returns kStopped.
FrameResult renderFrameUnlessStopped(GpuState& gpu, float seconds, float beats, bool warmUp,
                                     const std::function<bool()>& stopRequested);

// Leaves every program's uniforms, and gpu.frame, exactly as a normal frame at this time
// would, making the same program current in turn, but binds no framebuffer or texture,
// sets no viewport or draw buffers and draws nothing. Returns false past the end.
bool replayFrameUniforms(GpuState& gpu, float seconds, float beats);

// The lens-dirt generator loops over a thousand shapes per pixel: one draw over a 1280 x 720
// screen takes seconds on a CPU rasteriser, and far more at 4K, which is as long as Escape
// would wait and longer than GPU watchdogs allow; a scene pass at full size takes a fifth of a
// second there. The warm-up frame, which loading waits for, draws each pass in bands of whole
// rows, max(1, kBandPixels / width) rows each, which keeps a band of the lens dirt near 60 ms
// at 1280 x 720 there. Every pixel is still computed once, by the same program from the same
// uniforms, so the textures are the same bit for bit.
inline constexpr int kBandPixels = 16384;

// Makes the pass's program current and sets every uniform the pass sets: the target's size,
// the time, its input units as uImages[i], the scene's curves from gpu.frame, and the camera.
void setPassUniforms(GpuState& gpu, int pass, int scene, float seconds, float beats);

// The first part of setPassUniforms: the program made current and uImages[i] set to unit i.
void useProgramAndInputs(GpuState& gpu, int pass);

// Binds the pass's framebuffer with its draw buffers, a viewport over the whole target and the
// input textures to units 0 on; returns the target's size.
show::TargetSize bindPassTarget(GpuState& gpu, int pass);

// bindPassTarget, then the rectangle over the viewport (none into a target without a pixel).
void drawPass(GpuState& gpu, int pass);

}  // namespace player
