// Trace and TraceAndShade on the test scene (a unit sphere at (0, 1, 10) on the ground y = 0),
// one ray per 1x1 render, with the ray, limits and pixel footprint given by uniforms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/gpu/test_scene.h"
#include "tests/support/gl_rig.h"

namespace {

using testscene::Vec3;

const char* const kProbeUniforms = R"(
uniform vec3 uProbeOrigin;
uniform vec3 uProbeDirection;
uniform float uProbeNear;
uniform float uProbeFar;
uniform int uProbeSteps;
uniform int uPriorSteps;
layout(location = 1) out vec4 outColor1;
layout(location = 2) out vec4 outColor2;
layout(location = 3) out vec4 outColor3;
)";

// Trace, optionally after another Trace in the same invocation that fails its over-relaxation
// test (straight down onto the sphere's top from (0, 5, 10)).
const std::string kTraceMain = std::string(kProbeUniforms) + R"(
void main() {
  float prior = -1.0;
  Ray failing = Ray(vec3(0.0, 5.0, 10.0), vec3(0.0, -1.0, 0.0));
  if (uPriorSteps > 0) prior = Trace(failing, 0.0, 400.0, uPriorSteps).totalDistance;
  Hit h = Trace(Ray(uProbeOrigin, uProbeDirection), uProbeNear, uProbeFar, uProbeSteps);
  outColor0 = vec4(h.totalDistance, h.normal);
  outColor1 = vec4(h.point, prior);
  outColor2 = h.materialId;
  outColor3 = vec4(0.0);
}
)";

const std::string kShadeMain = std::string(kProbeUniforms) + R"(
void main() {
  LightData d = TraceAndShade(Ray(uProbeOrigin, uProbeDirection), uProbeNear, uProbeFar, uProbeSteps);
  Material m = d.material;
  outColor1 = vec4(d.hit.normal, d.hit.materialId.w);
  outColor2 = vec4(length(m.albedo) + length(m.additive), abs(m.specularity) + abs(m.roughness),
                   abs(m.reflectivity) + abs(m.blur), abs(m.metallicity));
  outColor3 = vec4(d.hit.point, d.hit.totalDistance);
}
)";

struct Probe {
  Vec3 origin;
  Vec3 direction;
  float near = 0.0001f;
  float far = 400.0f;
  int steps = 400;
  float pixelRadius = 0.001f;  // footprint per unit distance; 0 turns the footprint stop off
  int priorSteps = 0;
};

// Attachments 0..3 of a 1x1 render of the probe.
std::vector<std::array<float, 4>> run(GLuint program, const Probe& probe) {
  rig::RenderOptions options;
  options.attachments = 4;
  options.uniforms = [&](GLuint p) {
    // pixelRadius = uFrustum[2].y / uResolution.y * 2 with a resolution of 1000 rows.
    testscene::Camera camera;
    camera.tanHalfFov = probe.pixelRadius * 500.0f;
    camera.set(p);
    glUniform2f(glGetUniformLocation(p, "uResolution"), 1000.0f, 1000.0f);
    glUniform3fv(glGetUniformLocation(p, "uProbeOrigin"), 1, probe.origin.data());
    const Vec3 direction = testscene::normalized(probe.direction);
    glUniform3fv(glGetUniformLocation(p, "uProbeDirection"), 1, direction.data());
    glUniform1f(glGetUniformLocation(p, "uProbeNear"), probe.near);
    glUniform1f(glGetUniformLocation(p, "uProbeFar"), probe.far);
    glUniform1i(glGetUniformLocation(p, "uProbeSteps"), probe.steps);
    glUniform1i(glGetUniformLocation(p, "uPriorSteps"), probe.priorSteps);
  };
  std::vector<std::array<float, 4>> pixels;
  for (const rig::Image& image : rig::renderAll(program, 1, 1, options)) pixels.push_back(image.at(0, 0));
  return pixels;
}

GLuint buildOrDie(const std::vector<std::string>& fragments) { return rig::checkedProgram(fragments).name; }

GLuint traceProgram() {
  static GLuint program = buildOrDie(testscene::sceneProgram(testscene::constants(), kTraceMain));
  return program;
}

