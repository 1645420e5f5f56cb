/*
 * Maps the shader folder's files to string-table indices and program-table entries, and names
 * programs after their fragment files. allShaderFiles gives the paths to watch, stringOfShaderFile
 * turns a changed path into an index, and programName builds a label from the program's fragment
 * list.
 */
#include "tools/showtool/preview/shader_files.h"

#include <algorithm>

#include "show/program_table.h"

namespace showtool {

std::vector<std::string> allShaderFiles() {
  std::vector<std::string> paths;
  for (const char* path : show::FragmentFile) {
    // Entries without a file are null and are skipped here and in the lookup below.
    if (path) paths.emplace_back(path);
  }
  return paths;
}

int stringOfShaderFile(std::string_view relativePath) {
  for (int i = 0; i < show::kStringCount; ++i) {
    if (show::FragmentFile[i] && relativePath == show::FragmentFile[i]) return i;
  }
  return -1;
}

namespace {

std::vector<int> fragmentsOf(int program) {
  const show::ProgramDesc& desc = show::ProgramTable[program];
  return {show::FragmentList + desc.firstFragment,
          show::FragmentList + desc.firstFragment + desc.fragmentCount};
}

// "post/blur_main.glsl" -> "blur_main"
std::string stem(int stringIndex) {
  std::string path = show::FragmentFile[stringIndex];
  // With no '/', rfind gives npos and npos + 1 wraps to 0, so the whole path is kept.
  path = path.substr(path.rfind('/') + 1);
  return path.substr(0, path.rfind('.'));
}

}  // namespace

std::string programName(int program) {
  const std::vector<int> own = fragmentsOf(program);
  const int main = own.back();
  std::vector<std::vector<int>> sharingMain;
  for (int p = 0; p < show::kProgramCount; ++p) {
    // The program itself is counted, so fewer than two means no other program ends in the same
    // file.
    if (fragmentsOf(p).back() == main) sharingMain.push_back(fragmentsOf(p));
  }
  std::string name = stem(main), distinct;
  if (sharingMain.size() < 2) return name;
  for (int s : own) {
    const bool inAll =
        std::all_of(sharingMain.begin(), sharingMain.end(), [s](const std::vector<int>& other) {
          return std::find(other.begin(), other.end(), s) != other.end();
        });
    // Only fragments missing from at least one sharer tell the programs apart; shared ones are
    // left out.
    if (!inAll) distinct += (distinct.empty() ? "" : ", ") + stem(s);
  }
  return name + " (" + distinct + ")";
}

}  // namespace showtool
