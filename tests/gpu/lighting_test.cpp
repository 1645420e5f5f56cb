// The lighting fragment: every light form, the soft shadow and the emissive-field macro, each
// evaluated on one pixel for a surface point given by uniforms, in a field made of a floor and
// a ceiling (solid below uFloorY and above uCeilingY).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "show/string_table.h"
#include "tests/gpu/test_scene.h"
#include "tests/support/gl_rig.h"

namespace {

using testscene::Vec3;

const char* const kProbe = R"(
uniform float uFloorY;
uniform float uCeilingY;
uniform vec3 uEmitterCentre;
uniform float uEmitterRadius;
uniform int uCase;
uniform vec3 uRayOrigin;
uniform vec3 uRayDirection;
uniform vec3 uHitPoint;
uniform vec3 uNormal;
uniform vec3 uAlbedo;
uniform vec3 uSurface;  // specularity, roughness, metallicity
uniform vec3 uLight;    // direction or position
uniform vec3 uLightColor;
uniform float uLightRadius;
uniform vec4 uShadow;   // near, far, hardness, steps
float fField(vec3 p, out vec4 m) {
  m = vec4(p, 1.0);
  return min(p.y - uFloorY, uCeilingY - p.y);
}
float fEmitter(vec3 p, out vec4 m) {
  m = vec4(0.5, 1.0, 2.0, -1.0);
  return length(p - uEmitterCentre) - uEmitterRadius;
}
float fEmitter(vec3 p) {
  vec4 m;
  return fEmitter(p, m);
}
vec3 probe(LightData data) {
  ShadowArgs s = ShadowArgs(uShadow.x, uShadow.y, uShadow.z, int(uShadow.w));
  if (uCase == 0) return DirectionalLight(data, uLight, uLightColor);
  if (uCase == 1) return DirectionalLight(data, uLight, uLightColor, s);
  if (uCase == 2) return vec3(Shadow(Ray(uRayOrigin, uRayDirection), s));
  if (uCase == 3) return PointLight(data, uLight, uLightColor);
  if (uCase == 4) return PointLight(data, uLight, uLightColor, uLightRadius);
  if (uCase == 5) return PointLight(data, uLight, uLightColor, uLightRadius, s);
  if (uCase == 6) {
    vec3 r = vec3(0.0);
    IMPL_EMISSIVE_LIGHT(r, fEmitter);
    return r;
  }
  if (uCase == 7) return AmbientLight(data, uLightColor);
  return RimLight(data, uLightColor, uLightRadius);
}
void main() {
  LightData data = LightData(Ray(uRayOrigin, uRayDirection), Hit(1.0, uHitPoint, uNormal, vec4(0.0)),
                             Material(uAlbedo, vec3(0.0), uSurface.x, uSurface.y, 0.0, 0.0, uSurface.z));
  outColor0 = vec4(probe(data), 0.0);
}
)";

enum Case {
  kDirectional,
  kDirectionalShadowed,
  kShadow,
  kPoint,
  kPointRadius,
  kPointShadowed,
  kEmissive,
  kAmbient,
  kRim
};

struct Sample {
  Case which = kDirectional;
  Vec3 rayOrigin{0, 1, -1};
  Vec3 rayDirection{0, -1, 1};
  Vec3 hitPoint{0, 0, 0};
  Vec3 normal{0, 1, 0};
  Vec3 albedo{1, 1, 1};
  Vec3 surface{0, 0, 0};  // specularity, roughness, metallicity
  Vec3 light{0, 1, 0};
  Vec3 lightColor{1, 1, 1};
  float lightRadius = 0;
  std::array<float, 4> shadow{0.1f, 100.0f, 128.0f, 32.0f};
  float floorY = -1000, ceilingY = 1000;
  Vec3 emitterCentre{0, 100, 0};
  float emitterRadius = 1;
};

std::vector<std::string> probeProgram(const std::string& beforeLighting = "") {
  const char* const* s = show::StringTable;
  return {s[0], testscene::constants(), s[1], s[2], beforeLighting, s[show::kFragmentLighting], kProbe};
}

GLuint program(const std::string& beforeLighting = "") {
  std::vector<std::string> fragments = probeProgram(beforeLighting);
  return rig::checkedProgram(fragments).name;
}

GLuint defaultProgram() {
  static GLuint p = program();
  return p;
}

