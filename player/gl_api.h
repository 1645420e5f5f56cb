// The GL declarations the player's shared code is written against: libepoxy on Linux, opengl32
// with the later entry points fetched through WGL on Windows (gl_entry_points.h), the GLES 3.0
// headers in the browser build. Include this, never any of those headers directly, in code
// that more than one build compiles.
//
// The desktop builds also say what the current context offers:
//   int version = player::glContextVersion();          // 42 for 4.2
//   bool named = player::glContextHasExtension("GL_KHR_debug");
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#elif defined(_WIN32)
#include "player/gl_entry_points.h"
#else
#include <epoxy/gl.h>

namespace player {
inline int glContextVersion() { return epoxy_gl_version(); }
inline bool glContextHasExtension(const char* name) { return epoxy_has_gl_extension(name); }
}  // namespace player
#endif
