// The platform seam's input over SDL2: the message queue, the Escape key and the clock, and
// the watch kept during long driver work.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/busy_watch.h"
#include "platform/platform.h"
#include "platform/sdl/display_lost.h"
#include "platform/sdl/x11_watch.h"

namespace platform {
namespace {

bool gEscapeSeen = false;  // an Escape press drained since the last escapePressed()
bool gFirstCheck = true;

// exitProcess() for the watch's thread, which may not touch SDL's window: on X11 the watch's
// own connection gives the mode back. A Wayland compositor lets no client switch the mode (SDL
// only scales), and on a console the kernel gives the console its mode back as the process's
// hold on the display ends: there is nothing else to give back.
[[noreturn]] void exitFromWatch(int status) {
  std::fflush(nullptr);
  x11::giveModeBack();
  std::_Exit(status);
}

// Started at the first long driver work; never stopped, since the process ends with _Exit.
// Its check uses nothing of SDL: SDL reads events and changes the window on the main thread
// only. So on X11 Escape comes from the watch's own connection; on Wayland and a console's
// KMS, where the keyboard reaches the process only through SDL's connection or its devices,
// the check reads the stop signals alone and Escape waits for the long step to end.
BusyWatch& longWorkWatch() {
  static BusyWatch* watch = new BusyWatch(
      [] {
        if (const int signal = stopSignal()) exitFromWatch(128 + signal);
        if (x11::escapePressed()) exitFromWatch(0);
      },
      std::chrono::milliseconds(20));
  return *watch;
}

}  // namespace

LongDriverWork::LongDriverWork() { longWorkWatch().begin(); }

LongDriverWork::~LongDriverWork() { longWorkWatch().end(); }

std::uint32_t ticks() { return SDL_GetTicks(); }

void drainMessages() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) gEscapeSeen = true;
    // SDL_QUIT is dropped on purpose: closing the window does not end the show. Losing the
    // display does.
    if (event.type == SDL_QUIT) endIfDisplayLost();
  }
}

bool escapePressed() {
  SDL_PumpEvents();
  // A short tap between two polls leaves the key state at 0 and only shows as events; take
  // them off the queue so the next drain does not count them again.
  SDL_Event events[16];
  int n = SDL_PeepEvents(events, 16, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYDOWN);
  for (int i = 0; i < n; ++i) {
    if (events[i].key.keysym.sym == SDLK_ESCAPE) gEscapeSeen = true;
  }
  // A quit message waits for the next drain, but one that means the display is gone must not
  // wait for the end of loading.
  if (SDL_PeepEvents(events, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) endIfDisplayLost();
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  bool pressed = gEscapeSeen || keys[SDL_SCANCODE_ESCAPE];
  gEscapeSeen = false;
  // SDL learns of a key only when it is pressed in the window: one already held when the
  // window appeared shows in the X server's key map alone.
  if (gFirstCheck) {
    gFirstCheck = false;
    pressed = x11::escapePressed() || pressed;
  }
  return pressed;
}

}  // namespace platform