// Without a footprint the march is exact arithmetic: from (0, 5, 10) straight down, the first
// over-relaxed step (1.6 x 3) lands inside the sphere at y = 0.2, where the spheres of the two
// points do not overlap; the march steps back to 0.4 of that step (t = 1.92) and continues
// unrelaxed (1.92 + 1.08 = 3, the sphere's top).
TEST(Trace, OverRelaxationFailsBackAndStaysOff) {
  struct Case {
    int steps;
    float t;
    float materialY;  // y of the last evaluated point, whose material the hit carries
  };
  for (const Case& c :
       {Case{1, 4.8f, 5.0f}, Case{2, 1.92f, 0.2f}, Case{3, 3.0f, 3.08f}, Case{4, 3.0f, 2.0f}}) {
    auto px = run(
        traceProgram(),
        {.origin = {0, 5, 10}, .direction = {0, -1, 0}, .near = 0.0f, .steps = c.steps, .pixelRadius = 0.0f});
    EXPECT_NEAR(px[0][0], c.t, 1e-5) << c.steps << " steps";
    EXPECT_NEAR(px[1][1], 5.0f - c.t, 1e-5) << "the point lies at the advanced t";
    EXPECT_NEAR(px[2][1], c.materialY, 1e-5) << c.steps << " steps";
    EXPECT_EQ(px[2][3], 1.0f) << "sphere material";
  }
}

TEST(Trace, NextRayStartsOverRelaxedAgain) {
  // After the failing ray above, one step from (0, 5, 0) down to the ground is 1.6 x 5.
  auto px = run(traceProgram(), {.origin = {0, 5, 0},
                                 .direction = {0, -1, 0},
                                 .near = 0.0f,
                                 .steps = 1,
                                 .pixelRadius = 0.0f,
                                 .priorSteps = 3});
  EXPECT_NEAR(px[1][3], 3.0f, 1e-5) << "the first ray did fail and fall back";
  EXPECT_NEAR(px[0][0], 8.0f, 1e-5);
  EXPECT_EQ(px[2][3], 2.0f) << "ground material";
}

TEST(Trace, StopsWithinThePixelFootprint) {
  const float r = 0.01f;
  // Head-on at the sphere (surface at t = 9): stops where the field lies in (0, 2 t r).
  auto sphere = run(traceProgram(), {.origin = {0, 1, 0}, .direction = {0, 0, 1}, .pixelRadius = r});
  EXPECT_GT(sphere[0][0], 9.0f / (1.0f + 2 * r));
  EXPECT_LE(sphere[0][0], 9.0f);
  EXPECT_NEAR(sphere[1][2], sphere[0][0], 1e-5);
  EXPECT_NEAR(sphere[1][1], 1.0f, 1e-6);
  EXPECT_EQ(sphere[2][3], 1.0f);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(sphere[0][1 + k], 0.0f) << "Trace leaves the normal zero";

  // Parallel to the ground one unit above it: the ground is 'hit' once the footprint
  // covers it, just past t = 1 / (2 r) = 50.
  auto ground = run(traceProgram(), {.origin = {0, 1, 0}, .direction = {0, 0, -1}, .pixelRadius = r});
  EXPECT_GT(ground[0][0], 50.0f);
  EXPECT_LT(ground[0][0], 52.0f);
  EXPECT_EQ(ground[2][3], 2.0f);

  // Down past the sphere's flank at x = 0.9: the first over-relaxed step (1.6 x 3.1) jumps the
  // sphere and lands 0.04 above the ground, inside the footprint, but a failed step never
  // stops the march; it steps back and finds the sphere's surface at y = 1.436 (t = 3.564).
  auto flank = run(traceProgram(), {.origin = {0.9f, 5, 10}, .direction = {0, -1, 0}, .pixelRadius = r});
  EXPECT_GT(flank[0][0], 3.4f);
  EXPECT_LE(flank[0][0], 3.5642f);
  EXPECT_EQ(flank[2][3], 1.0f) << "the sphere, not the ground";
}

