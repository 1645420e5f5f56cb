#include "player/program_diagnostics.h"

#include <cstdio>
#include <vector>

namespace player {

bool reportProgramFailure(GLuint program, const char* what) {
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked == GL_TRUE) return true;
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
  glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
  std::fprintf(stderr, "%s failed to build and is used anyway:\n%s\n", what, log.data());
  return false;
}

}  // namespace player
