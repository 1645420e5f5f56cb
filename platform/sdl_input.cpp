// The platform seam's input over SDL2: the message queue, the Escape key and the clock.
#include <SDL.h>

#include <chrono>

#include "platform/busy_watch.h"
#include "platform/display_lost.h"
#include "platform/platform.h"

namespace platform {
namespace {

bool gEscapeSeen = false;  // an Escape press drained since the last escapePressed()

// Started at the first long driver work; never stopped, since the process ends with _Exit.
BusyWatch& longWorkWatch() {
  static BusyWatch* watch = new BusyWatch(
      [] {
        if (const int signal = stopSignal()) exitProcess(128 + signal);
        if (escapePressed()) exitProcess(0);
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
  return pressed;
}

}  // namespace platform
