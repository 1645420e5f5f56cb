// The whole player: open the display, load, play, exit. Both player programs call it.
//
//   player::runPlayer({.switchTo720p = true});
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace player {

// showStartMilliseconds moves the show clock on at the start, so that a test can reach the end
// of the show without waiting for all of it; the players start at 0.
[[noreturn]] void runPlayer(const platform::DisplayRequest& request, std::uint32_t showStartMilliseconds = 0);

}  // namespace player
