// The rewrite of the show's GLSL into GLSL ES 3.00: the version line, the uniform initialisers
// moved out of the text, and what it refuses rather than pass on half-rewritten.
#include "show/glsl_es.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "show/passes.h"
#include "show/program_table.h"
#include "show/render_targets.h"
#include "show/string_table.h"

namespace {

show::GlslEsSource rewrite(std::vector<const char*> fragments) { return show::toGlslEs(fragments); }

TEST(GlslEs, VersionLineBecomesEsWithHighPrecision) {
  for (const char* version : {"#version 410\n", "#version 420\n", "#version 420 core\n"}) {
    const show::GlslEsSource es = rewrite({version, "out vec4 o;\nvoid main(){o=vec4(1);}\n"});
    EXPECT_EQ(es.error, "") << version;
    EXPECT_EQ(es.text,
              "#version 300 es\nprecision highp float;\nprecision highp int;\n"
              "out vec4 o;\nvoid main(){o=vec4(1);}\n")
        << version;
  }
}

TEST(GlslEs, InitialisersMoveOutOfTheTextWithTheirValues) {
  const show::GlslEsSource es = rewrite({"#version 410\nuniform float uA=0.2;\n",
                                         "uniform float uB = -1.5e-1 ; // kept\nuniform float uC;\n"
                                         "float f(){return uA+uB+uC;}\n"});
  EXPECT_EQ(es.error, "");
  EXPECT_NE(es.text.find("\nuniform float uA;\n"), std::string::npos) << es.text;
  EXPECT_NE(es.text.find("\nuniform float uB; // kept\n"), std::string::npos) << es.text;
  EXPECT_EQ(es.text.find('='), std::string::npos) << es.text;
  ASSERT_EQ(es.defaults.size(), 2u);
  EXPECT_EQ(es.defaults[0].name, "uA");
  EXPECT_FLOAT_EQ(es.defaults[0].value, 0.2f);
  EXPECT_EQ(es.defaults[1].name, "uB");
  EXPECT_FLOAT_EQ(es.defaults[1].value, -0.15f);
}

// What the rewrite cannot carry over is said, never passed on as a program that would build
// differently.
TEST(GlslEs, RefusesWhatItCannotRewrite) {
  const std::vector<std::vector<const char*>> cases = {
      {"void main(){}\n"},                                  // no version line at all
      {"#version 410\n", "#version 410\nvoid main(){}\n"},  // a second fragment with its own
      {"#version 330\nvoid main(){}\n"},                    // not a version the show writes
      {"#version 410\nuniform vec3 uV3=vec3(1);\n"},        // an initialiser of another kind
  };
  for (const auto& fragments : cases) {
    EXPECT_NE(rewrite(fragments).error, "") << fragments.back();
  }
}

// Every program of the show rewrites cleanly, and the values moved out are the nine the
// post-processing depends on, each with one value wherever it is declared.
TEST(GlslEs, EveryProgramOfTheShowRewrites) {
  std::set<std::pair<std::string, float>> defaults;
  for (int p = 0; p < show::kProgramCount; ++p) {
    const show::GlslEsSource es = show::toGlslEs(show::programFragments(p));
    EXPECT_EQ(es.error, "") << "program " << p;
    EXPECT_EQ(es.text.rfind("#version 300 es\n", 0), 0u) << "program " << p;
    for (const show::UniformDefault& d : es.defaults) defaults.insert({d.name, d.value});
  }
  const std::set<std::pair<std::string, float>> expected = {
      {"uBloom", 0.2f},     {"uLensDirt", 0.3f}, {"uChromaticAberrationRadius", 0.1f},
      {"uBlack", 0.0f},     {"uWhite", 0.0f},    {"uSaturation", 1.0f},
      {"uLuminance", 1.0f}, {"uGamma", 1.0f},    {"uGlitchAmountA", 0.0f},
  };
  EXPECT_EQ(defaults, expected);
}

std::string esProgram(int program) {
  const show::ProgramDesc& desc = show::ProgramTable[program];
  std::vector<const char*> fragments;
  for (int f = 0; f < desc.fragmentCount; ++f)
    fragments.push_back(show::StringTable[show::FragmentList[desc.firstFragment + f]]);
  return show::toGlslEs(fragments).text;
}

bool contains(const std::string& text, const std::string& what) {
  return text.find(what) != std::string::npos;
}

// Every filtered read of a target drawn every frame goes through the border blend, as the
// desktop's GL_CLAMP blends it, and no read of a generated texture does: those repeat.
TEST(GlslEs, BorderBlendOnExactlyTheReadsOfClampedTargets) {
  bool staticTexture[show::kTextureCount] = {};
  for (int k = 0, texture = 0; k < show::kRenderTargetCount; ++k) {
    for (int a = 0; a < show::RenderTargetTable[k].attachmentCount; ++a)
      staticTexture[texture++] = show::RenderTargetTable[k].isStatic != 0;
  }
  int clampedReads = 0;
  for (int pass = 0; pass < show::kPassCount; ++pass) {
    const std::string text = esProgram(show::PassTable[pass].programIndex);
    const show::PassInputSet& inputs = show::PassInputs[pass];
    for (int unit = 0; unit < inputs.inputCount; ++unit) {
      const std::string image = "(uImages[" + std::to_string(unit) + "]";
      const bool isStatic = staticTexture[inputs.inputs[unit].textureIndex];
      EXPECT_FALSE(contains(text, (isStatic ? "borderTexture" : "texture") + image))
          << show::PassName[pass] << ", uImages[" << unit << "]";
      if (!isStatic && contains(text, "borderTexture" + image)) ++clampedReads;
    }
  }
  EXPECT_GT(clampedReads, 0);
  // The reads as written: 17 in 8 fragments.
  int reads = 0;
  for (const show::BorderReads& r : show::kBorderReads) {
    const char* fragment = show::StringTable[r.fragment];
    for (int unit = 0; unit < 8; ++unit) {
      if (!(r.imageUnits & (1u << unit))) continue;
      const std::string read = "texture(uImages[" + std::to_string(unit) + "]";
      for (const char* at = std::strstr(fragment, read.c_str()); at; at = std::strstr(at + 1, read.c_str()))
        ++reads;
    }
  }
  EXPECT_EQ(reads, 17);
  EXPECT_EQ(std::size(show::kBorderReads), 8u);
}

}  // namespace
