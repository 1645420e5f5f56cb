// What every window of the show asks of SDL's GL context, and the check of what it got: shared
// by the players' window (sdl_video.cpp) and showtool's preview window (sdl_preview.cpp).
//
//   platform::requestShowContext(24);                       // before SDL_CreateWindow
//   std::string why = platform::unusableContextReason();     // "" when the context will do
#pragma once

#include <string>

namespace platform {

// A compatibility context (the show draws with glRecti, which a core context rejects), double
// buffered, RGB 8/8/8 with no alpha, and `depthBits` of depth.
void requestShowContext(int depthBits);

// Why the current context cannot run the show (no GL 4.2, which includes separable fragment
// programs, or no compatibility profile), or "" when it can.
std::string unusableContextReason();

}  // namespace platform
