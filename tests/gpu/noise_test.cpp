// The hash and noise fragment on llvmpipe: hash values against a CPU copy, value noise at
// lattice points and across periods, the wrap helper, Worley ties and fractal sums.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/hash_reference.h"
#include "tests/support/noise_reference.h"
#include "tests/support/shader_probe.h"

namespace {

const std::vector<int> kNoise = {show::kFragmentCommon, show::kFragmentNoise};

TEST(Hash, ZeroAndKnownValues) {
  const auto v = probe::evaluate(kNoise, "",
                                 "index == 0 ? vec4(h1(0.0), h1(vec2(0)), h1(vec3(0)), h1(vec4(0)))"
                                 ": index == 1 ? h4(1.0) : h4(vec2(1, 2))",
                                 3);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(v[0][static_cast<size_t>(c)], 0.0f) << c;
  const float one[4] = {0.167f, 0.201f, 0.911f, 0.617f};
  const float oneTwo[4] = {0.233f, 0.332f, 0.739f, 0.370f};
  for (size_t c = 0; c < 4; ++c) {
    EXPECT_NEAR(v[1][c], one[c], 0.001f) << c;
    EXPECT_NEAR(v[2][c], oneTwo[c], 0.001f) << c;
  }
}

TEST(Hash, WidenedFormsTakeComponentsOfTheCore) {
  // float -> pppp, vec2 -> xyxy, vec3 -> xyzx; h3/h2/h1 are prefixes of h4.
  const auto v = probe::evaluate(
      kNoise, "vec4 diff(vec4 a, vec4 b) { return abs(a - b); }",
      "index == 0 ? diff(h4(2.5), h4(vec4(2.5)))"
      ": index == 1 ? diff(h4(vec2(3.5, 7.25)), h4(vec4(3.5, 7.25, 3.5, 7.25)))"
      ": index == 2 ? diff(h4(vec3(1.5, 2.5, 3.5)), h4(vec4(1.5, 2.5, 3.5, 1.5)))"
      ": index == 3 ? vec4(diff(vec4(h3(vec3(4.5, 5, 6)), h2(vec3(4.5, 5, 6)).y), h4(vec3(4.5, 5, 6)).xyzy))"
      ": vec4(abs(h1(vec2(9.5, 1)) - h4(vec2(9.5, 1)).x), abs(h1(vec4(1, 2, 3, 4)) - h4(vec4(1, 2, 3, 4)).x),"
      "       abs(h2(0.3).y - h4(0.3).y), abs(h3(vec2(0.3, 0.4)).z - h4(vec2(0.3, 0.4)).z))",
      5);
  for (const auto& row : v) {
    for (float d : row) EXPECT_EQ(d, 0.0f);
  }
}

TEST(Hash, GpuAgreesWithCpuReference) {
  // Scattered inputs of the kinds the show uses: loop indices, offset indices, cell
  // coordinates, fractions. They are exact in float on both sides, so that only the hash's
  // own arithmetic is compared (the GPU may fuse a multiply and an add into one rounding).
  constexpr int kCount = 256;
  const auto v = probe::evaluate(kNoise, "",
                                 "h4(vec4(float(index) * 0.25 + 2000.0, float(index) * 3.0 - 1000.0, "
                                 "float(index - 128), float(index) * 0.0078125 + 0.5))",
                                 kCount);
  int farOff = 0;
  for (int i = 0; i < kCount; ++i) {
    const float fi = static_cast<float>(i);
    const hashref::Vec4 expected = hashref::h4(
        {fi * 0.25f + 2000.0f, fi * 3.0f - 1000.0f, static_cast<float>(i - 128), fi * 0.0078125f + 0.5f});
    for (size_t c = 0; c < 4; ++c) {
      const float d = hashref::circularDistance(v[static_cast<size_t>(i)][c], expected[c]);
      // The last fract() amplifies a one-ulp difference in the summation order of dot() by
      // up to about 1e-3; anything larger is a different hash.
      if (d > 2e-3f) {
        ++farOff;
        ADD_FAILURE() << "index " << i << " component " << c << ": GPU " << v[static_cast<size_t>(i)][c]
                      << ", CPU " << expected[c];
      }
    }
  }
  EXPECT_EQ(farOff, 0);
}

TEST(ValueNoise, LatticePointsReturnTheCornerHash) {
  // Periodic: corner f wrapped into [0, s) plus 11. Plain: h1(f).
  const auto v =
      probe::evaluate(kNoise, "",
                      "vec4(abs(snoise(vec2(3, 5) / 8.0, 8.0) - h1(vec2(3, 5) + 11.)),"
                      "     abs(snoise(vec2(-1, 9) / 8.0, vec2(8)) - h1(vec2(7, 1) + 11.)),"
                      "     abs(snoise(vec2(4, -2)) - h1(vec2(4, -2))),"
                      "     abs(snoise(vec3(1, 2, 3)) - h1(vec3(1, 2, 3))) + abs(snoise(6.0) - h1(6.0))"
                      "     + abs(snoise(vec3(1, 2, 3) / 4.0, 4.0) - h1(vec3(1, 2, 3) + 11.)) + "
                      "abs(snoise(0.75, 4.0) - h1(14.0)))",
                      1);
  for (float d : v[0]) EXPECT_EQ(d, 0.0f);
}

TEST(ValueNoise, WholeNumberPeriodsRepeatWithPeriodOne) {
  // Dyadic coordinates keep v and v + 1 exact in float, so both select the same corners and
  // weights; the results agree up to rounding in the blend.
  const auto v = probe::evaluate(
      kNoise, "vec2 at(int i) { return vec2(float(i) * 0.140625, float(i) * 0.296875 + 0.0625); }",
      "vec4(abs(snoise(at(index), 8.0) - snoise(at(index) + vec2(1, 0), 8.0)),"
      "     abs(snoise(at(index), vec2(3, 5)) - snoise(at(index) + vec2(1, 1), vec2(3, 5))),"
      "     abs(snoise(vec3(at(index), 0.3125), 4.0) - snoise(vec3(at(index), 1.3125), 4.0)),"
      "     abs(perlin(at(index), 8.0, 15, 2.0, 0.5) - perlin(at(index) + vec2(0, 1), 8.0, 15, 2.0, 0.5)))",
      16);
  for (const auto& row : v) {
    for (float d : row) EXPECT_LT(d, 1e-5f);
  }
}

TEST(ValueNoise, FractalSumsStayInTheUnitInterval) {
  // The sums are normalised by their weights, so they stay within [0, 1] like one octave.
  const auto v = probe::evaluate(
      kNoise, "vec2 at(int i) { return vec2(float(i) * 0.731 - 11.3, float(i) * 1.917 + 5.1); }",
      "vec4(perlin(at(index), 8, 2.0, 0.5), perlin(at(index) / 64.0, 8.0, 15, 2.0, 0.5),"
      "     perlin(vec3(at(index), 0.4), 3, 2.0, 0.5), perlin(at(index).x, 3.0, 4, 2.0, 0.5))",
      64);
  float low = 1.0f, high = 0.0f;
  for (const auto& row : v) {
    for (float x : row) {
      EXPECT_GE(x, 0.0f);
      EXPECT_LE(x, 1.0f);
      low = std::fmin(low, x);
      high = std::fmax(high, x);
    }
  }
  EXPECT_GT(high - low, 0.2f) << "the noise should vary over these points";
}

TEST(ValueNoise, OneOctaveFractalSumIsTheNoiseItself) {
  const auto v =
      probe::evaluate(kNoise, "",
                      "vec4(abs(perlin(vec2(1.3, 2.7), 1, 2.0, 0.5) - snoise(vec2(1.3, 2.7))),"
                      "     abs(perlin(vec2(0.3, 0.7), 4.0, 1, 2.0, 0.5) - snoise(vec2(0.3, 0.7), 4.0)),"
                      "     abs(billows(vec2(1.3, 2.7), 1, 2.0, 0.5) - worley(vec2(1.3, 2.7)).x),"
                      "     abs(billows(vec3(0.3, 0.7, 0.1), 2.0, 1, 2.0, 0.5)"
                      "         - worley(vec3(0.3, 0.7, 0.1), 2.0).x))",
                      1);
  for (float d : v[0]) EXPECT_LT(d, 1e-6f);
}

TEST(Wrap, FoldsOneCellOutsideTheRange) {
  const auto v = probe::evaluate(
      kNoise, "", "vec4(_wrap(vec2(-1, 8), vec2(8)), _wrap(vec3(0, 3, -1), vec3(8, 8, 4)).xz)", 1);
  EXPECT_EQ(v[0][0], 7.0f);
  EXPECT_EQ(v[0][1], 0.0f);
  EXPECT_EQ(v[0][2], 0.0f);
  EXPECT_EQ(v[0][3], 3.0f);
}

TEST(Worley, PeriodicFormWrapsOnlyAtTheEdges) {
  // Away from the edges of the period the wrap changes nothing, so the periodic noise equals
  // the plain noise of the scaled point; at the edges it folds, so it repeats with period 1.
  const std::string declarations =
      "vec2 inner(int i) { return (vec2(1.0) + vec2(float(i) * 0.613, float(i) * 0.377) * 0.05) / 8.0; }\n"
      "vec3 edge(int i) { return vec3(float(i) * 0.0371, float(i) * 0.0517 + 0.5, 0.99); }\n";
  const auto v =
      probe::evaluate(kNoise, declarations,
                      "vec4(length(worley(inner(index) * 4.0, 8.0) - worley(inner(index) * 32.0)),"
                      "     length(worley(edge(index), 4.0) - worley(edge(index) + vec3(1, 0, 0), 4.0)),"
                      "     length(worley(edge(index).xy, 4.0) - worley(edge(index).xy + vec2(0, 1), 4.0)),"
                      "     worley(edge(index).xy * 5.0).x)",
                      24);
  for (const auto& row : v) {
    EXPECT_LT(row[0], 1e-5f);
    EXPECT_LT(row[1], 1e-4f);
    EXPECT_LT(row[2], 1e-4f);
    EXPECT_GE(row[3], 0.0f);
    EXPECT_LT(row[3], 2.0f) << "the own cell's feature point is always within sqrt(2)";
  }
}

// Scattered points over several cells, negative coordinates and the edges of a period included;
// the same formula in GLSL (`at`) and here.
constexpr int kPointCount = 48;
const char* const kPointsGlsl =
    "vec3 at(int i) { return vec3(float(i) * 0.3125 - 7.0, float(i % 7) * 0.5625 - 1.75, float(i % 5) * "
    "0.25); "
    "}\n";
noiseref::Vec3 pointAt(int i) {
  return {static_cast<float>(i) * 0.3125f - 7.0f, static_cast<float>(i % 7) * 0.5625f - 1.75f,
          static_cast<float>(i % 5) * 0.25f};
}

TEST(Worley, DistancesAndCellsMatchTheCpuCopy) {
  // The plain 2-D noise, and the periodic 3-D noise with a different period on each axis (the
  // points are first brought into one period, where the wrap folds the outer neighbours).
  const auto plain = probe::evaluate(kNoise, kPointsGlsl, "vec4(worley(at(index).xy), 0.0)", kPointCount);
  const auto tiled =
      probe::evaluate(kNoise, kPointsGlsl, "worley(fract(at(index) / 3.0), vec3(3, 4, 5))", kPointCount);
  for (int i = 0; i < kPointCount; ++i) {
    const noiseref::Vec3 p = pointAt(i);
    const noiseref::Vec3 expectedPlain = noiseref::worley(noiseref::Vec2{p[0], p[1]});
    noiseref::Vec3 folded;
    for (size_t c = 0; c < 3; ++c) folded[c] = hashref::fract(p[c] / 3.0f);
    const noiseref::Vec4 expectedTiled = noiseref::worley(folded, {3.0f, 4.0f, 5.0f});
    const auto& gotPlain = plain[static_cast<size_t>(i)];
    const auto& gotTiled = tiled[static_cast<size_t>(i)];
    EXPECT_NEAR(gotPlain[0], expectedPlain[0], 1e-5f) << i;
    EXPECT_EQ(gotPlain[1], expectedPlain[1]) << i;
    EXPECT_EQ(gotPlain[2], expectedPlain[2]) << i;
    EXPECT_NEAR(gotTiled[0], expectedTiled[0], 1e-5f) << i;
    for (size_t c = 1; c < 4; ++c) EXPECT_EQ(gotTiled[c], expectedTiled[c]) << i << " " << c;
  }
}

TEST(ValueNoise, LineAndSpaceFormsMatchTheCpuCopy) {
  // Between lattice points: the blend order (x, then y, then z) and the smoothed weights. The
  // plain form on a line is the grading's glitch noise.
  const auto v =
      probe::evaluate(kNoise, kPointsGlsl,
                      "vec4(snoise(at(index).x), snoise(at(index).y / 3.0, 5.0), snoise(at(index)),"
                      "     snoise(fract(at(index) / 3.0), vec3(3, 4, 5)))",
                      kPointCount);
  for (int i = 0; i < kPointCount; ++i) {
    const noiseref::Vec3 p = pointAt(i);
    noiseref::Vec3 folded;
    for (size_t c = 0; c < 3; ++c) folded[c] = hashref::fract(p[c] / 3.0f);
    const float expected[4] = {noiseref::snoise(p[0]), noiseref::snoise(p[1] / 3.0f, 5.0f),
                               noiseref::snoise(p), noiseref::snoise(folded, {3.0f, 4.0f, 5.0f})};
    for (size_t c = 0; c < 4; ++c)
      EXPECT_NEAR(v[static_cast<size_t>(i)][c], expected[c], 1e-5f) << i << " " << c;
  }
}

TEST(Voronoi, BorderDistanceCellAndFeatureVectorMatchTheCpuCopy) {
  // The result holds the border distance, the nearest cell and the x of the vector to its
  // feature point; the vector's y has no room left in a vec4.
  const auto v = probe::evaluate(kNoise, kPointsGlsl, "voronoiFast(at(index).xy)", kPointCount);
  for (int i = 0; i < kPointCount; ++i) {
    const noiseref::Vec3 p = pointAt(i);
    const noiseref::Vec4 expected = noiseref::voronoiFast({p[0], p[1]});
    const auto& got = v[static_cast<size_t>(i)];
    EXPECT_NEAR(got[0], expected[0], 1e-5f) << i;
    EXPECT_EQ(got[1], expected[1]) << i;
    EXPECT_EQ(got[2], expected[2]) << i;
    EXPECT_NEAR(got[3], expected[3], 1e-6f) << i;
  }
}

TEST(Voronoi, BorderDistanceIsSmallNearABorderAndPositiveInside) {
  // Walking along a line, the border distance stays within a cell's size and falls to about
  // zero where the nearest cell changes.
  constexpr int kCount = 64;
  const auto v = probe::evaluate(kNoise, "", "voronoiFast(vec2(float(index) * 0.0625, 0.37))", kCount);
  for (int i = 1; i < kCount; ++i) {
    const auto& row = v[static_cast<size_t>(i)];
    EXPECT_GE(row[0], -1e-4f);
    EXPECT_LT(row[0], 1.5f);
    const auto& previous = v[static_cast<size_t>(i - 1)];
    if (row[1] != previous[1] || row[2] != previous[2]) {
      EXPECT_LT(std::fmin(row[0], previous[0]), 0.0625f) << "a cell change lies near a border, at " << i;
    }
  }
}

}  // namespace
