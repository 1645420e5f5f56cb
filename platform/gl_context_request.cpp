#include "platform/gl_context_request.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace platform {

void requestShowContext(int depthBits) {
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

std::string unusableContextReason() {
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
