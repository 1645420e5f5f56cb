// The two generated textures, rendered by the show's own programs 0 and 1 on llvmpipe: the
// noise texture's range and seamless tiling, and the lens dirt's background and veil.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/support/gl_rig.h"

namespace {

constexpr int kNoiseSize = 1024;

rig::Program buildShowProgram(int programIndex) {
  rig::Program program = rig::buildProgram(rig::showProgramFragments(programIndex));
  EXPECT_TRUE(program.linked) << program.log;
  return program;
}

// Renders the noise program into a width x height target as if the target were the 1024 x 1024
// noise texture: pixels beyond 1023 show what the texture's next repetition must hold.
rig::Image renderNoise(GLuint program, int width, int height) {
  rig::RenderOptions options;
  options.setStandardUniforms = false;
  options.uniforms = [](GLuint p) {
    glUniform2f(glGetUniformLocation(p, "uResolution"), kNoiseSize, kNoiseSize);
  };
  return rig::render(program, width, height, options);
}

TEST(GeneratorPrograms, ValidateAndLink) {
  // Both generators as the player assembles them: the reference front end accepts them and
  // llvmpipe links them.
  for (int programIndex : {0, 1}) {
    std::string source;
    for (const std::string& fragment : rig::showProgramFragments(programIndex)) source += fragment;
    EXPECT_EQ(source.rfind("#version 410\n", 0), 0u) << programIndex;
    EXPECT_EQ(rig::glslangErrors(source), "") << programIndex;
    rig::Program program = buildShowProgram(programIndex);
    EXPECT_TRUE(program.linked) << programIndex;
  }
}

TEST(NoiseTexture, FullTextureStaysInRangeWithEmptyBlueAndAlpha) {
  rig::Program program = buildShowProgram(1);
  ASSERT_TRUE(program.linked);
  const rig::Image image = renderNoise(program.name, kNoiseSize, kNoiseSize);
  float low[2] = {1.0f, 1.0f}, high[2] = {0.0f, 0.0f};
  int outOfRange = 0, nonZeroBlueOrAlpha = 0;
  for (int y = 0; y < kNoiseSize; ++y) {
    for (int x = 0; x < kNoiseSize; ++x) {
      const auto texel = image.at(x, y);
      for (int c = 0; c < 2; ++c) {
        if (!(texel[c] >= 0.0f && texel[c] < 1.0f)) ++outOfRange;
        low[c] = std::min(low[c], texel[c]);
        high[c] = std::max(high[c], texel[c]);
      }
      if (texel[2] != 0.0f || texel[3] != 0.0f) ++nonZeroBlueOrAlpha;
    }
  }
  EXPECT_EQ(outOfRange, 0);
  EXPECT_EQ(nonZeroBlueOrAlpha, 0);
  for (int c = 0; c < 2; ++c) EXPECT_GT(high[c] - low[c], 0.3f) << "channel " << c << " should vary";

  // Column 0 continues column 1023 and row 0 continues row 1023: the step across the seam is
  // no larger than the steps between neighbours inside the texture.
  for (int c = 0; c < 2; ++c) {
    float largestInnerStep = 0.0f, largestSeamStep = 0.0f;
    for (int i = 0; i < kNoiseSize; ++i) {
      for (int k = 1; k < kNoiseSize; ++k) {
        largestInnerStep = std::max(largestInnerStep, std::fabs(image.at(k, i)[c] - image.at(k - 1, i)[c]));
        largestInnerStep = std::max(largestInnerStep, std::fabs(image.at(i, k)[c] - image.at(i, k - 1)[c]));
      }
      largestSeamStep =
          std::max(largestSeamStep, std::fabs(image.at(0, i)[c] - image.at(kNoiseSize - 1, i)[c]));
      largestSeamStep =
          std::max(largestSeamStep, std::fabs(image.at(i, 0)[c] - image.at(i, kNoiseSize - 1)[c]));
    }
    EXPECT_LE(largestSeamStep, largestInnerStep) << "channel " << c;
  }
}

TEST(NoiseTexture, NextRepetitionRepeatsTheTexture) {
  // Texels 1024 + k of a wider target lie one texture width further and must equal texels k.
  rig::Program program = buildShowProgram(1);
  ASSERT_TRUE(program.linked);
  constexpr int kBeyond = 16;
  const rig::Image wide = renderNoise(program.name, kNoiseSize + kBeyond, 2);
  const rig::Image tall = renderNoise(program.name, 2, kNoiseSize + kBeyond);
  for (int k = 0; k < kBeyond; ++k) {
    for (int j = 0; j < 2; ++j) {
      for (int c = 0; c < 2; ++c) {
        EXPECT_NEAR(wide.at(kNoiseSize + k, j)[c], wide.at(k, j)[c], 1e-4f) << k << " " << j << " " << c;
        EXPECT_NEAR(tall.at(j, kNoiseSize + k)[c], tall.at(j, k)[c], 1e-4f) << k << " " << j << " " << c;
      }
    }
  }
}

TEST(LensDirt, BackgroundIsTheTintOverTheVeil) {
  // Where no shape covers a pixel the output is (0.01, 0.005, 0.03) + V with alpha 1 + V, V the
  // veil. A 16:9 target of 64 x 36 pixels; shapes leave part of it uncovered.
  rig::Program program = buildShowProgram(0);
  ASSERT_TRUE(program.linked);
  const rig::Image image = rig::render(program.name, 64, 36);
  ASSERT_TRUE(image.allFinite());
  int background = 0, bright = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const auto p = image.at(x, y);
      const float veil = p[3] - 1.0f;
      EXPECT_GE(veil, 0.0f);
      EXPECT_LT(veil, 1.5f);
      if (std::fabs(p[0] - veil - 0.01f) < 1e-5f && std::fabs(p[1] - veil - 0.005f) < 1e-5f) {
        ++background;
        EXPECT_NEAR(p[2] - veil, 0.03f, 1e-5f) << x << " " << y;
      }
      if (std::max({p[0], p[1], p[2]}) - veil > 0.1f) ++bright;
    }
  }
  EXPECT_GT(background, 0) << "some pixels should show the bare background";
  EXPECT_GT(bright, 0) << "some pixels should be covered by bright shapes";
}

}  // namespace
