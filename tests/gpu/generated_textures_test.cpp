// The two generated textures, rendered by the show's own programs 0 and 1 on llvmpipe: the
// noise texture's range and seamless tiling, and the lens dirt's background and veil.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "player/frame_renderer.h"
#include "player/gpu_resources.h"
#include "show/render_targets.h"
#include "tests/support/gl_rig.h"
#include "tests/support/noise_reference.h"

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

// The warm-up frame draws the generated textures in bands of rows, so that no single draw holds
// the GPU (or Escape) for seconds; every texel is still the one a single draw over the whole
// target computes, to the bit.
TEST(GeneratorPrograms, BandsGiveTheTexturesOfOneDraw) {
  rig::ensureContext();
  player::GpuState gpu;
  gpu.screenWidth = 320;  // the lens dirt in 4 bands of 51 rows, the noise in 64 of 16
  gpu.screenHeight = 180;
  player::buildProgram(gpu, 0);
  player::buildProgram(gpu, 1);
  player::createRenderTargets(gpu);
  // The scene passes of the warm-up have no program here (their uniform sets fail with a GL
  // error) and write only their own targets.
  ASSERT_TRUE(player::renderFrame(gpu, 0.0f, 0.0f, player::FrameMode::kWarmUp));
  rig::lastGlError();
  for (int generator : {0, 1}) {  // program, render target and texture share the index
    SCOPED_TRACE("program " + std::to_string(generator));
    const show::TargetSize size = show::renderTargetSize(generator, gpu.screenWidth, gpu.screenHeight);
    ASSERT_GT(size.height, std::max(1, player::kBandPixels / size.width)) << "drawn in one band";
    std::vector<float> banded(static_cast<size_t>(size.width) * size.height * 4);
    glBindTexture(GL_TEXTURE_2D, gpu.textures[generator]);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, banded.data());
    const rig::Image whole = rig::render(gpu.programs[generator], size.width, size.height);
    ASSERT_EQ(whole.rgba.size(), banded.size());
    EXPECT_EQ(std::memcmp(whole.rgba.data(), banded.data(), banded.size() * sizeof(float)), 0);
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

TEST(NoiseTexture, TexelsMatchTheFractalSumsComputedOnTheCpu) {
  // R is the 15-octave sum of period 8, G the 3-octave sum of period 4 read at uv shifted by the
  // 15-octave sum of period 2. The CPU hashes agree with llvmpipe's bit for bit, so only the
  // blends round differently.
  rig::Program program = buildShowProgram(1);
  ASSERT_TRUE(program.linked);
  const rig::Image image = renderNoise(program.name, kNoiseSize, kNoiseSize);
  const std::array<int, 2> texels[] = {{0, 0},     {1023, 1023}, {1023, 0}, {517, 33},
                                       {128, 900}, {700, 511},   {64, 64}};
  for (const auto& [x, y] : texels) {
    const noiseref::Vec2 uv{(static_cast<float>(x) + 0.5f) / kNoiseSize,
                            (static_cast<float>(y) + 0.5f) / kNoiseSize};
    const float red = noiseref::perlin(uv, 8.0f, 15, 2.0f, 0.5f);
    const float warp = noiseref::perlin(uv, 2.0f, 15, 2.0f, 0.5f);
    const float green = noiseref::perlin({uv[0] + warp, uv[1] + warp}, 4.0f, 3, 2.0f, 0.5f);
    EXPECT_NEAR(image.at(x, y)[0], red, 1e-5f) << x << " " << y;
    EXPECT_NEAR(image.at(x, y)[1], green, 1e-5f) << x << " " << y;
  }
}

// The lens dirt of one pixel of a width x height screen, computed on the CPU in float.
std::array<float, 4> lensDirtAt(int x, int y, int width, int height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const noiseref::Vec2 b{(2.0f * (static_cast<float>(x) + 0.5f) - w) / h,
                         (2.0f * (static_cast<float>(y) + 0.5f) - h) / h};
  auto scaled = [&b](float k) { return noiseref::Vec2{b[0] * k, b[1] * k}; };
  auto shifted = [](noiseref::Vec2 p, float d) { return noiseref::Vec2{p[0] + d, p[1] + d}; };
  const float veil =
      0.7f * noiseref::perlin(shifted(scaled(16.0f), noiseref::snoise(scaled(8.0f))), 8, 2.0f, 0.5f) +
      0.35f * noiseref::perlin(shifted(scaled(16.0f), noiseref::snoise(scaled(16.0f))), 8, 2.0f, 0.5f);
  float sum[3] = {0.0f, 0.0f, 0.0f};
  for (int i = 0; i < 1000; ++i) {
    const float fi = static_cast<float>(i);
    const float r = 0.05f + 0.1f * std::pow(hashref::h1(fi * 2.2f - 1000.0f) + 0.2f, 3.0f);
    const hashref::Vec4 centre = hashref::h4(fi * 0.8f + 2000.0f);
    float qx = b[0] - (4.0f * centre[0] - 2.0f), qy = b[1] - (4.0f * centre[1] - 2.0f);
    float d;
    if (hashref::h1(fi * 0.22f + 1500.0f) > 0.8f) {
      // Turned by pR, then the hexagon: two opposed triangles of side r sqrt(2) on the swapped axes.
      const float angle = hashref::h1(fi);
      const float tx = std::cos(angle) * qx + std::sin(angle) * qy;
      const float ty = std::cos(angle) * qy - std::sin(angle) * qx;
      const float s = r * std::sqrt(2.0f);
      const float edgeX = 0.25f / std::hypot(0.25f, 0.144f), edgeY = -0.144f / std::hypot(0.25f, 0.144f);
      auto triangle = [&](float px, float py) {
        return std::max((std::fabs(px) - 0.25f * s) * edgeX + (py + 0.144f * s) * edgeY, py - 0.289f * s);
      };
      d = -std::max(triangle(ty, tx), triangle(-ty, -tx));
    } else {
      d = r - std::hypot(qx, qy);
    }
    if (hashref::h1(fi * 0.12f + 40.0f) > 0.75f) d = 2.0f * (0.1f * r - std::fabs(d));
    const hashref::Vec4 cl = hashref::h4(fi);
    const float coverage =
        std::clamp(d * (30.0f + 30.0f * hashref::h1(fi * 3.1415926535897f - 2000.0f)), 0.0f, 1.0f);
    const float hue = hashref::fract(std::pow(0.8f * cl[0], 3.0f) + 0.1f);
    const float saturation = 0.6f * cl[1] * cl[2], value = std::pow(cl[3], 3.0f) / (0.5f + 80.0f * r);
    const float phase[3] = {1.0f, 2.0f / 3.0f, 1.0f / 3.0f};
    for (int c = 0; c < 3; ++c) {
      const float k = std::clamp(std::fabs(hashref::fract(phase[c] + hue) * 6.0f - 3.0f) - 1.0f, 0.0f, 1.0f);
      sum[c] += coverage * value * noiseref::mix(1.0f, k, saturation);
    }
  }
  const float v8 = std::pow(veil, 8.0f);
  return {sum[0] + v8 + 0.02f * (0.5f - 0.5f * sum[0]), sum[1] + v8 + 0.01f * (0.5f - 0.5f * sum[1]),
          sum[2] + v8 + 0.05f * (0.5f - 0.5f * sum[1]) + 0.01f * (0.5f - 0.5f * sum[0]), 1.0f + v8};
}

TEST(LensDirt, PixelsMatchTheShapesComputedOnTheCpu) {
  // Every pixel of a small 16:9 target against the CPU copy: the shapes' places, sizes, kinds,
  // edges and colours and the veil all follow from the hash inputs and constants, so any
  // changed digit shows up as a wrong pixel.
  rig::Program program = buildShowProgram(0);
  ASSERT_TRUE(program.linked);
  constexpr int kWidth = 64, kHeight = 36;
  const rig::Image image = rig::render(program.name, kWidth, kHeight);
  int reported = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::array<float, 4> expected = lensDirtAt(x, y, kWidth, kHeight);
      for (size_t c = 0; c < 4; ++c) {
        if (std::fabs(image.at(x, y)[c] - expected[c]) > 1e-5f && reported++ < 8) {
          ADD_FAILURE() << "pixel " << x << " " << y << " channel " << c << ": GPU " << image.at(x, y)[c]
                        << ", CPU " << expected[c];
        }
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
