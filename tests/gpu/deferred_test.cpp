// The deferred pass mains: the G-buffer layout and its packed normal through real RGBA32F
// targets, the reflection pass's reduced region, skipping and normal decoding, the composite's
// corner sampling and fog weight, and the copy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "show/string_table.h"
#include "tests/gpu/post_pass_helpers.h"
#include "tests/gpu/test_scene.h"
#include "tests/support/gl_rig.h"

namespace {

using testscene::Vec3;
using Texels = std::vector<float>;

constexpr int kGBufferMain = 11, kReflectionMain = 12, kCompositeMain = 20;

std::array<float, 4> texel(const Texels& t, int width, int x, int y) {
  const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
  return {t[i], t[i + 1], t[i + 2], t[i + 3]};
}

GLuint build(const std::vector<std::string>& fragments) { return rig::checkedProgram(fragments).name; }

// A screen-sized target as the show creates it: RGBA32F, linear, GL_CLAMP.
GLuint target(int width, int height) { return rig::makeTexture(width, height, {}, GL_LINEAR, GL_CLAMP); }

// Footprint per unit distance of a 16-row target with the test camera (tan 0.5).
constexpr float kPixelRadius16 = 0.5f / 16 * 2;

GLuint zeroNoise() {
  static GLuint t = rig::makeTexture(1, 1, {0, 0, 0, 0});
  return t;
}

// The show's own composites (program 8 with the city's constants and linear fog, 23 with the
// water's and quartic fog) over a flat reflection: each pixel gains the reflection times one
// minus the fog weight at its distance, and nothing at FAR (400), where the fog is complete.
TEST(DeferredShowPrograms, CompositesWeighTheReflectionByTheScenesFog) {
  constexpr int kSize = 16;
  const post::Rgba reflection = {2, 4, 8, 3};
  struct Case {
    int program;
    float distance;
    float weight;  // 1 - FogRemap(distance / 400)
  } cases[] = {
      {8, 200, 0.5f}, {8, 400, 0}, {8, 0, 1}, {23, 200, 0.9375f}, {23, 300, 0.68359375f}, {23, 400, 0},
  };
  const GLuint reflectionTexture = post::flat(kSize, kSize, reflection);
  for (const Case& c : cases) {
    const rig::Program program = rig::showProgram(c.program);
    const post::Rgba colour = {0.25f, 0.5f, 1, c.distance};
    const GLuint colourTexture = post::flat(kSize, kSize, colour);
    const rig::Image out =
        rig::render(program.name, kSize, kSize, post::inputs({colourTexture, reflectionTexture}));
    // Away from the left column and bottom row, which the enlarged reflection takes partly from
    // the border.
    for (int y = 4; y < kSize; y += 5) {
      for (int x = 4; x < kSize; x += 5) {
        const auto px = out.at(x, y);
        for (int k = 0; k < 3; ++k) {
          EXPECT_NEAR(px[size_t(k)], colour[size_t(k)] + reflection[size_t(k)] * c.weight, 1e-5f)
              << "program " << c.program << " at distance " << c.distance << ", pixel " << x << "," << y;
        }
        EXPECT_EQ(px[3], c.distance) << "the distance is kept";
      }
    }
    glDeleteTextures(1, &colourTexture);
  }
  glDeleteTextures(1, &reflectionTexture);
}

struct GBuffer {
  int width, height;
  std::array<GLuint, 3> textures;
};

// Runs the G-buffer main on the test scene; the scene's normal is forced to `normal` when it
// is non-zero.
GBuffer renderGBuffer(const testscene::Camera& camera, Vec3 normal, int width = 16, int height = 16) {
  static GLuint program =
      build(testscene::sceneProgram(testscene::constants(), show::StringTable[kGBufferMain]));
  GBuffer g{width, height, {target(width, height), target(width, height), target(width, height)}};
  testscene::drawInto(program, width, height, {g.textures[0], g.textures[1], g.textures[2]},
                      {zeroNoise(), zeroNoise(), zeroNoise(), zeroNoise()}, [&](GLuint p) {
                        camera.set(p);
                        glUniform3fv(glGetUniformLocation(p, "uTestNormal"), 1, normal.data());
                      });
  return g;
}

// From (0, 2, 0) looking down at the ground towards -z: every pixel sees the ground.
testscene::Camera lookingDown() {
  testscene::Camera c;
  c.position = {0, 2, 0};
  c.right = {-1, 0, 0};
  c.up = {0, 0.6f, -0.8f};
  c.forward = {0, -0.8f, -0.6f};
  return c;
}

// The packed normal word of each hit, and the layout of all three attachments, read back
// exactly as stored. (0, 0.99, -0.14107) packs to a NaN pattern that must survive.
TEST(GBufferMain, LayoutAndPackedNormals) {
  struct Row {
    Vec3 normal;
    int32_t word;
  };
  for (const Row& r :
       {Row{{0, 1, 0}, 1073725439}, Row{{0, 0, -1}, 1610596351}, Row{{0, 0.99f, -0.14107f}, 2142093311}}) {
    const GBuffer g = renderGBuffer(lookingDown(), r.normal);
    const Texels colour = testscene::readTexture(g.textures[0], g.width, g.height);
    const Texels position = testscene::readTexture(g.textures[1], g.width, g.height);
    const Texels tint = testscene::readTexture(g.textures[2], g.width, g.height);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{7, 8}, std::pair{15, 15}}) {
      const auto c = texel(colour, g.width, x, y), p = texel(position, g.width, x, y);
      EXPECT_EQ(testscene::bitsOf(p[3]), r.word) << "pixel " << x << "," << y;
      // On the ground, within the footprint: the field (here the height) below 2 t pixelRadius.
      EXPECT_GE(p[1], 0.0f);
      EXPECT_LT(p[1], 2 * c[3] * kPixelRadius16);
      // The hit lies on the pixel's camera ray at the stored distance.
      const Vec3 d = lookingDown().direction((x + 0.5f) / g.width, (y + 0.5f) / g.height);
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(p[size_t(k)], lookingDown().position[size_t(k)] + d[size_t(k)] * c[3], 1e-4);
      EXPECT_EQ(texel(tint, g.width, x, y), (std::array<float, 4>{1, 1, 1, 0.5f}))
          << "white tint, ground blur";
    }
    glDeleteTextures(3, g.textures.data());
  }
}

