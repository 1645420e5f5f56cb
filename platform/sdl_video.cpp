// The platform seam over SDL2 and libepoxy: window, GL context, messages, keys, clock,
// presentation and exit. The music is in sdl_audio.cpp.
#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/platform.h"

namespace platform {
namespace {

SDL_Window* gWindow = nullptr;
bool gEscapeSeen = false;  // an Escape press drained since the last escapePressed()

bool initVideo() {
  // Keep Ctrl+C and SIGTERM fatal: SDL would otherwise turn them into a quit message, which
  // the show drops.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "cannot open a display: %s\n", SDL_GetError());
    return false;
  }
  return true;
}

void requestContextAttributes(int depthBits) {
  SDL_GL_ResetAttributes();
  // A compatibility context: the show draws with glRecti, which a core context rejects.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // No alpha channel: the anti-aliasing pass leaves arbitrary values in the screen's alpha, and a
  // compositor honouring an alpha visual would let the desktop show through the picture.
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
}

// Creates the window and a current context, trying smaller depth buffers where a driver
// refuses 32 bits.
bool createWindowAndContext(int x, int y, int w, int h, Uint32 flags) {
  for (int depthBits : {32, 24, 16, 0}) {
    requestContextAttributes(depthBits);
    SDL_Window* window = SDL_CreateWindow("", x, y, w, h, flags | SDL_WINDOW_OPENGL);
    if (!window) continue;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context && SDL_GL_MakeCurrent(window, context) == 0) {
      gWindow = window;
      return true;
    }
    if (context) SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
  }
  std::fprintf(stderr, "cannot create an OpenGL window: %s\n", SDL_GetError());
  return false;
}

// The show needs GL 4.2 (which includes separable fragment programs) with the compatibility
// profile (fixed-function rectangles, GL_CLAMP).
bool contextIsUsable() {
  if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 42) {
    std::fprintf(stderr, "OpenGL 4.2 is required, the driver offers %s\n",
                 reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return false;
  }
  GLint profile = 0;
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  if (profile & GL_CONTEXT_CORE_PROFILE_BIT) {
    std::fprintf(stderr, "an OpenGL compatibility context is required, the driver gave a core one\n");
    return false;
  }
  return true;
}

void readDrawableSize(Display& display) { SDL_GL_GetDrawableSize(gWindow, &display.width, &display.height); }

// Looks for a 1280 x 720 mode on the first display.
bool find720pMode(SDL_DisplayMode& mode) {
  for (int i = 0, n = SDL_GetNumDisplayModes(0); i < n; ++i) {
    if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w == 1280 && mode.h == 720) return true;
  }
  return false;
}

}  // namespace

bool openDisplay(const DisplayRequest& request, Display& display) {
  const char* askedDriver = std::getenv("SDL_VIDEODRIVER");
  if (!initVideo()) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "offscreen") == 0 &&
      !(askedDriver && std::strcmp(askedDriver, "offscreen") == 0)) {
    std::fprintf(stderr, "no display reachable: rendering to an invisible offscreen window\n");
  }

  SDL_DisplayMode mode{};
  bool created = false;
  if (request.switchTo720p && find720pMode(mode)) {
    created = createWindowAndContext(0, 0, 1280, 720, SDL_WINDOW_FULLSCREEN | SDL_WINDOW_SHOWN);
    if (created) SDL_SetWindowDisplayMode(gWindow, &mode);
  }
  if (!created) {
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
      desktop.w = 1280;
      desktop.h = 720;
    }
    created = createWindowAndContext(0, 0, desktop.w, desktop.h,
                                     SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN | SDL_WINDOW_MAXIMIZED);
  }
  if (!created || !contextIsUsable()) return false;
  SDL_ShowCursor(SDL_DISABLE);
  SDL_RaiseWindow(gWindow);
  readDrawableSize(display);
  // The loading bar draws over whatever viewport the context starts with. That is the size the
  // window was created at, which differs from the drawable when the mode switch or the window
  // manager resized it, so start from the size every later pass uses.
  glViewport(0, 0, display.width, display.height);
  return true;
}

bool openOffscreen(int width, int height, Display& display) {
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (!initVideo()) return false;
  if (!createWindowAndContext(0, 0, width, height, SDL_WINDOW_HIDDEN) || !contextIsUsable()) {
    return false;
  }
  readDrawableSize(display);
  return true;
}

std::uint32_t ticks() { return SDL_GetTicks(); }

void drainMessages() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) gEscapeSeen = true;
    // SDL_QUIT is dropped on purpose: closing the window does not end the show.
  }
}

void present() { SDL_GL_SwapWindow(gWindow); }

bool escapePressed() {
  SDL_PumpEvents();
  // A short tap between two polls leaves the key state at 0 and only shows as events; take
  // them off the queue so the next drain does not count them again.
  SDL_Event events[16];
  int n = SDL_PeepEvents(events, 16, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYDOWN);
  for (int i = 0; i < n; ++i) {
    if (events[i].key.keysym.sym == SDLK_ESCAPE) gEscapeSeen = true;
  }
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  bool pressed = gEscapeSeen || keys[SDL_SCANCODE_ESCAPE];
  gEscapeSeen = false;
  return pressed;
}

void exitProcess(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace platform
