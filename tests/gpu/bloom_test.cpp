// The bloom and lens-dirt composite (program 17) on flat synthetic inputs: the scene image, six
// bloom levels and the dirt texture bound as in the show's pass.
#include <gtest/gtest.h>

#include "tests/gpu/post_pass_helpers.h"

namespace {

constexpr int kBloomProgram = 17;
// Effective weight of each level in the bloom colour (before / 2.2) and in the dirt colour
// (before / 3.2), pre-scales of the second and third level included.
constexpr float kBloomWeights[6] = {0.5f, 0.36f, 0.18f, 0.45f, 0.35f, 0.23f};
constexpr float kDirtWeights[6] = {1.0f, 0.48f, 0.18f, 0.45f, 0.35f, 0.23f};

// The amounts are the uniforms uBloom and uLensDirt: with all of the bloom and none of the dirt,
// the scene gives way to the bloom colour, the six levels weighted as above.
TEST(Bloom, AmountsAreUniforms) {
  constexpr int kSize = 4;
  const rig::Program p = post::showProgram(kBloomProgram);
  const post::Rgba level = {2.2f, 4.4f, -1.1f, 3};
  const GLuint sceneTexture = post::flat(kSize, kSize, {9, 9, 9, 12});
  const GLuint lit = post::flat(kSize, kSize, level);
  const GLuint dirt = post::flat(kSize, kSize, {5, 5, 5, 5});
  const rig::Image out = rig::render(
      p.name, kSize, kSize, post::inputs({sceneTexture, lit, lit, lit, lit, lit, lit, dirt}, [](GLuint q) {
        post::setFloat(q, "uBloom", 1);
        post::setFloat(q, "uLensDirt", 0);
      }));
  float weight = 0;
  for (float w : kBloomWeights) weight += w;
  for (int ch = 0; ch < 3; ++ch) {
    EXPECT_NEAR(out.at(1, 2)[ch], level[ch] * weight / 2.2f, 1e-5f) << "channel " << ch;
  }
  EXPECT_EQ(out.at(1, 2)[3], 12.0f);
}

// One level lit at a time, with the show's amounts (bloom 0.2, lens dirt 0.3), and dirt channels
// that leave the colour alone (0 or negative), blend 30 % (1), or take the dirt colour (3.33 up).
TEST(Bloom, LevelWeightsAndDirtPerChannel) {
  constexpr int kSize = 6;
  const rig::Program p = post::showProgram(kBloomProgram);
  const post::Rgba scene = {1, 2, 3, 400};
  const post::Rgba level = {10, 20, 30, -7};
  const GLuint sceneTexture = post::flat(kSize, kSize, scene);
  const GLuint dark = post::flat(kSize, kSize, {0, 0, 0, 0});
  const GLuint lit = post::flat(kSize / 2, kSize / 2, level);  // smaller, like a pyramid level
  struct DirtCase {
    post::Rgba dirt;
    float factor[3];  // how much of the dirt colour each channel takes
  } dirtCases[] = {
      {{-5, 1, 3.34f, 0}, {0, 0.3f, 1}},
      {{0, 100, 0.5f, 0}, {0, 1, 0.15f}},
  };
  for (const DirtCase& dc : dirtCases) {
    const GLuint dirt = post::flat(kSize, kSize, dc.dirt);
    for (int k = 0; k < 6; ++k) {
      std::vector<GLuint> inputs = {sceneTexture, dark, dark, dark, dark, dark, dark, dirt};
      inputs[static_cast<size_t>(1 + k)] = lit;
      const rig::Image out = rig::render(p.name, kSize, kSize, post::inputs(inputs));
      for (int ch = 0; ch < 3; ++ch) {
        const float bloomed = 0.8f * scene[ch] + 0.2f * kBloomWeights[k] * level[ch] / 2.2f;
        const float dirtColour = kDirtWeights[k] * level[ch] / 3.2f;
        const float expected = bloomed + (dirtColour - bloomed) * dc.factor[ch];
        EXPECT_NEAR(out.at(2, 3)[ch], expected, 1e-5f * (1 + expected))
            << "level " << k + 1 << " channel " << ch << " dirt " << dc.dirt[ch];
      }
      EXPECT_EQ(out.at(2, 3)[3], 400.0f) << "level " << k + 1;
    }
  }
}

// With no bloom at all (dark levels), the scene keeps 80 % and the dirt pulls toward black;
// the alpha, the scene's distance, is never touched.
TEST(Bloom, DarkLevelsOnlyScaleTheScene) {
  constexpr int kSize = 4;
  const rig::Program p = post::showProgram(kBloomProgram);
  const GLuint sceneTexture = post::flat(kSize, kSize, {5, -1, 0.25f, 37.5f});
  const GLuint dark = post::flat(kSize, kSize, {0, 0, 0, 9});
  const GLuint noDirt = post::flat(kSize, kSize, {0, 0, 0, 0});
  const rig::Image out = rig::render(
      p.name, kSize, kSize, post::inputs({sceneTexture, dark, dark, dark, dark, dark, dark, noDirt}));
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      EXPECT_NEAR(out.at(x, y)[0], 4.0f, 1e-6f);
      EXPECT_NEAR(out.at(x, y)[1], -0.8f, 1e-6f);
      EXPECT_NEAR(out.at(x, y)[2], 0.2f, 1e-6f);
      EXPECT_EQ(out.at(x, y)[3], 37.5f);
    }
  }
}

}  // namespace