Vec3 run(const Sample& s, GLuint prog = defaultProgram()) {
  rig::RenderOptions options;
  options.uniforms = [&](GLuint p) {
    auto v3 = [&](const char* name, const Vec3& v) {
      glUniform3fv(glGetUniformLocation(p, name), 1, v.data());
    };
    glUniform1i(glGetUniformLocation(p, "uCase"), s.which);
    v3("uRayOrigin", s.rayOrigin);
    v3("uRayDirection", testscene::normalized(s.rayDirection));
    v3("uHitPoint", s.hitPoint);
    v3("uNormal", testscene::normalized(s.normal));
    v3("uAlbedo", s.albedo);
    v3("uSurface", s.surface);
    v3("uLight", s.light);
    v3("uLightColor", s.lightColor);
    glUniform1f(glGetUniformLocation(p, "uLightRadius"), s.lightRadius);
    glUniform4fv(glGetUniformLocation(p, "uShadow"), 1, s.shadow.data());
    glUniform1f(glGetUniformLocation(p, "uFloorY"), s.floorY);
    glUniform1f(glGetUniformLocation(p, "uCeilingY"), s.ceilingY);
    v3("uEmitterCentre", s.emitterCentre);
    glUniform1f(glGetUniformLocation(p, "uEmitterRadius"), s.emitterRadius);
  };
  const auto px = rig::render(prog, 1, 1, options).at(0, 0);
  return {px[0], px[1], px[2]};
}

// Reference of the directional light for a white light, in double precision.
double directionalReference(const Sample& s, double atten) {
  auto norm = [](Vec3 v) {
    const double l = std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
    return std::array<double, 3>{v[0] / l, v[1] / l, v[2] / l};
  };
  auto dot = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  };
  const auto N = norm(s.normal), L = norm(s.light), D = norm(s.rayDirection);
  const std::array<double, 3> V = {-D[0], -D[1], -D[2]};
  const double NdotV = std::clamp(dot(N, V), 0.0, 1.0), NdotL = std::clamp(dot(N, L), 0.0, 1.0);
  const auto H = norm({float(V[0] + L[0]), float(V[1] + L[1]), float(V[2] + L[2])});
  const double NdotH = std::clamp(dot(N, H), 0.0, 1.0), LdotH = std::clamp(dot(L, H), 0.0, 1.0);
  const double roughness = std::max(0.001, double(s.surface[1]));
  const double a2 = roughness * roughness;
  const double D_ = a2 / (M_PI * std::pow(NdotH * NdotH * (a2 - 1) + 1, 2));
  const double F = 0.5 + 0.5 * std::pow(1 - LdotH, 4);
  auto g1v = [](double d, double k) { return 1 / (d * (1 - k) + k); };
  const double ggx = NdotL * D_ * F * g1v(NdotL, a2 / 2) * g1v(NdotV, a2 / 2);
  const double albedo = s.albedo[0], specularity = s.surface[0], metallicity = s.surface[2];
  const double diffuse = atten * albedo * NdotL;
  const double specular = (atten + (1 - atten) * s.surface[1]) * (1 + (albedo - 1) * metallicity) * ggx;
  return diffuse + (specular - diffuse) * specularity;
}

TEST(Lighting, NothingFromBehind) {
  // Behind, straight below, and exactly grazing (NdotL = 0), for every kind of surface.
  for (Vec3 light : {Vec3{0, -1, 0}, Vec3{0.6f, -0.8f, 0}, Vec3{1, 0, 0}}) {
    for (Vec3 surface :
         {Vec3{0, 0, 0}, Vec3{0.5f, 0.5f, 0}, Vec3{1, 0, 1}, Vec3{1, 1, 0}, Vec3{1, 0.2f, 1}}) {
      Sample s{
          .which = kDirectional, .rayDirection = {0.3f, -0.8f, 0.5f}, .surface = surface, .light = light};
      EXPECT_EQ(run(s), (Vec3{0, 0, 0})) << light[0] << "," << light[1] << " surface " << surface[0] << ","
                                         << surface[1] << "," << surface[2];
    }
  }
  Sample below{.which = kPoint, .surface = {0.5f, 0.3f, 0}, .light = {0, -2, 0}};
  EXPECT_EQ(run(below), (Vec3{0, 0, 0})) << "point light under the surface";
}

// Diffuse against GGX (F0 0.5, fourth-power Fresnel, roughness as alpha) blended by specularity.
TEST(Lighting, DirectionalMatchesTheGgxModel) {
  struct Row {
    Vec3 surface;
    Vec3 light;
    float albedo;
  };
  const Row rows[] = {
      {{1, 0.5f, 0}, {-0.8f, 0.6f, 0}, 1.0f},    // mirror-symmetric view and light: LdotH = 0.6
      {{1, 0.3f, 1}, {-0.8f, 0.6f, 0}, 0.5f},    // metal: the highlight takes the albedo
      {{0.5f, 0.8f, 0}, {0.2f, 1, 0.3f}, 0.7f},  // half diffuse
      {{0, 0.5f, 0}, {0.2f, 1, 0.3f}, 0.7f},     // diffuse only, no 1/pi
      {{1, 0, 0}, {-0.8f, 0.6f, 0}, 1.0f},       // roughness 0 acts as 0.001: far off the highlight
  };
  for (const Row& r : rows) {
    Sample s{.which = kDirectional,
             .rayDirection = {-0.8f, -0.6f, 0},
             .albedo = {r.albedo, r.albedo, r.albedo},
             .surface = r.surface,
             .light = r.light};
    const double expected = directionalReference(s, 1.0);
    const Vec3 got = run(s);
    EXPECT_NEAR(got[0], expected, 1e-4 * std::max(1.0, expected))
        << "surface " << r.surface[0] << "," << r.surface[1] << "," << r.surface[2];
    EXPECT_EQ(got[0], got[1]);
  }
}

