// The desktop dialect: OpenGL 4.2 in a compatibility context, where the show's fragments are
// built as they are written into separable fragment-only programs and the rectangle is the
// fixed-function one.
#include "player/gl_dialect.h"

namespace player {
namespace {

bool hasDebugNames() {
  static const bool has = glContextVersion() >= 43 || glContextHasExtension("GL_KHR_debug");
  return has;
}

}  // namespace

std::vector<std::string> dialectSources(std::span<const char* const> fragments) {
  return {fragments.begin(), fragments.end()};
}

GLuint linkDialectProgram(const std::vector<std::string>& sources) {
  std::vector<const char*> strings;
  strings.reserve(sources.size());
  for (const std::string& source : sources) strings.push_back(source.c_str());
  // GL joins the strings in order into one source.
  return glCreateShaderProgramv(GL_FRAGMENT_SHADER, static_cast<GLsizei>(strings.size()), strings.data());
}

void setUpLinkedProgram(GLuint, std::span<const char* const>) {}

void drawFullScreen() { glRecti(-1, -1, 1, 1); }

GLint clampedTargetWrap() { return GL_CLAMP; }

void beginDebugGroup(const char* name) {
  if (hasDebugNames()) glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, 0, -1, name);
}

void endDebugGroup() {
  if (hasDebugNames()) glPopDebugGroup();
}

void labelObject(DebugObject kind, GLuint name, const char* label) {
  if (!hasDebugNames() || name == 0) return;
  static constexpr GLenum kIdentifiers[] = {GL_PROGRAM, GL_FRAMEBUFFER, GL_TEXTURE};
  glObjectLabel(kIdentifiers[static_cast<int>(kind)], name, -1, label);
}

}  // namespace player
