// Files for tests that read the show's shader sources or write their own: the source tree's
// shaders/ folder (SHOW_SOURCE_DIR, set by ctest), whole-file reads and writes, and a fresh
// folder removed with the object.
//
//   testsupport::TempFolder folder;
//   testsupport::writeFile(folder.path / "lib/x.glsl", "x\n");
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline fs::path sourceShaders() {
  const char* root = std::getenv("SHOW_SOURCE_DIR");
  return fs::path(root ? root : ".") / "shaders";
}

// A fresh folder that is removed with the object.
struct TempFolder {
  fs::path path;
  TempFolder() {
    char name[] = "/tmp/show-test-XXXXXX";
    path = mkdtemp(name);
  }
  ~TempFolder() { fs::remove_all(path); }
};

}  // namespace testsupport
