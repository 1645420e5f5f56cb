// The two depth-of-field passes (programs 10 and 11) and the blur diameter they share.
#include <gtest/gtest.h>

#include <cmath>

#include "show/string_table.h"
#include "tests/gpu/post_pass_helpers.h"

namespace {

constexpr int kFirstPass = 10, kSecondPass = 11;

struct Focus {
  float sharpDist, sharpRange, falloff, maxBlur;
};

std::function<void(GLuint)> focusUniforms(Focus focus, float seconds = 3.7f) {
  return [=](GLuint p) {
    post::setFloat(p, "uSharpDist", focus.sharpDist);
    post::setFloat(p, "uSharpRange", focus.sharpRange);
    post::setFloat(p, "uBlurFalloff", focus.falloff);
    post::setFloat(p, "uMaxBlur", focus.maxBlur);
    post::setFloat(p, "uSeconds", seconds);
  };
}

// The diameter function alone, through a probe main after the header fragment.
TEST(DepthOfField, BlurDiameter) {
  const rig::Program probe =
      rig::buildProgram({show::StringTable[22], "uniform float uZ;\nvoid main(){c=vec4(d(uZ));}\n"});
  ASSERT_TRUE(probe.linked) << probe.log;
  struct Case {
    float z;
    Focus focus;
    float diameter;
  } cases[] = {
      {400, {0, 0, 500, 32}, 0.8f * 32},  // sky in the last scenes
      {400, {25, 0, 100, 6}, 6},          // capped at the maximum
      {25, {25, 0, 100, 16}, 0},          // at the sharp distance
      {75, {25, 0, 100, 16}, 8},          // half way through the falloff
      {5, {25, 0, 100, 16}, 3.2f},        // nearer than the sharp zone blurs too
      {30, {25, 10, 100, 16}, 0},         // inside the sharp range
      {45, {25, 10, 100, 16}, 1.6f},      // beyond the sharp range
      {400, {25, 0, 100, 0}, 0},          // effect off
      {25, {25, 0, 0, 16}, 0},            // zero falloff: sharp inside the zone, not NaN
      {26, {25, 0, 0, 16}, 16},           // and full blur outside it
  };
  for (const Case& c : cases) {
    const rig::Image out = rig::render(probe.name, 1, 1, post::inputs({}, [&](GLuint p) {
                                         focusUniforms(c.focus)(p);
                                         post::setFloat(p, "uZ", c.z);
                                       }));
    EXPECT_NEAR(out.at(0, 0)[0], c.diameter, 1e-4f) << "z " << c.z << " sharp " << c.focus.sharpDist;
  }
}

// Runs the first pass on `input`, then the second on the first's result, like passes 10 and 11.
std::pair<rig::Image, rig::Image> runBothPasses(GLuint input, int width, int height, Focus focus) {
  const rig::Program first = post::showProgram(kFirstPass);
  const rig::Program second = post::showProgram(kSecondPass);
  const rig::Image a = rig::render(first.name, width, height, post::inputs({input}, focusUniforms(focus)));
  const GLuint between = rig::makeTexture(width, height, a.rgba);
  const rig::Image b = rig::render(second.name, width, height, post::inputs({between}, focusUniforms(focus)));
  return {a, b};
}

TEST(DepthOfField, WithNoBlurBothPassesReturnTheInputClampedAtZero) {
  constexpr int kSize = 12;
  auto colour = [](int x, int y) {
    return post::Rgba{std::sin(x * 2.1f + y) * 3, 0.25f * x - 1, static_cast<float>(y), 1.0f + 37 * x + y};
  };
  const GLuint input = post::texture(kSize, kSize, colour);
  const auto [first, second] = runBothPasses(input, kSize, kSize, {25, 0, 100, 0});
  for (const rig::Image* out : {&first, &second}) {
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const post::Rgba in = colour(x, y);
        for (int ch = 0; ch < 3; ++ch) {
          ASSERT_NEAR(out->at(x, y)[ch], std::max(in[ch], 0.0f), 1e-5f) << x << "," << y;
        }
        ASSERT_EQ(out->at(x, y)[3], in[3]) << x << "," << y;
      }
    }
  }
}

