#include "platform/sdl/x11_connection_lost.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>

namespace platform {
namespace {

std::string gLine;  // written before the handler is installed, read only by it

int onLostConnection(Display*) {
  // Several threads can find their connections broken at once (the watch's own and SDL's):
  // the first says so and ends the process; the others wait for that end.
  static std::atomic_flag said = ATOMIC_FLAG_INIT;
  if (!said.test_and_set()) {
    // write(), not stdio: another thread may hold stderr's lock.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, gLine.data(), gLine.size());
    std::_Exit(1);
  }
  for (;;) pause();
}

}  // namespace

void endOnLostXConnection(const char* linePrefix) {
  gLine = std::string(linePrefix) + "lost the display: the connection to the X server is broken\n";
  XSetIOErrorHandler(onLostConnection);
}

}  // namespace platform
