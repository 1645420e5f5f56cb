// GL on Windows: opengl32.dll exports GL 1.1 only; every later function the player calls is
// fetched from the driver with wglGetProcAddress, by name, at each call (a lookup costs well
// under a microsecond, and a name never goes stale across contexts).
//
// kShowGlEntryPoints is the one list of those functions. A function the player starts to use
// and this list lacks is an undeclared name in the Windows build, so the list cannot fall behind.
// Included through player/gl_api.h only.
#pragma once

#include <windows.h>
// After windows.h: GL/gl.h uses its calling-convention macros.
#include <GL/gl.h>
#include <GL/glext.h>

// X(name, pointer type from glext.h)
#define SHOW_GL_ENTRY_POINTS(X)                            \
  X(glActiveTexture, PFNGLACTIVETEXTUREPROC)               \
  X(glBindFramebuffer, PFNGLBINDFRAMEBUFFERPROC)           \
  X(glCreateShaderProgramv, PFNGLCREATESHADERPROGRAMVPROC) \
  X(glDeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC)     \
  X(glDrawBuffers, PFNGLDRAWBUFFERSPROC)                   \
  X(glFramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DPROC) \
  X(glGenFramebuffers, PFNGLGENFRAMEBUFFERSPROC)           \
  X(glGetActiveUniform, PFNGLGETACTIVEUNIFORMPROC)         \
  X(glGetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC)       \
  X(glGetProgramiv, PFNGLGETPROGRAMIVPROC)                 \
  X(glGetStringi, PFNGLGETSTRINGIPROC)                     \
  X(glGetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC)     \
  X(glObjectLabel, PFNGLOBJECTLABELPROC)                   \
  X(glPopDebugGroup, PFNGLPOPDEBUGGROUPPROC)               \
  X(glPushDebugGroup, PFNGLPUSHDEBUGGROUPPROC)             \
  X(glUniform1f, PFNGLUNIFORM1FPROC)                       \
  X(glUniform1fv, PFNGLUNIFORM1FVPROC)                     \
  X(glUniform1i, PFNGLUNIFORM1IPROC)                       \
  X(glUniform1iv, PFNGLUNIFORM1IVPROC)                     \
  X(glUniform1uiv, PFNGLUNIFORM1UIVPROC)                   \
  X(glUniform2f, PFNGLUNIFORM2FPROC)                       \
  X(glUniform2fv, PFNGLUNIFORM2FVPROC)                     \
  X(glUniform2iv, PFNGLUNIFORM2IVPROC)                     \
  X(glUniform2uiv, PFNGLUNIFORM2UIVPROC)                   \
  X(glUniform3fv, PFNGLUNIFORM3FVPROC)                     \
  X(glUniform3iv, PFNGLUNIFORM3IVPROC)                     \
  X(glUniform3uiv, PFNGLUNIFORM3UIVPROC)                   \
  X(glUniform4f, PFNGLUNIFORM4FPROC)                       \
  X(glUniform4fv, PFNGLUNIFORM4FVPROC)                     \
  X(glUniform4iv, PFNGLUNIFORM4IVPROC)                     \
  X(glUniform4uiv, PFNGLUNIFORM4UIVPROC)                   \
  X(glUniformMatrix2fv, PFNGLUNIFORMMATRIX2FVPROC)         \
  X(glUniformMatrix3fv, PFNGLUNIFORMMATRIX3FVPROC)         \
  X(glUniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC)         \
  X(glUseProgram, PFNGLUSEPROGRAMPROC)

namespace player::wgl {

// The entry point `name` of the current context, as the function type T. Through a plain
// function pointer type, which converts to any other without a warning.
template <typename T>
T entryPoint(const char* name) {
  return reinterpret_cast<T>(reinterpret_cast<void (*)()>(wglGetProcAddress(name)));
}

}  // namespace player::wgl

namespace player {

// What the current context offers, as libepoxy tells it on Linux (gl_context_wgl.cpp).
int glContextVersion();
bool glContextHasExtension(const char* name);

}  // namespace player

// Each listed function as a forwarding function of the same name; the arguments convert to the
// parameter types at the call through the pointer, as they would with a prototype.
#define SHOW_GL_FORWARD(name, type)                            \
  template <typename... Arguments>                             \
  inline auto name(Arguments... arguments) {                   \
    return player::wgl::entryPoint<type>(#name)(arguments...); \
  }
SHOW_GL_ENTRY_POINTS(SHOW_GL_FORWARD)
#undef SHOW_GL_FORWARD