TEST(DepthOfField, ConstantImageStaysConstantUnderFullBlur) {
  constexpr int kSize = 32;
  const GLuint input = post::flat(kSize, kSize, {0.2f, 1.5f, 7.0f, 400});
  const auto [first, second] = runBothPasses(input, kSize, kSize, {25, 0, 100, 12});
  // The second pass reads the first's result, whose rows near the border took in the border
  // colour: its reach adds to the first's (6.4 + 3.2 rows).
  constexpr int kMargin = 11;
  for (const rig::Image* out : {&first, &second}) {
    for (int y = kMargin; y < kSize - kMargin; ++y) {
      for (int x = kMargin; x < kSize - kMargin; ++x) {
        ASSERT_NEAR(out->at(x, y)[0], 0.2f, 1e-5f);
        ASSERT_NEAR(out->at(x, y)[1], 1.5f, 1e-5f);
        ASSERT_NEAR(out->at(x, y)[2], 7.0f, 1e-4f);
        ASSERT_EQ(out->at(x, y)[3], 400);
      }
    }
  }
}

// The first pass gathers vertically: columns of equal texels stay as they are, rows spread.
TEST(DepthOfField, FirstPassGathersAlongTheVertical) {
  constexpr int kSize = 32;
  const rig::Program first = post::showProgram(kFirstPass);
  const Focus blurry{25, 0, 100, 10};
  const GLuint columns = post::texture(kSize, kSize, [](int x, int) {
    return post::Rgba{x == 16 ? 1.0f : 0.0f, 0, 0, 400};
  });
  const rig::Image a = rig::render(first.name, kSize, kSize, post::inputs({columns}, focusUniforms(blurry)));
  for (int y = 8; y < kSize - 8; ++y) {
    for (int x = 0; x < kSize; ++x) ASSERT_NEAR(a.at(x, y)[0], x == 16 ? 1.0f : 0.0f, 1e-5f);
  }
  const GLuint row = post::texture(kSize, kSize, [](int, int y) {
    return post::Rgba{y == 16 ? 1.0f : 0.0f, 0, 0, 400};
  });
  const rig::Image b = rig::render(first.name, kSize, kSize, post::inputs({row}, focusUniforms(blurry)));
  // A 10-pixel segment centred on each pixel: rows within 4 of the bright one pick some of it
  // up, rows 7 or more away cannot reach it.
  EXPECT_LT(b.at(16, 16)[0], 0.5f);
  for (int dy : {-4, -2, 2, 4}) EXPECT_GT(b.at(16, 16 + dy)[0], 0.0f) << dy;
  for (int dy : {-9, -7, 7, 9}) EXPECT_EQ(b.at(16, 16 + dy)[0], 0.0f) << dy;
}

// A pixel in the sharp zone keeps its own colour even when a strongly blurred nearer object
// sits right next to it.
TEST(DepthOfField, SharpPixelIsNotSmearedByANearerBlurredObject) {
  constexpr int kSize = 24;
  auto scene = [](int x, int y) {
    const bool foreground = (x / 2 + y / 3) % 2 == 0;  // a blurred near pattern at distance 10
    return foreground ? post::Rgba{1, 0, 0, 10} : post::Rgba{0, 1, 0.5f, 100};
  };
  const GLuint input = post::texture(kSize, kSize, scene);
  const auto [first, second] = runBothPasses(input, kSize, kSize, {100, 0, 50, 16});
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if (scene(x, y)[3] != 100) continue;
      for (const rig::Image* out : {&first, &second}) {
        ASSERT_EQ(out->at(x, y)[0], 0.0f) << x << "," << y;
        ASSERT_NEAR(out->at(x, y)[1], 1.0f, 1e-6f);
        ASSERT_EQ(out->at(x, y)[3], 100);
      }
    }
  }
}

// A blurred background sample that lands on a nearer sharp object is re-taken at that object's
// diameter, 0, which puts it back on the background pixel. The input is read unfiltered here so
// that every sample is one texel and the rule shows exactly (linear filtering blends distances
// at object borders).
TEST(DepthOfField, SharpForegroundDoesNotSpreadIntoBlurredBackground) {
  constexpr int kSize = 24;
  auto scene = [](int x, int y) {
    const bool object = (x + y) % 5 == 0;  // sharp diagonal lines at the focus distance
    return object ? post::Rgba{1, 0, 0, 25} : post::Rgba{0, 1, 0, 400};
  };
  const GLuint input =
      rig::makeTexture(kSize, kSize, post::pixels(kSize, kSize, scene), GL_NEAREST, GL_CLAMP);
  const rig::Program first = post::showProgram(kFirstPass);
  const rig::Image out =
      rig::render(first.name, kSize, kSize, post::inputs({input}, focusUniforms({25, 0, 100, 16})));
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const bool object = scene(x, y)[3] == 25;
      ASSERT_EQ(out.at(x, y)[0], object ? 1.0f : 0.0f) << x << "," << y;
    }
  }
}

}  // namespace