TEST(GBufferMain, SkyAndMetalPixels) {
  // Looking +z at the sphere: the centre hits the metal sphere, the top row sees only sky.
  testscene::Camera camera;
  const GBuffer g = renderGBuffer(camera, {0, 0, 0});
  const Texels colour = testscene::readTexture(g.textures[0], g.width, g.height);
  const Texels position = testscene::readTexture(g.textures[1], g.width, g.height);
  const Texels tint = testscene::readTexture(g.textures[2], g.width, g.height);

  const auto sky = texel(position, g.width, 8, 15);
  EXPECT_EQ(testscene::bitsOf(sky[3]), 536854527) << "zero normal: both fields 16383, no sign bit";
  EXPECT_EQ(sky[0], 0.0f);
  EXPECT_EQ(sky[1], 0.0f);
  EXPECT_EQ(sky[2], 0.0f);
  EXPECT_EQ(texel(tint, g.width, 8, 15), (std::array<float, 4>{0, 0, 0, 0}));
  const auto skyColour = texel(colour, g.width, 8, 15);
  const Vec3 fog = testscene::fogColorCpu(camera.direction(8.5f / 16, 15.5f / 16));
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(skyColour[size_t(k)], fog[size_t(k)], 1e-6);
  EXPECT_EQ(skyColour[3], 400.0f);

  // Metal: the tint is the albedo scaled by the reflectivity; w the blur.
  const auto metal = texel(tint, g.width, 8, 8);
  EXPECT_EQ(metal, (std::array<float, 4>{0.25f, 0.125f, 0.0625f, 0.25f}));
  const float t = texel(colour, g.width, 8, 8)[3];
  EXPECT_GT(t, 9.0f / (1 + 2 * kPixelRadius16));
  EXPECT_LT(t, 9.0f);
  glDeleteTextures(3, g.textures.data());
}

GLuint reflectionProgram(bool reflections = true) {
  return build(
      testscene::sceneProgram(testscene::constants(true, reflections), show::StringTable[kReflectionMain]));
}

Texels renderReflection(GLuint program, const testscene::Camera& camera, GLuint positions, GLuint tints,
                        int width, int height) {
  GLuint out = target(width, height);
  testscene::drawInto(program, width, height, {out}, {zeroNoise(), positions, tints, zeroNoise()},
                      [&](GLuint p) { camera.set(p); });
  Texels texels = testscene::readTexture(out, width, height);
  glDeleteTextures(1, &out);
  return texels;
}

// The reflected ray of block (fx, fy): the camera ray through the block's centre, mirrored.
Vec3 reflectedRay(const testscene::Camera& camera, int fx, int fy, int width, int height, Vec3 normal) {
  const Vec3 d = camera.direction((fx + 0.5f) * 2 / width, (fy + 0.5f) * 2 / height);
  return testscene::reflected(d, testscene::normalized(normal));
}

