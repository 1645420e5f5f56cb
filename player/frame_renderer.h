// Turns a point of show time into a picture: scene look-up, curves, camera, pass list.
//
//   if (!player::renderFrame(gpu, seconds, beats, /*warmUp=*/false)) { /* show is over */ }
#pragma once

#include "player/gpu_state.h"

namespace player {

// Returns false, doing nothing, when no scene covers `beats` (at or past beat 222, or NaN).
bool renderFrame(GpuState& gpu, float seconds, float beats, bool warmUp);

}  // namespace player
