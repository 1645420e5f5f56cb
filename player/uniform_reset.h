// A program's uniforms put back to what its link left: every active uniform zero, then the
// dialect's set-up after the link (the initialisers' values in WebGL). A program built once and
// kept over several showings (the page's) then starts each showing as a fresh process's does.
//
//   player::resetUniforms(gpu.programs[i], show::programFragments(i));
#pragma once

#include <span>

#include "player/gl_api.h"

namespace player {

void resetUniforms(GLuint program, std::span<const char* const> fragments);

}  // namespace player
