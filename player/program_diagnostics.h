// One line on stderr (plus the driver's log) for a program that failed to build. The
// program is used all the same; this only makes a wrong picture explainable.
#pragma once

#include <epoxy/gl.h>

namespace player {

// Returns true when the program linked. `what` names it in the message.
bool reportProgramFailure(GLuint program, const char* what);

}  // namespace player