TEST(Shadow, ContactDistanceAndPenumbra) {
  struct Row {
    const char* what;
    Vec3 origin, direction;
    std::array<float, 4> args;
    float expected;
    float tolerance;
  };
  const Row rows[] = {
      {"into the floor: contact at the first sample", {0, 0, 0}, {0, -1, 0}, {0.1f, 100, 128, 32}, 0.0f, 0},
      {"contact is tested before far", {0, 0, 0}, {0, -1, 0}, {0.1f, 0.05f, 128, 32}, 0.0f, 0},
      {"open sky", {0, 0, 0}, {0, 1, 0}, {0.1f, 100, 128, 32}, 1.0f, 0},
      {"open sky, past far at once", {0, 0, 0}, {0, 1, 0}, {0.1f, 0.05f, 128, 32}, 1.0f, 0},
      // Only a distance beyond far ends the march: a sample exactly at far still narrows the
      // penumbra (0.05 clearance at distance 0.1) before the next one returns it.
      {"a sample at far still counts", {0, 0.05f, 0}, {1, 0, 0}, {0.1f, 0.1f, 1, 32}, 0.5f, 1e-6f},
      {"huge hardness never exceeds 1", {0, 0.05f, 0}, {1, 0, 0}, {0.1f, 100, 1e6f, 32}, 1.0f, 0},
      // Parallel to the floor 0.05 above it: s stays 0.05 while dist grows by 0.05 per sample,
      // so the budget runs out with the running minimum hardness x 0.05 / last dist.
      {"budget of 4 samples", {0, 0.05f, 0}, {1, 0, 0}, {0.1f, 100, 1, 4}, 0.05f / 0.25f, 1e-6f},
      {"budget of 32 samples", {0, 0.05f, 0}, {1, 0, 0}, {0.1f, 100, 8, 32}, 8 * 0.05f / 1.65f, 1e-5f},
  };
  for (const Row& r : rows) {
    Sample s{
        .which = kShadow, .rayOrigin = r.origin, .rayDirection = r.direction, .shadow = r.args, .floorY = 0};
    const Vec3 got = run(s);
    EXPECT_NEAR(got[0], r.expected, r.tolerance) << r.what;
    EXPECT_LE(got[0], 1.0f) << r.what;
  }
}

// A program may swap the field the shadows see for its own caster.
TEST(Shadow, CasterFieldReplacesTheScene) {
  static const std::string caster =
      "#define SHADOW_CASTER\nuniform float uCasterY;\nfloat fShadowCaster(vec3 p) { return p.y - uCasterY; "
      "}\n";
  GLuint withCaster = program(caster);
  Sample s{.which = kShadow,
           .rayOrigin = {0, 0.05f, 0},
           .rayDirection = {1, 0, 0},
           .shadow = {0.1f, 100, 8, 32},
           .floorY = -10};
  EXPECT_NEAR(run(s, withCaster)[0], 8 * 0.05f / 1.65f, 1e-5f) << "the caster plane at y = 0";
  EXPECT_GT(run(s)[0], 0.5f) << "the scene's own floor is far below";
}

// Under a ceiling the shadow of a light straight above is complete. Only the specular term of a
// rough surface escapes it, in proportion to the roughness.
TEST(Lighting, ShadowedDirectionalLight) {
  for (Vec3 surface :
       {Vec3{0, 0.5f, 0}, Vec3{1, 0, 0}, Vec3{1, 1, 0}, Vec3{1, 0.5f, 0}, Vec3{0.5f, 0.7f, 1}}) {
    Sample s{.which = kDirectionalShadowed,
             .rayDirection = {0.6f, -0.8f, 0},
             .albedo = {0.5f, 0.5f, 0.5f},
             .surface = surface,
             .light = {-0.2f, 1, 0},
             .ceilingY = 5};
    // The shadow is exactly 0: expect the reference with atten 0.
    EXPECT_NEAR(run(s)[0], directionalReference(s, 0.0), 1e-5) << surface[0] << "," << surface[1];
    Sample open = s;
    open.ceilingY = 1000;
    EXPECT_NEAR(run(open)[0], directionalReference(open, 1.0), 1e-4) << "no ceiling";
  }
}

