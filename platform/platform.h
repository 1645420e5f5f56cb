// The platform seam: window, GL context, clock, keys, presentation and music, over SDL2,
// SDL2_mixer and libepoxy. Nothing above this layer includes SDL.
//
// On Windows the same operations are Win32 and WGL (platform/win32/): a borderless window of
// the system's "Static" class over the whole screen, a legacy WGL context, the tick count, the
// keyboard's asynchronous state, ChangeDisplaySettings for the 720p mode, and the music decoded
// by the ACM and played through waveOut. What differs there: a failure to open the display is
// told in a message box (and on stderr where there is one); Ctrl+C or a console's close ends the
// process from the console's thread, so stopSignal() is always 0; the watch during long driver
// work reads Escape; openOffscreen() does not exist.
//
//   platform::Display display;
//   if (!platform::openDisplay({.switchTo720p = false}, display)) return 1;  // says why on stderr
//   ... GL calls through player/gl_api.h (libepoxy) ...
//   platform::present();
//
// The player uses exactly these operations; showtool and the GL tests use openOffscreen().
// The display, window, context and exit are in sdl_video.cpp (the window and context the
// preview shares in show_window.cpp); messages, keys, the clock and the watch over long
// driver work in sdl_input.cpp (the watch's thread in busy_watch.cpp, its own X11 connection
// in x11_watch.cpp); signals in stop_signals.cpp; the music in sdl_audio.cpp (kept up with the
// clock by music_step.cpp). The preview's window, events and music are a seam of their own:
// preview.h.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct DisplayRequest {
  bool switchTo720p = false;  // player_fullscreen: try the 1280 x 720 display mode first
};

struct Display {
  int width = 0;  // drawable size in pixels, read once the window has its final size
  int height = 0;
};

// Opens the show's window with a compatibility GL context (double buffer, RGB 8/8/8 with no alpha,
// depth 32 falling back to 24, 16, 0), hides the cursor and makes the context current. The window
// is fullscreen over the whole screen, above panels and docks; with switchTo720p the display is
// first switched to 1280 x 720 where that mode exists (exitProcess gives the previous mode back).
// The size is read once the window manager or compositor has given the window its final size.
// Only a real display is used (X11, Wayland where WAYLAND_DISPLAY is set, or a console's KMS),
// never SDL's offscreen fallback unless SDL_VIDEODRIVER asks for it. From here on SIGINT, SIGTERM
// and SIGHUP (unless the process started with them ignored) ask the show to end: see stopSignal();
// and on X11 the X server going away ends the process with one line and status 1.
// Returns false after one line on stderr when no display, window or usable context exists
// (no GL 4.2 or no compatibility profile).
bool openDisplay(const DisplayRequest& request, Display& display);

// Opens a hidden window on SDL's offscreen driver with the same kind of context, for tools
// and tests that render without a display. The drawable is width x height. On failure the
// one-line reason goes to *failure when given (for a caller that reports it in its own
// words), else to stderr.
bool openOffscreen(int width, int height, Display& display, std::string* failure = nullptr);

// Milliseconds since an arbitrary origin, wrapping at 2^32; take differences as uint32_t.
std::uint32_t ticks();

// Handles every queued window message. A quit request is dropped: the show goes on, unless it
// tells that the display is gone (then one line on stderr and exit status 1).
void drainMessages();

// Shows the back buffer.
void present();

// True when Escape is down now or was pressed since the previous call; at the first call, also
// when it has been held since before the window appeared (on X11).
bool escapePressed();

// The signal (SIGINT, SIGTERM or SIGHUP) that asked the show to end, or 0. A second one while the
// first is still pending ends the process at once.
int stopSignal();

// Opens the user's sound server where one answers (else the default audio device, through SDL,
// at 44100 Hz) and starts "fileName" (relative to the working directory) playing once from the
// start. Only a regular file is opened. No device, or a file that is missing, not a regular file
// or not playable, prints one line on stderr (and nothing else: the audio libraries' own
// messages are held back); the show goes on in silence.
// The show's clock starts as this returns (through the server, as the music's first frame is
// heard): whenever the music falls behind that clock (the device ran dry on a busy machine), it
// is moved forward to catch up. A server that does not answer is waited for up to 3 s in all,
// then said in one line (the show goes on in silence, SDL's audio untried): call this as
// LongDriverWork, so that Escape and the signals are read meanwhile. A server that goes away
// once the music plays is said in one line too, and the show goes on in silence.
void startMusic(const char* fileName);

// Brackets work that may take long and cannot be cut short: a program's build or first draw
// takes up to most of a second on a software rasterizer, a frame of the show at 1280 x 720
// several seconds, and the music's start waits up to 3 s for a sound server that does not
// answer. Until the scope ends, this thread calls nothing else of this layer; meanwhile another
// thread checks every 20 ms and ends the process as the show's end does: status 128 + the
// signal's number on a stop signal, status 0 on Escape, with the display's mode given back
// first. That thread touches nothing of SDL that SDL keeps to the main thread: on X11 it reads
// Escape (pressed, or held since before the window appeared) and gives the mode back over a
// connection of its own; on Wayland and a console's KMS it reads the stop signals only, and
// Escape waits for the scope's end.
class LongDriverWork {
 public:
  LongDriverWork();
  ~LongDriverWork();
  LongDriverWork(const LongDriverWork&) = delete;
  LongDriverWork& operator=(const LongDriverWork&) = delete;
};

// Ends the process with the given status. Only the display is given back first (its previous
// mode, where the window switched it); nothing else is torn down.
[[noreturn]] void exitProcess(int status);

}  // namespace platform
