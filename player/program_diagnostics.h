// Whether a program built and what the driver said about it; one line on stderr (plus the
// driver's log) for a program that failed. The player uses a failed program all the same;
// the message only makes a wrong picture explainable.
#pragma once

#include <string>

#include "player/gl_api.h"

namespace player {

bool programLinked(GLuint program);

// The program's info log (the compiler's and linker's messages), without the closing NUL.
std::string programInfoLog(GLuint program);

// Returns true when the program linked. `what` names it in the message.
bool reportProgramFailure(GLuint program, const char* what);

}  // namespace player
