// What the current context offers, read from GL itself: Windows has no libepoxy.
#include <cstdio>
#include <cstring>

#include "player/gl_api.h"

namespace player {

int glContextVersion() {
  const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0, minor = 0;
  // "4.5 (Compatibility Profile) Mesa 22.3.6", "4.6.0 NVIDIA 551.23", ...
  if (!text || std::sscanf(text, "%d.%d", &major, &minor) != 2) return 0;
  return major * 10 + minor;
}

bool glContextHasExtension(const char* name) {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const auto* extension =
        reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (extension && std::strcmp(extension, name) == 0) return true;
  }
  return false;
}

}  // namespace player
