#include "tools/showtool/preview/shader_files.h"

namespace showtool {

std::vector<std::string> allShaderFiles() {
  std::vector<std::string> paths;
  for (const char* path : ShaderFileOfString) {
    if (path) paths.push_back(path);
  }
  return paths;
}

int stringOfShaderFile(std::string_view relativePath) {
  for (int i = 0; i < show::kStringCount; ++i) {
    if (ShaderFileOfString[i] && relativePath == ShaderFileOfString[i]) return i;
  }
  return -1;
}

}  // namespace showtool
