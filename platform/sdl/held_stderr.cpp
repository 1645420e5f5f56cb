/*
 * Redirects standard error into an anonymous memory file and later restores it, replaying the
 * captured bytes only when asked. holdStderr must come before releaseStderr, which treats saved <
 * 0 as nothing held.
 */
#include "platform/sdl/held_stderr.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>

namespace platform {

HeldStderr holdStderr() {
  HeldStderr hold;
  // Flushing first keeps stdio's buffered lines on the right side of the switch.
  std::fflush(stderr);
  hold.held = memfd_create("held stderr", MFD_CLOEXEC);
  if (hold.held < 0) return hold;  // nothing held: the lines go out as they come
  hold.saved = dup(STDERR_FILENO);
  if (hold.saved < 0 || dup2(hold.held, STDERR_FILENO) < 0) {
    if (hold.saved >= 0) close(hold.saved);
    close(hold.held);
    return {};
  }
  return hold;
}

void releaseStderr(HeldStderr& hold, bool passOn) {
  if (hold.saved < 0) return;
  std::fflush(stderr);
  dup2(hold.saved, STDERR_FILENO);
  close(hold.saved);
  if (passOn && lseek(hold.held, 0, SEEK_SET) == 0) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(hold.held, buffer, sizeof buffer)) > 0) {
      if (write(STDERR_FILENO, buffer, static_cast<size_t>(n)) != n) break;
    }
  }
  close(hold.held);
  hold = {};
}

}  // namespace platform