// With no step at all the march stands at near, and the material vector is zero rather than
// whatever an unwritten variable holds.
TEST(Trace, NoStepsStopsAtNearWithNoMaterial) {
  auto px = run(traceProgram(), {.origin = {0, 5, 10}, .direction = {0, -1, 0}, .near = 2.0f, .steps = 0});
  EXPECT_EQ(px[0], (std::array<float, 4>{2, 0, 0, 0}));
  EXPECT_EQ(px[1], (std::array<float, 4>{0, 3, 10, -1}));
  EXPECT_EQ(px[2], (std::array<float, 4>{0, 0, 0, 0}));
}

TEST(Trace, MissReturnsTheFarLimitAndZeros) {
  for (float far : {400.0f, 40.0f}) {
    auto px =
        run(traceProgram(), {.origin = {0, 1, 0}, .direction = {0, 1, -1}, .far = far, .pixelRadius = 0.01f});
    EXPECT_EQ(px[0], (std::array<float, 4>{far, 0, 0, 0}));
    EXPECT_EQ(px[1], (std::array<float, 4>{0, 0, 0, -1}));
    EXPECT_EQ(px[2], (std::array<float, 4>{0, 0, 0, 0}));
  }
}

// The AO factor the marcher should find at p with normal n on the test scene, for the scene
// constants AO_WEIGHT and AO_RADIUS.
double ambientOcclusion(const Vec3& p, const Vec3& n, double weight = 1.0, double radius = 1.0) {
  const double distances[5] = {0.05, 0.2, 0.5, 1.5, 3.0}, weights[5] = {1.0, 0.5, 0.3, 0.2, 0.1};
  double ao = 1.0;
  for (int i = 0; i < 5; ++i) {
    const float d = float(distances[i] * radius);
    const double tap =
        std::clamp(testscene::fieldCpu({p[0] + n[0] * d, p[1] + n[1] * d, p[2] + n[2] * d}) / d, 0.0, 1.0);
    ao *= 1.0 + (tap - 1.0) * weights[i] * weight;
  }
  return ao;
}

Vec3 mix(const Vec3& a, const Vec3& b, float w) {
  return {a[0] + (b[0] - a[0]) * w, a[1] + (b[1] - a[1]) * w, a[2] + (b[2] - a[2]) * w};
}

void expectColor(const std::array<float, 4>& pixel, const Vec3& expected, double tolerance,
                 const char* what) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(pixel[k], expected[k], tolerance) << what << " channel " << k;
}

TEST(TraceAndShade, MissIsPureFogWithZeroMaterialAndNormal) {
  GLuint program = buildOrDie(testscene::sceneProgram(testscene::constants(), kShadeMain));
  const Vec3 direction = testscene::normalized({0.3f, 0.8f, -0.5f});
  auto px = run(program, {.origin = {0, 1, 0}, .direction = direction, .pixelRadius = 0.01f});
  expectColor(px[0], testscene::fogColorCpu(direction), 1e-6, "sky");
  EXPECT_EQ(px[0][3], 400.0f);
  EXPECT_EQ(px[1], (std::array<float, 4>{0, 0, 0, 0})) << "normal and material id";
  EXPECT_EQ(px[2], (std::array<float, 4>{0, 0, 0, 0})) << "every material field";
  EXPECT_EQ(px[3], (std::array<float, 4>{0, 0, 0, 400}));
}

// A long ray onto open ground (AO exactly 1): lit albedo blended to the fog colour by
// t / 400 with the linear remap and (t / 400)^4 with the quartic one.
TEST(TraceAndShade, FogWeightFollowsTheRemap) {
  struct Case {
    int remapString;
    int power;
  };
  // From 200 up, so that the first over-relaxed step (1.6 x 200) stays short of FAR.
  const Vec3 direction = testscene::normalized({0.0f, -0.64f, -0.77f});
  for (const Case& c : {Case{show::kFragmentCityFogRemap, 1}, Case{show::kFragmentWaterFogRemap, 4}}) {
    GLuint program = buildOrDie(testscene::sceneProgram(testscene::constants(), kShadeMain, c.remapString));
    auto px = run(program, {.origin = {0, 200, 0}, .direction = direction});
    const float t = px[0][3];
    EXPECT_NEAR(t, 200.0f / std::abs(direction[1]), 1.0f);
    const float fog = std::pow(t / 400.0f, float(c.power));
    expectColor(px[0], mix(testscene::kGroundAlbedo, testscene::fogColorCpu(direction), fog), 2e-6, "ground");
    EXPECT_EQ(px[1][3], 2.0f);
    EXPECT_NEAR(px[1][1], 1.0f, 1e-6) << "the scene's normal is filled in";
  }
}

