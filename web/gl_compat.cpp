#include "web/gl_compat.h"

#include <cstdio>
#include <span>

#include "show/glsl_es.h"

namespace {

// Vertex 0, 1, 2 at (-1,-1), (3,-1), (-1,3): one triangle that covers the viewport.
const char kFullScreenTriangle[] =
    "#version 300 es\n"
    "void main(){vec2 p=vec2(float((gl_VertexID&1)<<2),float((gl_VertexID&2)<<1))-1.0;"
    "gl_Position=vec4(p,0.0,1.0);}\n";

GLuint sharedVertexShader() {
  static GLuint shader = 0;
  if (shader == 0) {
    shader = glCreateShader(GL_VERTEX_SHADER);
    const char* source = kFullScreenTriangle;
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
  }
  return shader;
}

}  // namespace

// Like the desktop call, a failed build still returns a program name, whose log says why.
GLuint glCreateShaderProgramv(GLenum, GLsizei count, const char* const* strings) {
  const show::GlslEsSource es =
      show::toGlslEs(std::span<const char* const>(strings, static_cast<size_t>(count)));
  if (!es.error.empty()) std::fprintf(stderr, "GLSL ES rewrite: %s\n", es.error.c_str());
  const GLuint fragment = glCreateShader(GL_FRAGMENT_SHADER);
  const char* text = es.text.c_str();
  glShaderSource(fragment, 1, &text, nullptr);
  glCompileShader(fragment);
  const GLuint program = glCreateProgram();
  glAttachShader(program, sharedVertexShader());
  glAttachShader(program, fragment);
  glLinkProgram(program);
  glDetachShader(program, fragment);
  glDeleteShader(fragment);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked == GL_TRUE && !es.defaults.empty()) {
    // The values the desktop's initialisers give, set once; the show never changes them after.
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    glUseProgram(program);
    for (const show::UniformDefault& d : es.defaults)
      glUniform1f(glGetUniformLocation(program, d.name.c_str()), d.value);
    glUseProgram(static_cast<GLuint>(current));
  }
  return program;
}

void glRecti(GLint, GLint, GLint, GLint) { glDrawArrays(GL_TRIANGLES, 0, 3); }