// G-buffer pass, then the reflection pass reading its textures: the stored words decode to the
// normals, so each reflected ray (up into the sky, whose colour encodes its direction) comes
// out right, including the NaN-pattern word.
TEST(ReflectionMain, DecodesTheStoredNormals) {
  GLuint program = reflectionProgram();
  for (Vec3 normal : {Vec3{0, 1, 0}, Vec3{0, 0.99f, -0.14107f}}) {
    const GBuffer g = renderGBuffer(lookingDown(), normal);
    const Texels out =
        renderReflection(program, lookingDown(), g.textures[1], g.textures[2], g.width, g.height);
    for (int fy = 0; fy < g.height; ++fy) {
      for (int fx = 0; fx < g.width; ++fx) {
        const auto px = texel(out, g.width, fx, fy);
        if (fx >= g.width / 2 || fy >= g.height / 2) {
          EXPECT_EQ(px, (std::array<float, 4>{0, 0, 0, 0})) << fx << "," << fy;
          continue;
        }
        const Vec3 sky =
            testscene::fogColorCpu(reflectedRay(lookingDown(), fx, fy, g.width, g.height, normal));
        for (int k = 0; k < 3; ++k)
          EXPECT_NEAR(px[size_t(k)], sky[size_t(k)], 2e-3) << fx << "," << fy << " n.y " << normal[1];
        EXPECT_EQ(px[3], 0.5f) << "the blur replaces the distance";
      }
    }
    glDeleteTextures(3, g.textures.data());
  }
}

// A synthetic 9 x 7 G-buffer: with REFL_FACTOR 2 the region is x < 4.5, y < 3.5 (pixels 0..4 by
// 0..3), and each block reads the tint of its lower-left pixel only.
TEST(ReflectionMain, ReducedRegionAndSkippedBlocks) {
  const int width = 9, height = 7;
  std::vector<float> positions, tints;
  for (int i = 0; i < width * height; ++i) {
    positions.insert(positions.end(),
                     {0, 0.01f, -3, testscene::floatOfBits(1073725439)});  // normal (0, 1, 0)
    tints.insert(tints.end(), {1, 1, 1, 0.5f});
  }
  auto setTint = [&](int x, int y, std::array<float, 4> v) {
    std::copy(v.begin(), v.end(), tints.begin() + (y * width + x) * 4);
  };
  setTint(2, 2, {0, 0, 0, 0});              // block (1, 1): skipped although its other pixels reflect
  setTint(4, 0, {0, 0, 0, 0.75f});          // block (2, 0): no tint but a blur: traced, black
  setTint(6, 4, {0.5f, 0.25f, 1, 0.125f});  // block (3, 2): tinted sky
  setTint(7, 5, {0, 0, 0, 0});              // not its lower-left pixel: no effect
  const testscene::Camera camera = lookingDown();
  // Block (3, 1) reflects from a point just in front of the sphere: its ray starts at the stored
  // position, not at the camera, and so hits the sphere instead of the sky.
  const Vec3 towardsSphere = reflectedRay(camera, 3, 1, width, height, {0, 1, 0});
  const Vec3 nearSphere = {testscene::kSphereCentre[0] - towardsSphere[0] * 1.15f,
                           testscene::kSphereCentre[1] - towardsSphere[1] * 1.15f,
                           testscene::kSphereCentre[2] - towardsSphere[2] * 1.15f};
  ASSERT_GT(nearSphere[1], 0.01f) << "above the ground";
  std::copy(nearSphere.begin(), nearSphere.end(), positions.begin() + (1 * 2 * width + 3 * 2) * 4);
  GLuint positionTexture = rig::makeTexture(width, height, positions);
  GLuint tintTexture = rig::makeTexture(width, height, tints);

  const Texels out =
      renderReflection(reflectionProgram(), camera, positionTexture, tintTexture, width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto px = texel(out, width, x, y);
      const bool computed = x <= 4 && y <= 3;
      if (!computed || (x == 1 && y == 1)) {
        EXPECT_EQ(px, (std::array<float, 4>{0, 0, 0, 0})) << x << "," << y;
        continue;
      }
      const auto t = texel(tints, width, 2 * x, 2 * y);
      if (x == 3 && y == 1) {
        // The sphere, lit by its albedo at most and its emitted colour at least.
        for (int k = 0; k < 3; ++k) {
          const size_t c = size_t(k);
          EXPECT_GE(px[c], testscene::kSphereAdditive[c] - 0.01f) << "channel " << k;
          EXPECT_LE(px[c], testscene::kSphereAlbedo[c] + testscene::kSphereAdditive[c] + 0.01f)
              << "channel " << k;
        }
        EXPECT_EQ(px[3], t[3]);
        continue;
      }
      const Vec3 sky = testscene::fogColorCpu(reflectedRay(camera, x, y, width, height, {0, 1, 0}));
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(px[size_t(k)], sky[size_t(k)] * t[size_t(k)], 1e-3) << x << "," << y;
      EXPECT_EQ(px[3], t[3]) << x << "," << y;
    }
  }
  EXPECT_EQ(texel(out, width, 2, 0), (std::array<float, 4>{0, 0, 0, 0.75f}));

  // Without REFL_FACTOR the pass writes zero everywhere.
  for (float v :
       renderReflection(reflectionProgram(false), camera, positionTexture, tintTexture, width, height))
    EXPECT_EQ(v, 0.0f);
}

