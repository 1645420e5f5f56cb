// What the curves leave for a frame's passes: the current scene's uniform values and the
// camera. Plain floats, no GL, so the curves and the tools that inspect them need no GL either.
#pragma once

#include "show/timeline.h"

namespace player {

// Written only by the frame renderer and never reset: values persist across frames and
// scenes.
struct FrameState {
  float uniformValues[show::kMaxCurvesPerScene][4] = {};  // slot i holds the current scene's curve i
  float uV[16] = {};        // camera rotation rows and position, sent untransposed
  float uFrustum[16] = {};  // corner directions in camera space
};

}  // namespace player
