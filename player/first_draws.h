// Every pass of the show drawn once during loading, into one pixel of its own target with its
// own inputs bound, so that the driver generates each program's code, for the formats and
// textures it meets in the show, before the clock starts instead of in the frame where the
// program first appears (the water's first frame froze for most of a second on a first run),
// and in a draw of one pixel instead of one over the whole screen.
//
//   player::drawEveryPassOnce(gpu);
//
// Called before the warm-up frame, which then writes every texel of the generated textures.
// Nothing shown changes: the pixel it writes in any other target is written again by a frame
// before any pass reads it (no pass reads a texture before its frame has written it), the
// pixel of the screen is covered by the next loading frame, and the only uniforms it sets are
// the input units every pass of the program sets to the same values.
#pragma once

#include "player/gpu_state.h"

namespace player {

// Returns once every draw has finished. Leaves the scissor test off and the viewport over the
// whole screen, as the loading bar expects.
void drawEveryPassOnce(GpuState& gpu);

}  // namespace player
