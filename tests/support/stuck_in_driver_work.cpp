// player_fullscreen's display, then a driver step that never returns: the window shows, the
// mode is switched, and the process waits inside platform::LongDriverWork for ever. Only the
// platform's watch can end it (Escape, a stop signal, the display lost), so the end-to-end
// tests see exactly what the watch does during a long first draw.
#include <unistd.h>

#include "platform/platform.h"

int main() {
  platform::Display display;
  if (!platform::openDisplay({.switchTo720p = true}, display)) platform::exitProcess(1);
  platform::LongDriverWork stuck;
  for (;;) pause();
}
