// The GL objects of the show, by the indices the tables use, and the screen size they derive
// from. Created once during loading and kept for the whole run.
#pragma once

#include <epoxy/gl.h>

namespace player {

struct GpuState {
  int screenWidth = 0;
  int screenHeight = 0;
  GLuint programs[25] = {};
  GLuint framebuffers[18] = {};  // [0] is the screen; [k] is render target k - 1
  GLuint textures[19] = {};      // numbered target by target, attachment by attachment
};

}  // namespace player
