// Turns a point of show time into a picture: scene look-up, curves, camera, pass list.
//
//   if (!player::renderFrame(gpu, seconds, beats, player::FrameMode::kShow)) { /* show is over */ }
//
// A tool that renders a still at time T without playing the frames before it can first
// replay the uniform state those frames leave:
//
//   for (float t : earlierFrameTimes) player::replayFrameUniforms(gpu, t, t * 1.4f);
//   player::renderFrame(gpu, T, T * 1.4f, player::FrameMode::kShow);
//
// A pass is two halves: its uniforms, set in its program, then its target and textures bound
// and the rectangle drawn. A frame does both for each pass; the uniform replay only the first.
//
//   player::setPassUniforms(gpu, pass, scene, seconds, beats);  // gpu.frame evaluated for scene
//   player::drawPass(gpu, pass);
#pragma once

#include "player/frame_mode.h"
#include "player/gpu_state.h"
#include "show/render_targets.h"

namespace player {

// Returns false, doing nothing, when no scene covers `beats` (at or past beat 222, or NaN).
// The passes drawn depend on the mode (frame_mode.h).
bool renderFrame(GpuState& gpu, float seconds, float beats, FrameMode mode);

// Leaves every program's uniforms, and gpu.frame, exactly as a normal frame at this time
// would, making the same program current in turn, but binds no framebuffer or texture,
// sets no viewport or draw buffers and draws nothing. Returns false past the end.
bool replayFrameUniforms(GpuState& gpu, float seconds, float beats);

// The lens-dirt generator loops over a thousand shapes per pixel: one draw over a 1280 x 720
// screen takes seconds on a CPU rasteriser, and far more at 4K, longer than GPU watchdogs
// allow; a scene pass at full size takes a fifth of a second there. The warm-up frame draws
// each pass in bands of whole rows, max(1, kBandPixels / width) rows each, which keeps a band
// of the lens dirt near 60 ms at 1280 x 720 there. Every pixel is still computed once, by the same program
// from the same uniforms, so the textures are the same bit for bit.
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
