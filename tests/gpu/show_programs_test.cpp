// Every program of the show, assembled from its fragments exactly as the player assembles
// it, passes the reference GLSL front end and links on llvmpipe.
#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "show/program_table.h"
#include "tests/support/gl_rig.h"

namespace {

class ShowProgram : public testing::TestWithParam<int> {};

TEST_P(ShowProgram, ValidatesAndLinks) {
  const auto fragments = rig::showProgramFragments(GetParam());
  const std::string source = std::accumulate(fragments.begin(), fragments.end(), std::string());
  EXPECT_EQ(rig::glslangErrors(source), "");
  const rig::Program program = rig::buildProgram(fragments);
  EXPECT_TRUE(program.linked) << program.log;
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, ShowProgram, testing::Range(0, show::kProgramCount));

}  // namespace