TEST(Lighting, PointLightFalloff) {
  struct Row {
    const char* what;
    Case which;
    Vec3 light;
    float radius;
    float expected;
  };
  const float diagonal = std::sqrt(8.0f);
  const Row rows[] = {
      {"inverse square at d = 2", kPoint, {0, 2, 0}, 0, 0.25f},
      {"radius 0 is inverse square", kPointRadius, {0, 3, 0}, 0, 1.0f / 9},
      {"d = lightRadius: a quarter", kPointRadius, {0, 3, 0}, 3, 0.25f},
      {"d = 3 lightRadius: a sixteenth", kPointRadius, {0, 3, 0}, 1, 1.0f / 16},
      {"oblique, d = lightRadius", kPointRadius, {2, 2, 0}, diagonal, 0.25f * std::sqrt(0.5f)},
      // The ceiling at 10 lies beyond the light: the march stops at the light and sees it free.
      {"shadowed, blocker beyond the light", kPointShadowed, {2, 2, 0}, diagonal, 0.25f * std::sqrt(0.5f)},
  };
  for (const Row& r : rows) {
    Sample s{.which = r.which, .light = r.light, .lightRadius = r.radius, .ceilingY = 10};
    EXPECT_NEAR(run(s)[0], r.expected, 1e-5) << r.what;
  }
  // The same direction as a shadowed directional light (far 100) does reach the ceiling.
  Sample directional{.which = kDirectionalShadowed, .light = {1, 1, 0}, .ceilingY = 10};
  EXPECT_EQ(run(directional)[0], 0.0f);
  // And a blocker between the surface and the light shadows the point light.
  Sample blocked{.which = kPointShadowed, .light = {2, 2, 0}, .lightRadius = diagonal, .ceilingY = 1};
  EXPECT_EQ(run(blocked)[0], 0.0f);
}

// The emitter is a sphere of radius 1 at distance dE from the surface point, colour (0.5, 1, 2).
TEST(Lighting, EmissiveFieldLight) {
  struct Row {
    float dE;
    float attenuation;
  };
  for (const Row& r : {Row{-0.5f, 1.0f}, Row{0.0f, 1.0f}, Row{1.0f, 0.5f}, Row{10.0f, 1.0f / 1001}}) {
    Sample s{.which = kEmissive, .emitterCentre = {0, 1 + r.dE, 0}};
    const Vec3 got = run(s);
    EXPECT_NEAR(got[0], 0.5f * r.attenuation, 1e-3 * r.attenuation) << "dE " << r.dE;
    EXPECT_NEAR(got[1], 1.0f * r.attenuation, 1e-3 * r.attenuation) << "dE " << r.dE;
    EXPECT_NEAR(got[2], 2.0f * r.attenuation, 1e-3 * r.attenuation) << "dE " << r.dE;
  }
  // Off to the side: the light comes from the emitter's direction (NdotL = 0.8), dE = 4.
  Sample side{.which = kEmissive, .emitterCentre = {3, 4, 0}};
  EXPECT_NEAR(run(side)[1], 0.8f / 65, 1e-5);
}

TEST(Lighting, AmbientAndRim) {
  Sample ambient{
      .which = kAmbient, .albedo = {0.5f, 0.25f, 1}, .surface = {0.25f, 0, 0}, .lightColor = {2, 2, 2}};
  const Vec3 a = run(ambient);
  EXPECT_NEAR(a[0], 0.75f, 1e-6);
  EXPECT_NEAR(a[2], 1.5f, 1e-6);

  struct Row {
    Vec3 normal;
    Vec3 rayDirection;
    float expected;
  };
  // Facing the eye: 0. Edge-on: 1. Power 2 of 1 - cos 60 degrees: 0.25. Facing the eye along a
  // normal whose unit form has a squared length just above 1 in floats, so 1 + dot(N, D) comes
  // out a hair below zero: still 0, not the NaN of a power of a negative base.
  const Row rows[] = {{{0, 1, 0}, {0, -1, 0}, 0.0f},
                      {{0, 1, 0}, {1, 0, 0}, 1.0f},
                      {{0, 1, 0}, {std::sqrt(3.0f), -1, 0}, 0.25f},
                      {{1, 4, 1}, {-1, -4, -1}, 0.0f}};
  for (const Row& r : rows) {
    Sample rim{.which = kRim,
               .rayDirection = r.rayDirection,
               .normal = r.normal,
               .albedo = {0.5f, 0.5f, 0.5f},
               .lightColor = {2, 2, 2},
               .lightRadius = 2};
    EXPECT_NEAR(run(rim)[0], r.expected, 1e-5)
        << r.normal[0] << "," << r.normal[1] << " ray " << r.rayDirection[0];
  }
}

}  // namespace
