// Which passes a frame draws.
#pragma once

namespace player {

enum class FrameMode {
  // A frame of the show: every pass of the scene's list but the generators of the static
  // textures, the pass to the screen last.
  kShow,
  // The frame drawn once during loading, not shown: every offscreen pass of the list, the
  // generators of the noise and lens-dirt textures included, and not the pass to the screen.
  kWarmUp,
};

}  // namespace player
