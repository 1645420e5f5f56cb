// A program's uniforms put back to what its link left: every active uniform zero, then the
// dialect's set-up after the link (the initialisers' values in WebGL). A program built once and
// kept over several showings of a page then starts each showing as a fresh page's does.
//
//   web::resetUniforms(gpu.programs[i], player::showProgramFragments(i));
#pragma once

#include <span>

#include "player/gl_api.h"

namespace web {

void resetUniforms(GLuint program, std::span<const char* const> fragments);

}  // namespace web
