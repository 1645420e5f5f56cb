// The separable blur family (programs 4-7 and 13-16) and the 2x2 downsample (program 12),
// run on small synthetic images.
#include <gtest/gtest.h>

#include <cmath>

#include "show/passes.h"
#include "show/render_targets.h"
#include "tests/gpu/post_pass_helpers.h"

namespace {

struct BlurVariant {
  int program;
  int dx, dy;     // tap direction
  float spacing;  // texels between taps (before any alpha scaling)
  bool alphaScaled;
};

constexpr BlurVariant kBlurs[] = {
    {4, 1, 0, 2, true},   {5, 0, 1, 2, true},   {6, 1, 0, 3, true},   {7, 0, 1, 3, true},
    {13, 1, 0, 2, false}, {14, 0, 1, 2, false}, {15, 1, 0, 3, false}, {16, 0, 1, 3, false},
};

constexpr float kWeights[7] = {0.0205f, .0855f, .232f, .324f, .232f, .0855f, .0205f};

TEST(Blur, ConstantImageStaysConstantAwayFromEdges) {
  constexpr int kSize = 32;
  // Alpha 0.7 makes the scaled variants land between texels, so the filtering is exercised too.
  const post::Rgba colour = {0.3f, -0.6f, 12.5f, 0.7f};
  const GLuint input = post::flat(kSize, kSize, colour);
  for (const BlurVariant& b : kBlurs) {
    const rig::Program p = post::showProgram(b.program);
    const rig::Image out = rig::render(p.name, kSize, kSize, post::inputs({input}));
    const int reach = static_cast<int>(std::ceil(3 * b.spacing)) + 1;
    for (int y = reach; y < kSize - reach; ++y) {
      for (int x = reach; x < kSize - reach; ++x) {
        for (int ch = 0; ch < 4; ++ch) {
          ASSERT_NEAR(out.at(x, y)[ch], colour[ch], 1e-5f * (1 + std::fabs(colour[ch])))
              << "program " << b.program << " at " << x << "," << y << " channel " << ch;
        }
      }
    }
  }
}

// An impulse spreads into the seven weights along the program's direction, `step` texels apart,
// and nowhere else; alpha 1 everywhere leaves the scaled variants at their nominal spacing, and
// alpha 0.5 halves it.
TEST(Blur, ImpulseSpreadsIntoTheKernelAlongItsDirection) {
  constexpr int kSize = 32, kCentre = 16;
  for (const float alpha : {1.0f, 0.5f}) {
    const GLuint input = post::texture(kSize, kSize, [alpha](int x, int y) {
      return post::Rgba{x == kCentre && y == kCentre ? 1.0f : 0.0f, 0, 0, alpha};
    });
    for (const BlurVariant& b : kBlurs) {
      const float step = b.spacing * (b.alphaScaled ? alpha : 1.0f);
      if (step != std::floor(step)) continue;  // only whole-texel steps give a clean impulse response
      const rig::Program p = post::showProgram(b.program);
      const rig::Image out = rig::render(p.name, kSize, kSize, post::inputs({input}));
      for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
          float expected = 0;
          for (int d = 0; d < 7; ++d) {
            const int tx = x + b.dx * static_cast<int>(step) * (d - 3);
            const int ty = y + b.dy * static_cast<int>(step) * (d - 3);
            if (tx == kCentre && ty == kCentre) expected += kWeights[d];
          }
          ASSERT_NEAR(out.at(x, y)[0], expected, 1e-6f)
              << "program " << b.program << " alpha " << alpha << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(Blur, AlphaScaledBlurReturnsTheSourceTexelWhereAlphaIsZero) {
  constexpr int kSize = 16;
  const GLuint input = post::texture(kSize, kSize, [](int x, int y) {
    return post::Rgba{std::sin(x * 1.7f + y) * 5, static_cast<float>(x * y), -1.0f * y, 0.0f};
  });
  const std::vector<float> source = post::pixels(kSize, kSize, [](int x, int y) {
    return post::Rgba{std::sin(x * 1.7f + y) * 5, static_cast<float>(x * y), -1.0f * y, 0.0f};
  });
  for (const BlurVariant& b : kBlurs) {
    if (!b.alphaScaled) continue;
    const rig::Program p = post::showProgram(b.program);
    const rig::Image out = rig::render(p.name, kSize, kSize, post::inputs({input}));
    for (size_t i = 0; i < source.size(); ++i) {
      ASSERT_NEAR(out.rgba[i], source[i], 1e-6f * (1 + std::fabs(source[i]))) << "program " << b.program;
    }
  }
}

TEST(Downsample, ReadsExactlyItsTwoByTwoBoxAndSkipsAnOddLastRowAndColumn) {
  constexpr int kSourceWidth = 9, kSourceHeight = 7;  // odd both ways: 4 x 3 below it
  auto value = [](int x, int y) {
    // The unread last column and row are huge, so any read of them would show.
    if (x == kSourceWidth - 1 || y == kSourceHeight - 1) return post::Rgba{1e6f, 1e6f, 1e6f, 1e6f};
    return post::Rgba{static_cast<float>(x + 16 * y), static_cast<float>(-x), 0.5f * y, 400.0f + x};
  };
  const GLuint input = post::texture(kSourceWidth, kSourceHeight, value);
  const rig::Program p = post::showProgram(12);
  const rig::Image out = rig::render(p.name, kSourceWidth / 2, kSourceHeight / 2, post::inputs({input}));
  for (int j = 0; j < out.height; ++j) {
    for (int i = 0; i < out.width; ++i) {
      for (int ch = 0; ch < 4; ++ch) {
        const float expected = 0.25f * (value(2 * i, 2 * j)[ch] + value(2 * i + 1, 2 * j)[ch] +
                                        value(2 * i, 2 * j + 1)[ch] + value(2 * i + 1, 2 * j + 1)[ch]);
        EXPECT_FLOAT_EQ(out.at(i, j)[ch], expected) << i << "," << j << " channel " << ch;
      }
    }
  }
}

// The bloom pyramid for a 1280 x 720 screen, as the downsample passes build it: each level's
// size, and each downsample's 2x2 boxes staying inside its source.
TEST(Downsample, BloomLevelsOfA1280By720Screen) {
  constexpr int kDownsamplePasses[] = {12, 17, 22, 27, 32, 37};
  constexpr show::TargetSize kLevels[] = {{640, 360}, {320, 180}, {160, 90}, {80, 45}, {40, 22}, {20, 11}};
  show::TargetSize source = show::renderTargetSize(2, 1280, 720);
  for (int level = 0; level < 6; ++level) {
    const show::PassDesc& pass = show::PassTable[kDownsamplePasses[level]];
    EXPECT_EQ(pass.programIndex, 12);
    const show::TargetSize size = show::slotSize(pass.targetSlot, 1280, 720);
    EXPECT_EQ(size.width, kLevels[level].width) << "level " << level + 1;
    EXPECT_EQ(size.height, kLevels[level].height) << "level " << level + 1;
    EXPECT_LE(2 * size.width, source.width);
    EXPECT_LE(2 * size.height, source.height);
    source = size;
  }
}

}  // namespace