// The reflection image is sampled at each pixel's lower-left corner divided by REFL_FACTOR, so
// with factor 2 every odd pixel lands exactly on a texel centre and pixel (0, 0) on the corner,
// where GL_CLAMP blends in a quarter of the border. The weight is one minus the fog weight.
TEST(CompositeMain, CornerSamplingAndFogWeight) {
  const int size = 8;
  std::vector<float> colour, reflection;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      colour.insert(colour.end(), {float(x), float(y), 0.5f, y == size - 1 ? 400.0f : float(y) * 50});
      const float v = float(1 + x + size * y);
      reflection.insert(reflection.end(), {v, 2 * v, 0, 7});
    }
  }
  GLuint colourTexture = rig::makeTexture(size, size, colour);
  GLuint reflectionTexture = rig::makeTexture(size, size, reflection);
  struct Row {
    int remapString;
    int power;
    bool reflections;
  };
  for (const Row& r : {Row{show::kFragmentCityFogRemap, 1, true}, Row{show::kFragmentWaterFogRemap, 4, true},
                       Row{show::kFragmentCityFogRemap, 1, false}}) {
    GLuint program = build({show::StringTable[0], testscene::constants(true, r.reflections),
                            show::StringTable[r.remapString], show::StringTable[kCompositeMain]});
    rig::RenderOptions options;
    options.inputs = {colourTexture, reflectionTexture};
    const rig::Image out = rig::render(program, size, size, options);
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const auto c = texel(colour, size, x, y);
        const auto px = out.at(x, y);
        EXPECT_EQ(px[3], c[3]) << "the distance is kept";
        const float weight = r.reflections ? 1.0f - std::pow(c[3] / 400.0f, float(r.power)) : 0.0f;
        std::array<float, 4> sample{};
        if (x % 2 == 1 && y % 2 == 1) {
          sample = texel(reflection, size, (x - 1) / 2, (y - 1) / 2);
        } else if (x == 0 && y == 0) {
          sample = texel(reflection, size, 0, 0);
          for (float& v : sample) v *= 0.25f;
        } else {
          continue;
        }
        for (int k = 0; k < 3; ++k)
          EXPECT_NEAR(px[size_t(k)], c[size_t(k)] + sample[size_t(k)] * weight, 1e-4) << x << "," << y;
      }
    }
  }
}

// The copy passes of both scenes move every bit, NaN payloads and denormals included.
TEST(CopyMain, CopiesBitForBit) {
  const int width = 5, height = 3;
  std::vector<float> pixels;
  const int32_t patterns[] = {2142093311, 1, 0x7fc00001, int32_t(0x80000000u), 536854527};
  for (int i = 0; i < width * height * 4; ++i) {
    pixels.push_back(i % 3 == 0 ? testscene::floatOfBits(patterns[(i / 3) % 5]) : float(i) * 0.37f - 2.0f);
  }
  GLuint input = rig::makeTexture(width, height, pixels);
  for (int program : {9, 24}) {
    rig::Program copy = rig::buildProgram(rig::showProgramFragments(program));
    ASSERT_TRUE(copy.linked) << copy.log;
    rig::RenderOptions options;
    options.inputs = {input};
    const rig::Image out = rig::render(copy.name, width, height, options);
    for (size_t i = 0; i < pixels.size(); ++i)
      EXPECT_EQ(testscene::bitsOf(out.rgba[i]), testscene::bitsOf(pixels[i]))
          << "program " << program << " float " << i;
  }
}

}  // namespace
