// The GL objects of the show, by the indices the tables use, the screen size they derive
// from, and the frame renderer's state kept from frame to frame. Created once during
// loading and kept for the whole run.
#pragma once

#include "player/frame_state.h"
#include "player/gl_api.h"
#include "show/passes.h"
#include "show/program_table.h"
#include "show/render_targets.h"
#include "show/string_table.h"
#include "show/timeline.h"

namespace player {

// Where one program keeps the uniforms a pass sets, found by name once so that a frame makes
// no name look-ups. Filled by the frame renderer the first time it meets a program name, and
// again whenever programs[i] is replaced by another program.
struct ProgramUniforms {
  GLuint program = 0;  // the program these locations belong to
  bool resolved = false;
  GLint resolution = -1;
  GLint seconds = -1;
  GLint beats = -1;
  GLint images[show::kMaxPassInputs] = {};
  GLint byName[show::kStringCount] = {};  // by string-table index; -1 for fragments and undeclared names
  GLint v = -1;
  GLint frustum = -1;
};

struct GpuState {
  int screenWidth = 0;
  int screenHeight = 0;
  GLuint programs[show::kProgramCount] = {};
  GLuint framebuffers[show::slotOfTarget(show::kRenderTargetCount)] = {};  // by target slot (passes.h)
  GLuint textures[show::kTextureCount] = {};  // numbered target by target, attachment by attachment
  FrameState frame;
  ProgramUniforms uniforms[show::kProgramCount];  // by program index
};

}  // namespace player
