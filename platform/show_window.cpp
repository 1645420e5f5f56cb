/*
 * Implements the shared window path. startVideo brings up SDL's video alone. createFirstShowWindow
 * walks its requests through createShowWindow, which walks depth sizes through requestShowContext.
 * unusableContextReason then judges the context made current. SDL's GL attributes are process-wide
 * and read when a window and context are created, so requestShowContext must run before each
 * SDL_CreateWindow.
 */
#include "platform/show_window.h"

#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace platform {
namespace {

void requestShowContext(int depthBits) {
  // Clears every attribute first, so a value left by an earlier attempt or another caller cannot
  // carry into this one.
  SDL_GL_ResetAttributes();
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

}  // namespace

bool startVideo() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

bool isEnvironmentSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value && value[0] != '\0';
}

bool isInvisibleVideoDriver(const char* name) {
  for (const char* invisible : {"offscreen", "dummy", "evdev"}) {
    if (name && std::strcmp(name, invisible) == 0) return true;
  }
  return false;
}

ShowWindow createShowWindow(const char* title, int x, int y, int width, int height, Uint32 flags,
                            std::string& why) {
  // Each failed attempt destroys what it made before the next depth is asked, so a driver without
  // a 32-bit depth buffer gets a second try at 24. Only after 0 fails does why take SDL_GetError,
  // so it names the last attempt's failure.
  for (int depthBits : {32, 24, 16, 0}) {
    requestShowContext(depthBits);
    SDL_Window* window = SDL_CreateWindow(title, x, y, width, height, flags | SDL_WINDOW_OPENGL);
    if (!window) continue;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context && SDL_GL_MakeCurrent(window, context) == 0) return {window, context};
    if (context) SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
  }
  why = std::string("cannot create an OpenGL window: ") + SDL_GetError();
  return {};
}

ShowWindow createFirstShowWindow(const char* title, std::initializer_list<WindowRequest> requests,
                                 int& chosen, std::string& why) {
  // chosen counts the requests that failed. With {in720p, desktopSized} and only the second
  // working, it ends at 1; with every request failing it equals the number of requests.
  chosen = 0;
  for (const WindowRequest& request : requests) {
    std::string failure;
    const ShowWindow shown =
        createShowWindow(title, request.x, request.y, request.width, request.height, request.flags, failure);
    if (shown.window) {
      why.clear();
      return shown;
    }
    why = failure;
    ++chosen;
  }
  return {};
}

std::string unusableContextReason() {
  // epoxy_gl_version gives major times ten plus minor, so 4.1 reads 41 and is refused; an ES
  // context fails the desktop test first.
  if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 42) {
    return std::string("OpenGL 4.2 is required, the driver offers ") +
           reinterpret_cast<const char*>(glGetString(GL_VERSION));
  }
  GLint profile = 0;
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  if (profile & GL_CONTEXT_CORE_PROFILE_BIT) {
    return "an OpenGL compatibility context is required, the driver gave a core one";
  }
  return "";
}

}  // namespace platform
