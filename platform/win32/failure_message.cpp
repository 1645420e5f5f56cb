/*
 * Puts the line on stderr, flushed, then shows it in a modal error message box.
 */
#include "platform/win32/failure_message.h"

#include <windows.h>

#include <cstdio>

namespace platform {

void showFailure(const char* line) {
  std::fprintf(stderr, "%s\n", line);
  std::fflush(stderr);
  MessageBoxA(nullptr, line, "nightshow", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace platform
