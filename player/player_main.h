// The whole player: open the display, load, play, exit. Both player programs call it.
#pragma once

namespace player {

[[noreturn]] void runPlayer(bool switchTo720p);

}  // namespace player
