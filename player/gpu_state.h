// The GL objects of the show, by the indices the tables use, the screen size they derive
// from, and the frame renderer's state kept from frame to frame. Created once during
// loading and kept for the whole run.
#pragma once

#include <epoxy/gl.h>

namespace player {

// Written only by the frame renderer and never reset: values persist across frames and
// scenes.
struct FrameState {
  float uniformValues[18][4] = {};  // slot i holds the current scene's curve i
  float uV[16] = {};                // camera rotation rows and position, sent untransposed
  float uFrustum[16] = {};          // corner directions in camera space
};

struct GpuState {
  int screenWidth = 0;
  int screenHeight = 0;
  GLuint programs[25] = {};
  GLuint framebuffers[18] = {};  // [0] is the screen; [k] is render target k - 1
  GLuint textures[19] = {};      // numbered target by target, attachment by attachment
  FrameState frame;
};

}  // namespace player