// Next to the sphere the five taps darken the lit colour; without AO_WEIGHT nothing does.
// AO_RADIUS scales the tap distances and AO_WEIGHT every tap's weight.
TEST(TraceAndShade, AmbientOcclusionTaps) {
  const Probe nearSphere{.origin = {0, 3, 8.6f}, .direction = {0, -1, 0}};
  GLuint withAo = buildOrDie(testscene::sceneProgram(testscene::constants(true), kShadeMain));
  GLuint withoutAo = buildOrDie(testscene::sceneProgram(testscene::constants(false), kShadeMain));
  const Vec3 fog = testscene::fogColorCpu({0, -1, 0});
  const Vec3 up = {0, 1, 0};

  struct Strength {
    float weight, radius;
  };
  for (const Strength& s : {Strength{1.0f, 1.0f}, Strength{0.5f, 2.0f}, Strength{0.75f, 0.5f}}) {
    GLuint program = s.weight == 1.0f && s.radius == 1.0f
                         ? withAo
                         : buildOrDie(testscene::sceneProgram(
                               testscene::constants(true, true, s.weight, s.radius), kShadeMain));
    auto px = run(program, nearSphere);
    const Vec3 point = {px[3][0], px[3][1], px[3][2]};
    const double ao = ambientOcclusion(point, up, s.weight, s.radius);
    ASSERT_LT(ao, 0.95) << "the case must actually be occluded";
    const Vec3 lit = {float(ao * 0.75), float(ao * 0.5), float(ao * 0.25)};
    expectColor(px[0], mix(lit, fog, px[0][3] / 400.0f), 1e-5, "occluded ground");
  }

  auto plain = run(withoutAo, nearSphere);
  expectColor(plain[0], mix(testscene::kGroundAlbedo, fog, plain[0][3] / 400.0f), 1e-6, "no AO");

  // The emitted part of the colour is not darkened: the sphere's front (ground close below).
  auto sphere = run(withAo, {.origin = {0, 1, 0}, .direction = {0, 0, 1}});
  const Vec3 spherePoint = {sphere[3][0], sphere[3][1], sphere[3][2]};
  const Vec3 normal = {sphere[1][0], sphere[1][1], sphere[1][2]};
  EXPECT_NEAR(normal[2], -1.0f, 1e-3);
  const double sphereAo = ambientOcclusion(spherePoint, normal);
  ASSERT_LT(sphereAo, 0.9);
  Vec3 shaded;
  for (int k = 0; k < 3; ++k)
    shaded[size_t(k)] =
        float(sphereAo * testscene::kSphereAlbedo[size_t(k)] + testscene::kSphereAdditive[size_t(k)]);
  expectColor(sphere[0], mix(shaded, testscene::fogColorCpu({0, 0, 1}), sphere[0][3] / 400.0f), 2e-3,
              "sphere");
}

// A ray whose far is short of FAR is not a miss to the shader: it is shaded at the world origin
// with material 0 (the default) and fogged by far / FAR.
TEST(TraceAndShade, ShortFarMissIsShadedAtTheOrigin) {
  GLuint program = buildOrDie(testscene::sceneProgram(testscene::constants(), kShadeMain));
  const Vec3 direction = testscene::normalized({0.0f, 1.0f, -1.0f});
  auto px = run(program, {.origin = {0, 1, 0}, .direction = direction, .far = 40.0f, .pixelRadius = 0.01f});
  EXPECT_EQ(px[0][3], 40.0f);
  expectColor(px[0], mix(testscene::kDefaultAlbedo, testscene::fogColorCpu(direction), 0.1f), 1e-6, "origin");
  EXPECT_EQ(px[1][3], 0.0f);
}

}  // namespace
