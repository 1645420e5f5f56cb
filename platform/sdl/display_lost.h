// The end of the show when its display goes away.
//
//   if (event.type == SDL_QUIT) platform::endIfDisplayLost();
#pragma once

namespace platform {

// When the connection to the display is broken, says so in one line and ends the process with
// status 1; otherwise returns. SDL reports a Wayland compositor's going away only as a quit
// message, which the show otherwise drops, so every quit message is checked here. (On X11 the
// handler of x11_connection_lost.h ends the process, with its own line and status 1.)
void endIfDisplayLost();

}  // namespace platform
