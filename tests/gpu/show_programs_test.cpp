// Every program of the show, assembled from its fragments exactly as the player assembles
// it, passes the reference GLSL front end, links on llvmpipe and has the colour outputs the
// program table gives it (a pass enables exactly those draw buffers).
#include <gtest/gtest.h>

#include "show/program_table.h"
#include "tests/support/gl_rig.h"

namespace {

class ShowProgram : public testing::TestWithParam<int> {};

TEST_P(ShowProgram, ValidatesLinksAndHasItsOutputs) {
  const rig::Program program = rig::showProgram(GetParam());  // expects a clean validation and a link
  GLint outputs = -1;
  glGetProgramInterfaceiv(program.name, GL_PROGRAM_OUTPUT, GL_ACTIVE_RESOURCES, &outputs);
  EXPECT_EQ(outputs, show::ProgramOutputCount[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, ShowProgram, testing::Range(0, show::kProgramCount));

}  // namespace
