// Every program of the show, assembled from its fragments exactly as the player assembles
// it, passes the reference GLSL front end and links on llvmpipe.
#include <gtest/gtest.h>

#include "show/program_table.h"
#include "tests/support/gl_rig.h"

namespace {

class ShowProgram : public testing::TestWithParam<int> {};

TEST_P(ShowProgram, ValidatesAndLinks) {
  rig::showProgram(GetParam());  // expects a clean validation and a link
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, ShowProgram, testing::Range(0, show::kProgramCount));

}  // namespace
