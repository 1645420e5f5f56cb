// The one way a program is built from GLSL fragments, for the player, the preview's live
// shaders and the tests alike: the dialect's sources, its link, its set-up after the link.
//
//   const char* fragments[] = {show::StringTable[0], show::StringTable[1]};
//   GLuint program = player::buildFragmentProgram(fragments);
//   GLuint shown = player::buildFragmentProgram(show::programFragments(19));
#pragma once

#include <span>

#include "player/gl_api.h"

namespace player {

// The program's name; a program that fails to build keeps it (see program_diagnostics.h).
GLuint buildFragmentProgram(std::span<const char* const> fragments);

}  // namespace player
