// The platform seam: window, GL context, clock, keys, presentation and music, over SDL2,
// SDL2_mixer and libepoxy. Nothing above this layer includes SDL.
//
//   platform::Display display;
//   if (!platform::openDisplay({.switchTo720p = false}, display)) return 1;  // says why on stderr
//   ... GL calls through <epoxy/gl.h> ...
//   platform::present();
//
// The player uses exactly these operations; showtool and the GL tests use openOffscreen().
#pragma once

#include <cstdint>

namespace platform {

struct DisplayRequest {
  bool switchTo720p = false;  // player_fullscreen: try the 1280 x 720 display mode first
};

struct Display {
  int width = 0;  // drawable size in pixels, read once after the context is current
  int height = 0;
};

// Opens the borderless desktop-sized window with a compatibility GL context (double buffer,
// RGB 8/8/8 with no alpha, depth 32 falling back to 24, 16, 0), hides the cursor and makes the context
// current. Returns false after one line on stderr when no usable window or context exists
// (no GL 4.2, no compatibility profile or no separable programs).
bool openDisplay(const DisplayRequest& request, Display& display);

// Opens a hidden window on SDL's offscreen driver with the same kind of context, for tools
// and tests that render without a display. The drawable is width x height.
bool openOffscreen(int width, int height, Display& display);

// Milliseconds since an arbitrary origin, wrapping at 2^32; take differences as uint32_t.
std::uint32_t ticks();

// Handles every queued window message. A quit request is dropped: the show goes on.
void drainMessages();

// Shows the back buffer.
void present();

// True when Escape is down now or was pressed since the previous call.
bool escapePressed();

// Opens the default audio device at 44100 Hz and starts "fileName" (relative to the working
// directory) playing once from the start. Only a regular file is opened. No device, or a file
// that is missing, not a regular file or not playable, prints one line on stderr (and nothing
// else: the audio libraries' own messages are held back); the show goes on in silence.
// The show's clock starts as this returns: whenever the music falls behind that clock (the
// device ran dry on a busy machine), it is moved forward to catch up.
void startMusic(const char* fileName);

// Ends the process at once with the given status; nothing is torn down.
[[noreturn]] void exitProcess(int status);

}  // namespace platform
