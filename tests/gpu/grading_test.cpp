// The grading and tone-mapping pass (program 19): fades, grain, HSV adjustment, the filmic curve
// and the display encoding, on flat synthetic inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/gpu/post_pass_helpers.h"

namespace {

constexpr int kGradingProgram = 19;
constexpr int kSize = 16;

// The display value of a linear value that no grain darkened: filmic curve, then the power
// segment of the sRGB encoding.
float displayValue(float linear) {
  const double x = std::max(static_cast<double>(linear), 0.0);
  const double toned = std::clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
  return static_cast<float>(std::max(1.055 * std::pow(toned, 1.0 / 2.4) - 0.055, 0.0));
}

struct Grading {
  float black = 0, white = 0, seconds = 12.3f;
};

rig::Image grade(const post::Rgba& colour, Grading g = {}) {
  static const rig::Program program = post::showProgram(kGradingProgram);
  return rig::render(program.name, kSize, kSize,
                     post::inputs({post::flat(kSize, kSize, colour)}, [g](GLuint p) {
                       post::setFloat(p, "uBlack", g.black);
                       post::setFloat(p, "uWhite", g.white);
                       post::setFloat(p, "uSeconds", g.seconds);
                     }));
}

// Pixels that the grain leaves alone: where a grey 1.0 frame reaches the undarkened value.
std::vector<std::pair<int, int>> grainFreePixels(float seconds) {
  const rig::Image white = grade({1, 1, 1, 1}, {.seconds = seconds});
  std::vector<std::pair<int, int>> pixels;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if (std::fabs(white.at(x, y)[0] - displayValue(1.0f)) < 1e-6f) pixels.emplace_back(x, y);
    }
  }
  return pixels;
}

TEST(Grading, BlackStaysBlackWithAlphaOne) {
  const rig::Image out = grade({0, 0, 0, 400});
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const post::Rgba c = out.at(x, y);
      ASSERT_EQ(c[0], 0.0f);
      ASSERT_EQ(c[1], 0.0f);
      ASSERT_EQ(c[2], 0.0f);
      ASSERT_EQ(c[3], 1.0f);
    }
  }
}

// Where the grain is 0, the output is exactly the tone curve and encoding of the input, per
// channel: from black-level values through mid-tones to saturation, negatives at 0.
TEST(Grading, ToneCurveAndEncodingWhereNoGrainFalls) {
  const float seconds = 12.3f;
  const auto pixels = grainFreePixels(seconds);
  ASSERT_GT(pixels.size(), 20u);  // about half the frame
  const post::Rgba inputs[] = {
      {0.18f, 0.5f, 2.0f, 1},      {1.0f, 4.0f, 7.3f, 1}, {100.0f, 100.0f, 100.0f, 1},
      {1e30f, 1e30f, 1e30f, 1},  // extreme highlights saturate instead of overflowing
      {-2.0f, 0.25f, 0.0f, 1},   // negative light is black
      {0.003f, 0.003f, 0.003f, 1},
  };
  for (const post::Rgba& in : inputs) {
    const rig::Image out = grade(in, {.seconds = seconds});
    ASSERT_TRUE(out.allFinite());
    for (const auto& [x, y] : pixels) {
      for (int ch = 0; ch < 3; ++ch) {
        ASSERT_NEAR(out.at(x, y)[ch], displayValue(in[ch]), 2e-5f)
            << "input " << in[ch] << " at " << x << "," << y;
      }
    }
  }
}

// Bright input saturates to 1 whatever the grain; tone-mapped values below about 8.3e-4 encode to
// 0 (an input of 0.003 maps to about 6.5e-4), while 0.006 (at least 0.0048 after grain) does not.
TEST(Grading, SaturationAndTheBlackFloorOfTheEncoding) {
  const rig::Image bright = grade({100, 40, 12, 1});  // 12 stays above 7.24 under 20 % grain
  const rig::Image faint = grade({0.003f, 0.003f, 0.006f, 1});
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      for (int ch = 0; ch < 3; ++ch) ASSERT_NEAR(bright.at(x, y)[ch], 1.0f, 1e-6f) << x << "," << y;
      ASSERT_EQ(faint.at(x, y)[0], 0.0f);
      ASSERT_EQ(faint.at(x, y)[1], 0.0f);
      ASSERT_GT(faint.at(x, y)[2], 0.0f);
    }
  }
}

// The fade to black scales the colour by (1 - uBlack) squared: at 0.6 the frame equals the
// unfaded frame of 0.16 times the input, pixel by pixel (same grain); from 1 on it is black.
TEST(Grading, FadeToBlack) {
  const post::Rgba colour = {2.0f, 0.7f, 0.1f, 1};
  const rig::Image faded = grade(colour, {.black = 0.6f});
  const rig::Image scaled = grade({0.16f * colour[0], 0.16f * colour[1], 0.16f * colour[2], 1});
  const rig::Image beyond = grade(colour, {.black = 1.3f});
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      for (int ch = 0; ch < 3; ++ch) {
        ASSERT_NEAR(faded.at(x, y)[ch], scaled.at(x, y)[ch], 2e-5f) << x << "," << y;
        ASSERT_EQ(beyond.at(x, y)[ch], 0.0f) << x << "," << y;
      }
      ASSERT_EQ(beyond.at(x, y)[3], 1.0f);
    }
  }
}

// Full fade to white turns any input white before the grain, which then darkens about half the
// pixels by up to 20 %.
TEST(Grading, FadeToWhiteUnderTheGrain) {
  const rig::Image out = grade({0, 0.3f, 50, 1}, {.white = 1});
  int darkened = 0, untouched = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const post::Rgba c = out.at(x, y);
      ASSERT_NEAR(c[0], c[1], 1e-5f);
      ASSERT_NEAR(c[1], c[2], 1e-5f);
      ASSERT_GE(c[0], displayValue(0.8f) - 1e-5f) << x << "," << y;
      ASSERT_LE(c[0], displayValue(1.0f) + 1e-5f) << x << "," << y;
      if (c[0] < displayValue(1.0f) - 1e-4f)
        ++darkened;
      else
        ++untouched;
    }
  }
  EXPECT_GT(darkened, kSize * kSize / 5);
  EXPECT_GT(untouched, kSize * kSize / 5);
}

}  // namespace
