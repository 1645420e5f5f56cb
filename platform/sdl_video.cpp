// The platform seam's video over SDL2 and libepoxy: the display, the window and its GL context,
// presentation, and the exit that gives the display back.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <epoxy/gl.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/display_lost.h"
#include "platform/platform.h"
#include "platform/show_window.h"
#include "platform/stop_signals.h"
#include "platform/x11_connection_lost.h"
#include "platform/x11_watch.h"

namespace platform {
namespace {

SDL_Window* gWindow = nullptr;
std::string* gFailure = nullptr;  // where openOffscreen()'s caller wants the reason, else stderr

// The one line that says why no window or context could be had.
void reportFailure(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (gFailure) {
    *gFailure = line;
  } else {
    std::fprintf(stderr, "%s\n", line);
  }
}

// Every video driver SDL was built with that shows a picture to someone (a show nobody sees that
// runs to its end is a failure, not a success). Wayland only where a session names its socket:
// otherwise its library complains on stderr before SDL moves on.
std::string visibleVideoDrivers() {
  std::string list;
  for (int i = 0, n = SDL_GetNumVideoDrivers(); i < n; ++i) {
    const char* name = SDL_GetVideoDriver(i);
    if (isInvisibleVideoDriver(name)) continue;
    if (std::strcmp(name, "wayland") == 0 && !isEnvironmentSet("WAYLAND_DISPLAY")) continue;
    if (!list.empty()) list += ',';
    list += name;
  }
  return list;
}

bool initVideo() {
  if (!startVideo()) {
    // Without a display named, SDL's own words list the drivers it tried ("x11,KMSDRM not
    // available"), which tells a user nothing about what is missing.
    if (!isEnvironmentSet("DISPLAY") && !isEnvironmentSet("WAYLAND_DISPLAY") &&
        !isEnvironmentSet("SDL_VIDEODRIVER")) {
      reportFailure("cannot open a display: no display found (DISPLAY and WAYLAND_DISPLAY are unset)");
    } else {
      reportFailure("cannot open a display: %s", SDL_GetError());
    }
    return false;
  }
  return true;
}

// The context lives as long as the process: nothing is torn down before the exit.
bool createWindowAndContext(int x, int y, int w, int h, Uint32 flags) {
  std::string why;
  gWindow = createShowWindow("", x, y, w, h, flags, why).window;
  if (!gWindow) reportFailure("%s", why.c_str());
  return gWindow != nullptr;
}

bool isX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "x11") == 0;
}

// The watch during long driver work reads Escape and gives the mode back over a connection of
// its own (x11_watch.h); it asks for the window's key presses once the window exists.
void watchKeysOfWindow() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(gWindow, &info) && info.subsystem == SDL_SYSWM_X11)
    x11::watchKeysOf(info.info.x11.window);
}

bool contextIsUsable() {
  const std::string why = unusableContextReason();
  if (!why.empty()) reportFailure("%s", why.c_str());
  return why.empty();
}

void readDrawableSize(Display& display) { SDL_GL_GetDrawableSize(gWindow, &display.width, &display.height); }

// Looks for a 1280 x 720 mode on the first display.
bool find720pMode(SDL_DisplayMode& mode) {
  for (int i = 0, n = SDL_GetNumDisplayModes(0); i < n; ++i) {
    if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w == 1280 && mode.h == 720) return true;
  }
  return false;
}

// Window managers and compositors size a fullscreen window after it is mapped, some in more than
// one step (Xwayland under weston turns a 1280 x 720 fullscreen window into one the size of the
// output), and SDL learns the new size only when it handles their events. So handle window events
// until the window has been shown and its geometry has been still for a moment, within a bound.
// Keys stay queued for the Escape poll.
void waitForFinalSize() {
  constexpr Uint32 kStillMilliseconds = 150;
  constexpr Uint32 kLimitMilliseconds = 3000;
  const Uint32 start = SDL_GetTicks();
  Uint32 lastChange = start;
  bool shown = false;
  for (;;) {
    SDL_PumpEvents();
    SDL_Event events[32];
    int n;
    while ((n = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT)) > 0) {
      for (int i = 0; i < n; ++i) {
        switch (events[i].window.event) {
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_EXPOSED:
            shown = true;
            lastChange = SDL_GetTicks();
            break;
          case SDL_WINDOWEVENT_MOVED:
          case SDL_WINDOWEVENT_RESIZED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            lastChange = SDL_GetTicks();
            break;
          default:
            break;
        }
      }
    }
    const Uint32 now = SDL_GetTicks();
    if (shown && now - lastChange >= kStillMilliseconds) return;
    if (now - start >= kLimitMilliseconds) return;
    SDL_Delay(10);
  }
}

}  // namespace

