// The end of a program whose X server goes away, or cuts its connection, while it runs.
//
//   platform::endOnLostXConnection("showtool: ");   // once SDL's X11 video has started
#pragma once

namespace platform {

// From now on, whichever thread finds a connection to the X server broken (SDL's, the driver's
// or the players' own) prints one line, "<prefix>lost the display: the connection to the X
// server is broken", and ends the process with status 1 at once. Xlib's own handler would
// print two lines and call exit(), whose clean-up runs while other threads still work: with
// a thread inside the driver's shader compiler, that crashed the process.
void endOnLostXConnection(const char* linePrefix);

}  // namespace platform
