// Why the show cannot run, told the way a Windows program tells it: a message box (a program
// of the GUI subsystem has no console), and the same line on stderr where the program was given
// one (a test, or a console that started it with its output redirected).
#pragma once

namespace platform {

void showFailure(const char* line);

}  // namespace platform