bool openDisplay(const DisplayRequest& request, Display& display) {
  // A driver the user names is taken as asked, offscreen included.
  if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, visibleVideoDrivers().c_str());
  catchStopSignals();
  if (!initVideo()) return false;
  if (isX11()) {
    endOnLostXConnection("");
    x11::openWatchConnection(request.switchTo720p);  // before the switch: it records the mode
  }

  // With switchTo720p, a 1280 x 720 fullscreen window in that mode first. Else, or when that
  // fails, desktop fullscreen rather than a maximised borderless window: window managers keep a
  // maximised window below their panels or draw their taskbars over it, but give a fullscreen
  // one the whole screen, above everything.
  SDL_DisplayMode mode{};
  const bool try720p = request.switchTo720p && find720pMode(mode);
  SDL_DisplayMode desktop{};
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
    desktop.w = 1280;
    desktop.h = 720;
  }
  const WindowRequest in720p{0, 0, 1280, 720, SDL_WINDOW_FULLSCREEN | SDL_WINDOW_SHOWN};
  const WindowRequest desktopSized{0, 0, desktop.w, desktop.h,
                                   SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_SHOWN};
  int chosen = 0;
  std::string why;
  // As in createWindowAndContext: the window and context live as long as the process.
  gWindow = (try720p ? createFirstShowWindow("", {in720p, desktopSized}, chosen, why)
                     : createFirstShowWindow("", {desktopSized}, chosen, why))
                .window;
  const bool created = gWindow != nullptr;
  if (!created) reportFailure("%s", why.c_str());
  if (created && try720p && chosen == 0) SDL_SetWindowDisplayMode(gWindow, &mode);
  if (!created || !contextIsUsable()) return false;
  watchKeysOfWindow();
  SDL_ShowCursor(SDL_DISABLE);
  SDL_RaiseWindow(gWindow);
  waitForFinalSize();
  readDrawableSize(display);
  // The loading bar draws over whatever viewport the context starts with. That is the size the
  // window was created at, which differs from the drawable when the mode switch or the window
  // manager resized it, so start from the size every later pass uses.
  glViewport(0, 0, display.width, display.height);
  return true;
}

bool openOffscreen(int width, int height, Display& display, std::string* failure) {
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  gFailure = failure;
  const bool opened =
      initVideo() && createWindowAndContext(0, 0, width, height, SDL_WINDOW_HIDDEN) && contextIsUsable();
  gFailure = nullptr;
  if (opened) readDrawableSize(display);
  return opened;
}

void present() { SDL_GL_SwapWindow(gWindow); }

void endIfDisplayLost() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!gWindow || !SDL_GetWindowWMInfo(gWindow, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return;
  // SDL loads libwayland-client itself; look the one function up in the copy already loaded.
  using GetError = int (*)(wl_display*);
  static const GetError getError = [] {
    void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
    return library ? reinterpret_cast<GetError>(dlsym(library, "wl_display_get_error")) : nullptr;
  }();
  if (!getError || getError(info.info.wl.display) == 0) return;
  std::fprintf(stderr, "lost the display: the Wayland connection is broken\n");
  exitProcess(1);
}

void exitProcess(int status) {
  std::fflush(nullptr);
  // The X server keeps a switched mode after its client is gone: taking the window out of
  // fullscreen switches back. Nothing more is torn down: closing the display connection would
  // also tear down llvmpipe, whose thread shutdown can deadlock.
  if (gWindow && (SDL_GetWindowFlags(gWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN) {
    SDL_SetWindowFullscreen(gWindow, 0);
  }
  std::_Exit(status);
}

}  // namespace platform
