/*
 * Reads a program's link status and info log, and prints both for a program that failed to link.
 */
#include "player/program_diagnostics.h"

#include <cstdio>

namespace player {

bool programLinked(GLuint program) {
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  return linked == GL_TRUE;
}

std::string programInfoLog(GLuint program) {
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  // At least one byte is allocated, so data() is writable and a program with no log yields an
  // empty string.
  std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
  glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
  // Cuts at the first NUL, dropping the terminator the driver writes and any unused tail.
  log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
  return log;
}

bool reportProgramFailure(GLuint program, const char* what) {
  if (programLinked(program)) return true;
  std::fprintf(stderr, "%s failed to build and is used anyway:\n%s\n", what, programInfoLog(program).c_str());
  return false;
}

}  // namespace player
