// The one way the show's windows come to be: the players' (sdl_video.cpp) and showtool's
// preview (sdl_preview.cpp) start SDL's video alike, get a window with the same GL context
// through the same fallbacks, check that context the same way and know the same invisible
// video drivers. Used only inside platform/, so it speaks SDL.
//
//   if (!platform::startVideo()) fail(SDL_GetError());
//   std::string why;
//   platform::ShowWindow shown = platform::createShowWindow("", 0, 0, 1280, 720, SDL_WINDOW_SHOWN, why);
//   if (!shown.window) fail(why);
//   why = platform::unusableContextReason();   // "" when the context will do
#pragma once

#include <SDL.h>

#include <initializer_list>
#include <string>

namespace platform {

// Starts SDL's video with SIGINT and SIGTERM left alone: SDL would turn them into quit
// messages, which the players drop; the players catch them themselves (stop_signals.cpp) and
// showtool keeps them fatal or its own. False when no driver opens (SDL_GetError says why).
bool startVideo();

// True when the environment gives `variable` a value that is not empty: an empty DISPLAY or
// WAYLAND_DISPLAY names no display.
bool isEnvironmentSet(const char* variable);

// The drivers SDL has that show nothing to anyone ("offscreen", "dummy", "evdev"). SDL falls
// back to them by itself when no display opens, and a show nobody sees is a failure.
bool isInvisibleVideoDriver(const char* name);

struct ShowWindow {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
};

// Creates the window (SDL_WINDOW_OPENGL is added to `flags`) and makes a current context in it:
// compatibility profile (the show draws with glRecti, which a core context rejects), double
// buffered, RGB 8/8/8 with no alpha, and a depth buffer of 32 bits, or else the first of 24, 16
// and 0 that the driver grants (the show tests no depth). On failure nothing is left behind and
// `why` holds one line.
ShowWindow createShowWindow(const char* title, int x, int y, int width, int height, Uint32 flags,
                            std::string& why);

struct WindowRequest {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  Uint32 flags = 0;
};

// Tries each request in turn with createShowWindow and keeps the first window it gets; `chosen`
// is that request's index. The earlier requests are preferences, and one the display cannot
// meet is nobody's concern while a later one works: only when every request fails does `why`
// say why, in the last one's words.
ShowWindow createFirstShowWindow(const char* title, std::initializer_list<WindowRequest> requests,
                                 int& chosen, std::string& why);

// Why the current context cannot run the show (no GL 4.2, which includes separable fragment
// programs, or no compatibility profile), or "" when it can.
std::string unusableContextReason();

}  // namespace platform
