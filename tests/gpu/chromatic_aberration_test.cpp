// The chromatic aberration (program 18): a spectrally weighted average of 50 samples from each
// pixel toward the screen centre.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/gpu/post_pass_helpers.h"

namespace {

constexpr int kAberrationProgram = 18;

// Sum over the 50 samples of each channel's spectral weight.
std::array<float, 3> weightSums() {
  std::array<float, 3> sum = {0, 0, 0};
  for (int j = 1; j <= 50; ++j) {
    const float q = 3.0f * (static_cast<float>(j) / 50.0f) - 1.5f;
    sum[0] += std::clamp(-q, 0.0f, 1.0f);
    sum[1] += std::clamp(1.0f - std::fabs(q), 0.0f, 1.0f);
    sum[2] += std::clamp(q, 0.0f, 1.0f);
  }
  return sum;
}

auto showRadius = [](GLuint p) { post::setFloat(p, "uChromaticAberrationRadius", 0.2f); };

TEST(ChromaticAberration, CentrePixelPassesThroughScaledByTheWeightSum) {
  constexpr int kSize = 9;  // odd, so one pixel sits on the centre
  auto colour = [](int x, int y) {
    return post::Rgba{std::sin(x * 1.3f + y) * 4, 0.5f * x - y, 3.0f + x * y, 10.0f + x + 3 * y};
  };
  const rig::Program p = post::showProgram(kAberrationProgram);
  const rig::Image out =
      rig::render(p.name, kSize, kSize, post::inputs({post::texture(kSize, kSize, colour)}, showRadius));
  const std::array<float, 3> w = weightSums();
  const post::Rgba in = colour(4, 4);
  for (int ch = 0; ch < 3; ++ch) {
    EXPECT_NEAR(out.at(4, 4)[ch], in[ch] * w[ch] / (w[ch] + 0.001f), 1e-5f) << "channel " << ch;
  }
  EXPECT_EQ(out.at(4, 4)[3], in[3]);
}

// Every sample lies between its pixel and the centre, so even the border pixels of a uniform
// image see nothing but that colour.
TEST(ChromaticAberration, UniformImageStaysUniform) {
  constexpr int kSize = 32;
  const post::Rgba colour = {0.7f, 3.0f, 0.05f, 250.0f};
  const rig::Program p = post::showProgram(kAberrationProgram);
  const rig::Image out =
      rig::render(p.name, kSize, kSize, post::inputs({post::flat(kSize, kSize, colour)}, showRadius));
  const std::array<float, 3> w = weightSums();
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      for (int ch = 0; ch < 3; ++ch) {
        ASSERT_NEAR(out.at(x, y)[ch], colour[ch] * w[ch] / (w[ch] + 0.001f), 1e-5f * (1 + colour[ch]))
            << x << "," << y;
      }
      ASSERT_EQ(out.at(x, y)[3], colour[3]);
    }
  }
}

// On a grey ramp rising to the right, red is weighted nearest the pixel and blue farthest
// toward the centre: right of the centre red > green > blue, left of it the reverse.
TEST(ChromaticAberration, RedFromNearSamplesBlueFromFarOnes) {
  constexpr int kWidth = 64, kHeight = 9;
  auto ramp = [](int x, int) { return post::Rgba{1.0f * x, 1.0f * x, 1.0f * x, 1}; };
  const rig::Program p = post::showProgram(kAberrationProgram);
  const rig::Image out =
      rig::render(p.name, kWidth, kHeight, post::inputs({post::texture(kWidth, kHeight, ramp)}, showRadius));
  for (int x : {52, 58, 63}) {
    const post::Rgba c = out.at(x, 4);
    EXPECT_GT(c[0], c[1] + 0.1f) << x;
    EXPECT_GT(c[1], c[2] + 0.1f) << x;
    EXPECT_LE(c[0], static_cast<float>(x)) << x;
  }
  for (int x : {0, 5, 11}) {
    const post::Rgba c = out.at(x, 4);
    EXPECT_LT(c[0], c[1] - 0.1f) << x;
    EXPECT_LT(c[1], c[2] - 0.1f) << x;
  }
}

}  // namespace
