// The WebGL2 dialect (OpenGL ES 3.0): the show's fragments rewritten as GLSL ES 3.00
// (show/glsl_es.h) and linked with one vertex shader that draws a full-screen triangle; the
// values of the uniform initialisers GLSL ES does not allow are set once after linking.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "player/gl_dialect.h"
#include "show/glsl_es.h"

namespace player {
namespace {

// Vertices 0, 1, 2 at (-1,-1), (3,-1), (-1,3): one triangle over the whole viewport, with no
// vertex buffer.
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

// The uniform defaults of the last rewrite, by the fragments it was made from: the builder
// links a program between dialectSources and setUpLinkedProgram on the same fragments, so each
// program is rewritten once.
struct LastRewrite {
  std::vector<const char*> fragments;
  std::vector<show::UniformDefault> defaults;
};
LastRewrite lastRewrite;

}  // namespace

std::vector<std::string> dialectSources(std::span<const char* const> fragments) {
  show::GlslEsSource es = show::toGlslEs(fragments);
  // A rewrite that did not understand a line still goes to the compiler, whose log then says
  // what is wrong; this says why.
  if (!es.error.empty()) std::fprintf(stderr, "GLSL ES rewrite: %s\n", es.error.c_str());
  lastRewrite = {{fragments.begin(), fragments.end()}, std::move(es.defaults)};
  return {std::move(es.text)};
}

GLuint linkDialectProgram(const std::vector<std::string>& sources) {
  std::vector<const char*> strings;
  for (const std::string& source : sources) strings.push_back(source.c_str());
  const GLuint fragment = glCreateShader(GL_FRAGMENT_SHADER);
  glShaderSource(fragment, static_cast<GLsizei>(strings.size()), strings.data(), nullptr);
  glCompileShader(fragment);
  const GLuint program = glCreateProgram();
  glAttachShader(program, sharedVertexShader());
  glAttachShader(program, fragment);
  glLinkProgram(program);
  glDetachShader(program, fragment);
  glDeleteShader(fragment);
  return program;
}

void setUpLinkedProgram(GLuint program, std::span<const char* const> fragments) {
  if (!std::equal(lastRewrite.fragments.begin(), lastRewrite.fragments.end(), fragments.begin(),
                  fragments.end())) {
    lastRewrite = {{fragments.begin(), fragments.end()}, show::toGlslEs(fragments).defaults};
  }
  if (lastRewrite.defaults.empty()) return;
  glUseProgram(program);
  for (const show::UniformDefault& d : lastRewrite.defaults)
    glUniform1f(glGetUniformLocation(program, d.name.c_str()), d.value);
  glUseProgram(0);
}

void drawFullScreen() { glDrawArrays(GL_TRIANGLES, 0, 3); }

GLint clampedTargetWrap() { return GL_CLAMP_TO_EDGE; }

// WebGL has no debug names.
void beginDebugGroup(const char*) {}
void endDebugGroup() {}
void labelObject(DebugObject, GLuint, const char*) {}

}  // namespace player
