// Every program of the show, and the loading bar, rewritten for WebGL2 is valid GLSL ES 3.00
// by the reference front end, the check a browser's compiler makes first.
#include <gtest/gtest.h>

#include <vector>

#include "show/glsl_es.h"
#include "show/program_table.h"
#include "show/string_table.h"
#include "tests/support/gl_rig.h"

extern const char glsl_player_loading_bar[];

namespace {

TEST(GlslEsPrograms, EveryProgramIsValidGlslEs300) {
  for (int p = 0; p < show::kProgramCount; ++p) {
    const show::GlslEsSource es = show::toGlslEs(show::programFragments(p));
    ASSERT_EQ(es.error, "") << "program " << p;
    EXPECT_EQ(rig::glslangErrors(es.text), "") << "program " << p;
  }
}

TEST(GlslEsPrograms, LoadingBarIsValidGlslEs300) {
  const char* const fragments[] = {glsl_player_loading_bar};
  const show::GlslEsSource es = show::toGlslEs(fragments);
  ASSERT_EQ(es.error, "");
  EXPECT_EQ(rig::glslangErrors(es.text), "");
}

}  // namespace
