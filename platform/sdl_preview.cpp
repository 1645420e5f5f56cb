// The preview window over SDL2 and libepoxy: a visible, resizable window with the players'
// kind of GL context, its events, title and swaps. The music is in sdl_preview_music.cpp.
#include <SDL.h>
#include <epoxy/gl.h>

#include <cstring>

#include "platform/preview.h"
#include "platform/show_window.h"
#include "platform/x11_connection_lost.h"

namespace platform::preview {
namespace {

SDL_Window* gWindow = nullptr;
SDL_GLContext gContext = nullptr;
bool gSynchronised = false;

Key keyOf(SDL_Keycode code) {
  switch (code) {
    case SDLK_SPACE:
      return Key::kSpace;
    case SDLK_LEFT:
      return Key::kLeft;
    case SDLK_RIGHT:
      return Key::kRight;
    case SDLK_UP:
      return Key::kUp;
    case SDLK_DOWN:
      return Key::kDown;
    case SDLK_HOME:
      return Key::kHome;
    case SDLK_l:
      return Key::kL;
    case SDLK_ESCAPE:
      return Key::kEscape;
    default:
      return Key::kOther;
  }
}

// Turns an SDL event into a preview event; false for the ones the preview ignores.
bool translate(const SDL_Event& in, Event& out) {
  out = Event{};
  switch (in.type) {
    case SDL_KEYDOWN:
      out.type = Event::Type::kKey;
      out.key = keyOf(in.key.keysym.sym);
      out.shift = (in.key.keysym.mod & KMOD_SHIFT) != 0;
      return true;
    case SDL_QUIT:
      out.type = Event::Type::kClose;
      return true;
    case SDL_WINDOWEVENT:
      if (in.window.event == SDL_WINDOWEVENT_CLOSE) {
        out.type = Event::Type::kClose;
        return true;
      }
      if (in.window.event == SDL_WINDOWEVENT_EXPOSED || in.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        out.type = Event::Type::kRepaint;
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace

VideoStatus initVideo(std::string& why) {
  // Left to itself, SDL probes every driver it has and ends on invisible ones, with the
  // Wayland client library printing its own complaints on the way: ask for the display named.
  if (!isEnvironmentSet("SDL_VIDEODRIVER")) {
    if (isEnvironmentSet("DISPLAY")) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    } else if (isEnvironmentSet("WAYLAND_DISPLAY")) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
    } else {
      why = "no display to open the preview window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
      return VideoStatus::kNoDisplay;
    }
  }
  if (!startVideo()) {
    why = std::string("no display to open the preview window on: ") + SDL_GetError();
    return VideoStatus::kNoDisplay;
  }
  // Without a reachable display SDL falls back to drivers that show nothing.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (isInvisibleVideoDriver(driver)) {
    why = std::string("no display to open the preview window on (SDL's video driver is ") + driver +
          "; set DISPLAY or WAYLAND_DISPLAY)";
    return VideoStatus::kNoDisplay;
  }
  if (driver && std::strcmp(driver, "x11") == 0) endOnLostXConnection("showtool: ");
  return VideoStatus::kReady;
}

void desktopSize(int& width, int& height) {
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) mode.w = mode.h = 0;
  width = mode.w;
  height = mode.h;
}

bool openWindow(int width, int height, std::string& why) {
  const ShowWindow shown =
      createShowWindow("showtool preview", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN, why);
  if (!shown.window) return false;
  gWindow = shown.window;
  gContext = shown.context;
  why = unusableContextReason();
  if (!why.empty()) return false;
  gSynchronised = SDL_GL_SetSwapInterval(1) == 0;
  SDL_RaiseWindow(gWindow);
  return true;
}

bool swapsAreSynchronised() { return gSynchronised; }

void drawableSize(int& width, int& height) { SDL_GL_GetDrawableSize(gWindow, &width, &height); }

void setTitle(const std::string& title) { SDL_SetWindowTitle(gWindow, title.c_str()); }

void swapWindow() { SDL_GL_SwapWindow(gWindow); }

bool pollEvent(Event& event) {
  SDL_Event in;
  while (SDL_PollEvent(&in)) {
    if (translate(in, event)) return true;
  }
  return false;
}

bool waitEvent(Event& event, int timeoutMilliseconds) {
  const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(timeoutMilliseconds);
  SDL_Event in;
  for (;;) {
    const Uint64 now = SDL_GetTicks64();
    if (now >= end) return pollEvent(event);
    if (!SDL_WaitEventTimeout(&in, static_cast<int>(end - now))) return false;
    if (translate(in, event)) return true;
  }
}

void closeWindow() {
  if (gContext) SDL_GL_DeleteContext(gContext);
  if (gWindow) SDL_DestroyWindow(gWindow);
  gContext = nullptr;
  gWindow = nullptr;
}

}  // namespace platform::preview
