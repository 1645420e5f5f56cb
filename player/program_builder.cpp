#include "player/program_builder.h"

#include "player/gl_dialect.h"
#include "show/program_table.h"
#include "show/string_table.h"

namespace player {

GLuint buildFragmentProgram(std::span<const char* const> fragments) {
  const GLuint program = linkDialectProgram(dialectSources(fragments));
  setUpLinkedProgram(program, fragments);
  return program;
}

std::vector<const char*> showProgramFragments(int programIndex) {
  const show::ProgramDesc& desc = show::ProgramTable[programIndex];
  std::vector<const char*> fragments;
  fragments.reserve(static_cast<std::size_t>(desc.fragmentCount));
  for (int f = 0; f < desc.fragmentCount; ++f) {
    fragments.push_back(show::StringTable[show::FragmentList[desc.firstFragment + f]]);
  }
  return fragments;
}

}  // namespace player
