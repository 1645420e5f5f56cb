/*
 * Zeroes every active uniform of a linked program by querying each one's type and array size and
 * calling the matching glUniform setter. It then hands the program to the dialect's post-link
 * set-up, which runs after the zeroing so that its values are the ones left in place.
 */
#include "web/uniform_reset.h"

#include <cstddef>
#include <vector>

#include "player/gl_dialect.h"

namespace web {
namespace {

// Sets `count` elements of the uniform at `location` to zero, as its type takes them.
void setZero(GLint location, GLenum type, GLsizei count) {
  const auto n = static_cast<std::size_t>(count);
  // Sized for the largest element of each kind, a 4x4 matrix or a 4-component vector, so every
  // case below reads within bounds for `count` elements.
  const std::vector<GLfloat> zeros(16 * n, 0.0f);  // enough for count 4x4 matrices
  const std::vector<GLint> intZeros(4 * n, 0);
  const std::vector<GLuint> uintZeros(4 * n, 0u);
  switch (type) {
    case GL_FLOAT:
      glUniform1fv(location, count, zeros.data());
      break;
    case GL_FLOAT_VEC2:
      glUniform2fv(location, count, zeros.data());
      break;
    case GL_FLOAT_VEC3:
      glUniform3fv(location, count, zeros.data());
      break;
    case GL_FLOAT_VEC4:
      glUniform4fv(location, count, zeros.data());
      break;
    case GL_FLOAT_MAT2:
      glUniformMatrix2fv(location, count, GL_FALSE, zeros.data());
      break;
    case GL_FLOAT_MAT3:
      glUniformMatrix3fv(location, count, GL_FALSE, zeros.data());
      break;
    case GL_FLOAT_MAT4:
      glUniformMatrix4fv(location, count, GL_FALSE, zeros.data());
      break;
    case GL_INT_VEC2:
    // Booleans take the integer setters.
    case GL_BOOL_VEC2:
      glUniform2iv(location, count, intZeros.data());
      break;
    case GL_INT_VEC3:
    case GL_BOOL_VEC3:
      glUniform3iv(location, count, intZeros.data());
      break;
    case GL_INT_VEC4:
    case GL_BOOL_VEC4:
      glUniform4iv(location, count, intZeros.data());
      break;
    case GL_UNSIGNED_INT:
      glUniform1uiv(location, count, uintZeros.data());
      break;
    case GL_UNSIGNED_INT_VEC2:
      glUniform2uiv(location, count, uintZeros.data());
      break;
    case GL_UNSIGNED_INT_VEC3:
      glUniform3uiv(location, count, uintZeros.data());
      break;
    case GL_UNSIGNED_INT_VEC4:
      glUniform4uiv(location, count, uintZeros.data());
      break;
    default:
      // A sampler set to 0 points at texture unit 0.
      glUniform1iv(location, count, intZeros.data());
      break;  // int, bool and the samplers
  }
}

}  // namespace

void resetUniforms(GLuint program, std::span<const char* const> fragments) {
  if (program == 0) return;
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) return;  // a failed build has no uniforms to keep
  GLint count = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  glUseProgram(program);
  for (GLint i = 0; i < count; ++i) {
    char name[256];
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    // size is the array's element count, 1 for a non-array. A name longer than the 255 characters
    // the buffer holds is cut off, so its location lookup can return -1 and the uniform is skipped
    // below.
    glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name, &length, &size, &type, name);
    const GLint location = glGetUniformLocation(program, name);
    if (location >= 0) setZero(location, type, size);
  }
  // Leaves no program bound rather than this one.
  glUseProgram(0);
  player::setUpLinkedProgram(program, fragments);
}

}  // namespace web
