// The water scene on llvmpipe: nothing exists beyond the cut at z = 0;
// the water is the only reflective surface and carries its tint; a reflection that leaves
// the scene returns the plain sky times that tint; lighting below y = 0 is tinted; the sky
// is tinted only where it is seen through the water body; the egg shrinks with uBlack; the
// field, the materials and the sky agree with a CPU model of the scene.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/gpu/scene_support.h"

namespace {

using scene::spreadPoints;
using scene::Vec3;

constexpr float kTint[3] = {0.2f, 1.0f, 1.0f};

// What the G-buffer's hits show of the water: the hits carrying its tint, those carrying any
// tint but it or none (or, tinted, lying off the slab), and those beyond the cut. A hit may lie
// `slack` off a surface; the slab is `slab` thick.
struct WaterHits {
  int water = 0, badTint = 0, beyondCut = 0;

  void count(const std::array<float, 4>& position, const std::array<float, 4>& tint, float slack,
             float slab) {
    beyondCut += position[2] < -slack;
    const bool tinted = tint[0] == kTint[0] && tint[1] == kTint[1] && tint[2] == kTint[2] && tint[3] == 0.0f;
    const bool plain = tint[0] == 0.0f && tint[1] == 0.0f && tint[2] == 0.0f && tint[3] == 0.0f;
    badTint += !(tinted || plain);
    if (tinted) {
      ++water;
      badTint += std::fabs(position[1]) > slab + slack;
    }
  }

  void expectOnlyWaterReflects() const {
    EXPECT_EQ(beyondCut, 0);
    EXPECT_EQ(badTint, 0) << "only the water reflects, with the tint (0.2, 1, 1) and no blur";
    EXPECT_GT(water, 0);
  }
};

TEST(Water, NothingExistsBeyondTheCut) {
  // The field on a grid of points: z from -20 to 20 through the slab, the floor, the nest,
  // the egg and the blocks. Beyond the cut the field is at least the distance to it.
  const GLuint noise = scene::flatNoise(0.5f, 0.0f);
  rig::Program program = scene::probeProgram(
      scene::kWaterScene,
      "void main() {\n"
      "  vec2 c = floor(gl_FragCoord.xy);\n"
      "  vec3 p = vec3(-240.0 + mod(c.x, 8.0) * 30.0, -42.0 + floor(c.x / 8.0) * 6.0, c.y - 20.0);\n"
      "  if (c.x >= 64.0) p = vec3(-240.0, -29.0, 488.0) + vec3(c.x - 70.0, 0.0, 0.0);\n"
      "  vec4 m;\n"
      "  outColor0 = vec4(fField(p, m), p.z, p.y, m.w);\n"
      "}\n");
  rig::RenderOptions options;
  options.inputs = {noise, noise, noise, noise};
  options.uniforms = [](GLuint p) { glUniform1f(glGetUniformLocation(p, "uEgg"), 1.0f); };
  const rig::Image image = rig::render(program.name, 72, 41, options);
  int beyond = 0, insideWater = 0, wrong = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < 64; ++x) {
      const auto v = image.at(x, y);
      const float distance = v[0], z = v[1], height = v[2];
      if (z < 0.0f) {
        ++beyond;
        wrong += !(distance >= -z);
      }
      if (z > 1.0f && std::fabs(height) < 0.01f) {
        ++insideWater;
        wrong += !(distance < 0.0f);
      }
    }
  }
  EXPECT_GT(beyond, 0);
  EXPECT_GT(insideWater, 0);
  EXPECT_EQ(wrong, 0) << "points beyond z = 0 are empty, points at the surface are in the water";
  // The egg's centre, far from the cut, is inside the egg.
  EXPECT_LT(image.at(70, 0)[0], -3.0f);
  EXPECT_EQ(image.at(70, 0)[3], -1.0f);
  glDeleteProgram(program.name);
  glDeleteTextures(1, &noise);
}

TEST(Water, LookingPastTheCutWaterReflectsWithItsTint) {
  // A camera above the water looking towards -z: the lower rows see the water before the cut,
  // the rows just below the horizon look past the cut and see only sky.
  const GLuint noise = scene::flatNoise(0.5f, 0.0f);
  constexpr int kWidth = 24, kHeight = 16;
  const scene::Camera camera = scene::lookAlong({-120.0f, 6.0f, 40.0f}, {0.0f, -0.12f, -1.0f}, 0.15f,
                                                static_cast<float>(kWidth) / kHeight);
  // The march stops within two pixel footprints of a surface, so hit points lie up to that
  // far off it; on so small a target the footprint is large.
  const float pixelRadius = camera.uFrustum[9] / kHeight * 2.0f;
  const scene::Uniforms uniforms = {{"uBeats", {10.0f}},
                                    {"uFlash", {1.0f}},
                                    {"uBuildingLights", {0.95f}},
                                    {"uEgg", {0.0f}},
                                    {"uBlack", {0.0f}}};
  rig::Program program = scene::showProgram(21);
  const auto gbuffer =
      rig::renderAll(program.name, kWidth, kHeight, scene::sceneOptions(noise, camera, uniforms));
  WaterHits hits;
  int skyBelowHorizon = 0, notFinite = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const auto colour = gbuffer[0].at(x, y), position = gbuffer[1].at(x, y), tint = gbuffer[2].at(x, y);
      const Vec3 direction = scene::rayDirection(camera, (x + 0.5f) / kWidth, (y + 0.5f) / kHeight);
      for (float c : colour) notFinite += !std::isfinite(c);
      if (colour[3] == 400.0f) {
        skyBelowHorizon += direction[1] < -0.01f;
        continue;
      }
      hits.count(position, tint, 2.0f * colour[3] * pixelRadius, 0.1f);  // the slab is 0.1 thick here
    }
  }
  EXPECT_EQ(notFinite, 0);
  hits.expectOnlyWaterReflects();
  EXPECT_GT(skyBelowHorizon, 0) << "past the cut a downward ray meets nothing";
  glDeleteProgram(program.name);
  glDeleteTextures(1, &noise);
}

TEST(Water, ABeatOfTheSeventhScene) {
  // Beat 72 of scene 7 with the show's own noise texture, at 16:9: the water carries its tint
  // as reflection colour, nothing is hit beyond the cut, and the reflection pass reflects only
  // where the G-buffer has a tint.
  constexpr int kWidth = 48, kHeight = 27;
  const GLuint noise = scene::showNoise();
  const scene::SceneBeat beat = scene::sceneAt(72.0f, kWidth, kHeight);
  ASSERT_EQ(beat.scene, 7);
  rig::Program program = scene::showProgram(21);
  const auto gbuffer = rig::renderAll(program.name, kWidth, kHeight, scene::beatOptions(noise, beat));
  glDeleteProgram(program.name);
  const float pixelRadius = beat.camera.uFrustum[9] / kHeight * 2.0f;
  WaterHits hits;
  int notFinite = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const auto colour = gbuffer[0].at(x, y), position = gbuffer[1].at(x, y), tint = gbuffer[2].at(x, y);
      for (size_t c = 0; c < 3; ++c) notFinite += !std::isfinite(colour[c]) || !std::isfinite(position[c]);
      if (colour[3] == 400.0f) continue;
      hits.count(position, tint, 2.0f * colour[3] * pixelRadius + 0.2f, 0.2f);  // footprint and camera shake
    }
  }
  EXPECT_EQ(notFinite, 0);
  hits.expectOnlyWaterReflects();

  rig::Program reflection = scene::showProgram(22);
  const std::vector<GLuint> inputs = {scene::exactTexture(gbuffer[0]), scene::exactTexture(gbuffer[1]),
                                      scene::exactTexture(gbuffer[2]), noise};
  const rig::Image reflections =
      rig::render(reflection.name, kWidth, kHeight, scene::beatOptions(noise, beat, inputs, 1));
  glDeleteTextures(3, inputs.data());
  glDeleteProgram(reflection.name);
  int wrong = 0, reflecting = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const auto v = reflections.at(x, y);
      // The reduced grid ends where the float quotient does: row 13 of 27 still belongs to it.
      const bool inGrid = x < kWidth / 2.0f && y < kHeight / 2.0f;
      const bool tinted = inGrid && gbuffer[2].at(2 * x, 2 * y)[1] != 0.0f;
      for (float c : v) wrong += !std::isfinite(c) || (!tinted && c != 0.0f) || c < 0.0f;
      reflecting += tinted && v[0] + v[1] + v[2] > 0.0f;
    }
  }
  EXPECT_EQ(wrong, 0) << "finite, non-negative, and zero where the G-buffer has no tint";
  EXPECT_GT(reflecting, 0);
}

// The water's FogColor for the rays (origins[i], directions[i]), through a probe.
std::vector<std::array<float, 4>> waterSky(const std::vector<Vec3>& origins,
                                           const std::vector<Vec3>& directions) {
  rig::Program program =
      scene::probeProgram(scene::kWaterScene,
                          "uniform vec3 uOrigins[16];\n"
                          "uniform vec3 uDirections[16];\n"
                          "void main() {\n"
                          "  int i = int(gl_FragCoord.x);\n"
                          "  outColor0 = vec4(FogColor(Ray(uOrigins[i], uDirections[i]), 1.0), 0.0);\n"
                          "}\n");
  rig::RenderOptions options;
  options.uniforms = [&](GLuint p) {
    glUniform3fv(glGetUniformLocation(p, "uOrigins"), static_cast<GLsizei>(origins.size()),
                 origins[0].data());
    glUniform3fv(glGetUniformLocation(p, "uDirections"), static_cast<GLsizei>(directions.size()),
                 directions[0].data());
  };
  const rig::Image image = rig::render(program.name, static_cast<int>(origins.size()), 1, options);
  glDeleteProgram(program.name);
  std::vector<std::array<float, 4>> values;
  for (int i = 0; i < image.width; ++i) values.push_back(image.at(i, 0));
  return values;
}

TEST(Water, SkyIsTintedOnlyThroughTheWaterBody) {
  // Pairs of rays with the same direction and the same height of origin (so the same sun
  // dimming) where the first sees the sky through the water and the second does not.
  const Vec3 up = scene::normalized({0.3f, 1.0f, 1.0f});
  const Vec3 down = scene::normalized({0.0f, -1.0f, 1.0f});
  struct Pair {
    const char* name;
    Vec3 tintedOrigin, plainOrigin, direction;
  };
  const Pair pairs[] = {
      {"under water, looking up through the surface before and beyond the cut",
       {0, -5, 10},
       {0, -5, -10},
       up},
  };
  std::vector<Vec3> origins, directions;
  for (const Pair& p : pairs) {
    origins.insert(origins.end(), {p.tintedOrigin, p.plainOrigin});
    directions.insert(directions.end(), {p.direction, p.direction});
  }
  // Looking down towards +z from above the water and from below it: both tinted, the one under
  // water dimmed by the sun attenuation only in its sun terms.
  origins.insert(origins.end(), {{0, 10, 10}, {0, 10, 10}});
  directions.insert(directions.end(), {down, {down[0], down[1], -down[2]}});
  const auto sky = waterSky(origins, directions);
  for (size_t i = 0; i < std::size(pairs); ++i) {
    SCOPED_TRACE(pairs[i].name);
    for (size_t c = 0; c < 3; ++c) {
      EXPECT_GT(sky[2 * i + 1][c], 0.0f);
      EXPECT_NEAR(sky[2 * i][c], sky[2 * i + 1][c] * kTint[c], 1e-5f * sky[2 * i + 1][c] + 1e-7f);
    }
  }
  // Downward towards +z the red is cut to a fifth of what the mirror ray towards -z (past the
  // cut, untinted) would get from the same sky gradient: compare the red/green balance.
  const auto towardsWater = sky[2 * std::size(pairs)], pastCut = sky[2 * std::size(pairs) + 1];
  EXPECT_LT(towardsWater[0] / towardsWater[1], 0.5f * pastCut[0] / pastCut[1]);
}

TEST(Water, ReflectionLeavingTheSceneIsSkyTimesTint) {
  // A synthetic G-buffer: every pixel a level surface high above every block, facing up, with
  // the water's tint; the camera looks down on it, so each reflected ray rises into the sky.
  constexpr int kSize = 8;
  const GLuint noise = scene::flatNoise(0.5f, 0.0f);
  const scene::Camera camera = scene::lookAlong({0.0f, 90.0f, 10.0f}, {0.1f, -1.0f, 0.3f}, 0.4f, 1.0f);
  const Vec3 surface = {0.0f, 50.0f, 10.0f};
  const std::uint32_t upWord = 1073725439u;  // the normal (0, 1, 0)
  float packedUp;
  std::memcpy(&packedUp, &upWord, sizeof packedUp);
  std::vector<float> colour, position, tint;
  for (int i = 0; i < kSize * kSize; ++i) {
    colour.insert(colour.end(), {0.0f, 0.0f, 0.0f, 40.0f});
    position.insert(position.end(), {surface[0], surface[1], surface[2], packedUp});
    tint.insert(tint.end(), {kTint[0], kTint[1], kTint[2], 0.0f});
  }
  const std::vector<GLuint> inputs = {rig::makeTexture(kSize, kSize, colour, GL_NEAREST),
                                      rig::makeTexture(kSize, kSize, position, GL_NEAREST),
                                      rig::makeTexture(kSize, kSize, tint, GL_NEAREST), noise};
  rig::Program program = scene::showProgram(22);
  const scene::Uniforms uniforms = {{"uBeats", {3.0f}},
                                    {"uFlash", {1.0f}},
                                    {"uBuildingLights", {0.95f}},
                                    {"uEgg", {1.0f}},
                                    {"uBlack", {0.0f}}};
  const rig::Image reflections =
      rig::render(program.name, kSize, kSize, scene::sceneOptions(noise, camera, uniforms, inputs, 1));

  // The reflected rays of the half-resolution grid, and the sky along them.
  const Vec3 normal = scene::decodeNormal(packedUp);
  std::vector<Vec3> origins, directions;
  for (int y = 0; y < kSize / 2; ++y) {
    for (int x = 0; x < kSize / 2; ++x) {
      const Vec3 d = scene::rayDirection(camera, (x + 0.5f) * 2.0f / kSize, (y + 0.5f) * 2.0f / kSize);
      const float k = 2.0f * scene::dot(d, normal);
      origins.push_back(surface);
      directions.push_back({d[0] - k * normal[0], d[1] - k * normal[1], d[2] - k * normal[2]});
    }
  }
  const auto sky = waterSky(origins, directions);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      SCOPED_TRACE("pixel " + std::to_string(x) + ", " + std::to_string(y));
      const auto v = reflections.at(x, y);
      if (x >= kSize / 2 || y >= kSize / 2) {
        for (float c : v) EXPECT_EQ(c, 0.0f) << "outside the reduced grid";
        continue;
      }
      const auto& s = sky[static_cast<size_t>(y * (kSize / 2) + x)];
      for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(v[c], s[c] * kTint[c], 2e-3f * s[c] * kTint[c] + 1e-6f);
      EXPECT_EQ(v[3], 0.0f) << "the water's blur";
    }
  }
  glDeleteTextures(4, inputs.data());
  glDeleteProgram(program.name);
}

TEST(Water, LightingBelowTheSurfaceIsTinted) {
  // The same sample facing the sun just above and just below y = 0, in water of zero
  // thickness (red noise 1) so that the sun reaches both alike, and with the egg dark: below,
  // the lighting is multiplied by the tint.
  rig::Program program =
      scene::probeProgram(scene::kWaterScene,
                          "void main() {\n"
                          "  float side = gl_FragCoord.x < 1.0 ? 1.0 : -1.0;\n"
                          "  vec3 p = vec3(-30.0, 0.0001 * side, 20.0);\n"
                          "  Ray ray = Ray(p + vec3(0.0, 5.0, -5.0), normalize(vec3(0.0, -1.0, 1.0)));\n"
                          "  Hit hit = Hit(7.0, p, uSunDir, vec4(p, 3.0));\n"
                          "  Material mat = Material(vec3(1.0), vec3(0.0), 0.0, 0.0, 0.0, 0.0, 0.0);\n"
                          "  outColor0 = vec4(Lighting(LightData(ray, hit, mat)), 0.0);\n"
                          "}\n");
  const GLuint noise = scene::flatNoise(1.0f, 0.0f);
  rig::RenderOptions options;
  options.inputs = {noise, noise, noise, noise};
  options.uniforms = [](GLuint p) {
    glUniform1f(glGetUniformLocation(p, "uEgg"), 0.0f);
    glUniform1f(glGetUniformLocation(p, "uBlack"), 0.0f);
  };
  const rig::Image image = rig::render(program.name, 2, 1, options);
  const auto above = image.at(0, 0), below = image.at(1, 0);
  EXPECT_GT(above[0], 1.0f) << "the sun reaches the sample";
  for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(below[c], above[c] * kTint[c], 1e-3f * above[c]);
  glDeleteProgram(program.name);
  glDeleteTextures(1, &noise);
}

TEST(Water, EggGlowsWithUEggAndShrinksWithUBlack) {
  // fEmissive two units above the egg's centre (a little off its axis), and its material vector.
  rig::Program program = scene::probeProgram(scene::kWaterScene,
                                             "void main() {\n"
                                             "  vec4 m;\n"
                                             "  float d = fEmissive(vec3(-239.5, -27.0, 488.0), m);\n"
                                             "  outColor0 = vec4(d, m.x, m.y, m.w);\n"
                                             "}\n");
  struct Case {
    float egg, black;
    bool inside;
  };
  const Case cases[] = {{0.0f, 0.0f, true}, {1.0f, 0.0f, true}, {0.5f, 1.0f, false}, {1.0f, 0.6f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("uEgg " + std::to_string(c.egg) + ", uBlack " + std::to_string(c.black));
    rig::RenderOptions options;
    options.uniforms = [=](GLuint p) {
      glUniform1f(glGetUniformLocation(p, "uEgg"), c.egg);
      glUniform1f(glGetUniformLocation(p, "uBlack"), c.black);
    };
    const auto v = rig::render(program.name, 1, 1, options).at(0, 0);
    EXPECT_EQ(v[0] < 0.0f, c.inside) << v[0];
    EXPECT_FLOAT_EQ(v[1], 100.0f * c.egg);
    EXPECT_FLOAT_EQ(v[2], 50.0f * c.egg);
    EXPECT_EQ(v[3], -1.0f);
  }
  glDeleteProgram(program.name);
}

TEST(Water, FieldMatchesTheCpuModel) {
  // fField and its object id against the union worked out on the CPU, on a flat stand-in
  // texture (red 0.5: the slab is 0.1 thick each side, the floor at -30.5): the egg at beat 3
  // shrunk by uBlack 0.2, the slab, the floor and the nest sharing an id, the moved and turned
  // grid, and the cut at z = 0.
  const float beats = 3.0f, black = 0.2f, noiseRed = 0.5f;
  std::vector<Vec3> points = spreadPoints(30, 5u, {-330, -34, -15}, {30, 12, 520});
  const std::vector<Vec3> special = {
      {-240.0f, -29.0f, 488.0f}, {-238.0f, -25.0f, 489.0f}, {-240.0f, -20.0f, 491.0f},
      {-243.5f, -30.0f, 488.0f}, {-235.0f, -30.0f, 488.0f}, {-240.0f, -28.5f, 493.0f},
      {-244.0f, -31.0f, 484.5f}, {-200.0f, -29.8f, 470.0f}, {-150.0f, 0.05f, 300.0f},
      {-150.0f, -0.08f, 301.0f}, {-160.0f, 0.6f, 2.0f},     {-160.0f, 0.05f, -0.5f},
      {-150.0f, -10.0f, -3.0f}};
  points.insert(points.end(), special.begin(), special.end());
  const GLuint noise = scene::flatNoise(noiseRed, 0.0f);
  rig::RenderOptions options;
  options.inputs = {noise, noise, noise, noise};
  options.uniforms = [=](GLuint p) {
    glUniform1f(glGetUniformLocation(p, "uBeats"), beats);
    glUniform1f(glGetUniformLocation(p, "uBlack"), black);
    glUniform1f(glGetUniformLocation(p, "uEgg"), 1.0f);
  };
  const auto field = scene::probeAtPoints(scene::kWaterScene,
                                          "  vec4 m;\n"
                                          "  float d = fField(p, m);\n"
                                          "  outColor0 = vec4(d, m.w, 0.0, 0.0);\n",
                                          points, options);
  int seen[4] = {};
  for (size_t i = 0; i < points.size(); ++i) {
    const city_field::Vec3 p = {points[i][0], points[i][1], points[i][2]};
    SCOPED_TRACE("point " + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z));
    struct Candidate {
      float distance, id;
    };
    const Candidate candidates[] = {{city_field::egg(p, beats, black), -1.0f},
                                    {std::fabs(p.y) - 0.2f + noiseRed * 0.2f, 1.0f},
                                    {std::fmin(p.y + 30.0f + noiseRed, city_field::nest(p)), 3.0f},
                                    {city_field::waterBuildings(p), 2.0f}};
    Candidate nearest = candidates[0];
    float runnerUp = 1e30f;
    for (size_t k = 1; k < std::size(candidates); ++k) {
      if (candidates[k].distance < nearest.distance) {
        runnerUp = nearest.distance;
        nearest = candidates[k];
      } else {
        runnerUp = std::fmin(runnerUp, candidates[k].distance);
      }
    }
    // The block hash amplifies rounding (see the city's test); the rest is plain arithmetic.
    const float tolerance = nearest.id == 2.0f ? 0.15f : 2e-3f;
    EXPECT_NEAR(field[i][0], std::fmax(-p.z, nearest.distance), tolerance);
    if (runnerUp - nearest.distance > 2.0f * tolerance) {
      EXPECT_EQ(field[i][1], nearest.id);
    }
    if (-p.z < nearest.distance) ++seen[nearest.id < 0.0f ? 0 : static_cast<int>(nearest.id)];
  }
  for (int id = 0; id < 4; ++id)
    EXPECT_GT(seen[id], 0) << "object " << (id == 0 ? -1 : id) << " nearest somewhere";
  glDeleteTextures(1, &noise);
}

TEST(Water, MaterialsByObjectId) {
  // GetMaterial for each object id. A block's windows (hue 0.2) match the CPU's model above
  // the surface and are multiplied by (0.05, 0.25, 0.25) below it.
  struct Case {
    const char* name;
    std::array<float, 4> id;
    scene::MaterialFields expected;
  };
  const Case cases[] = {
      {"egg", {50.0f, 25.0f, 5.0f, -1.0f}, {50, 25, 5, 5, 2.5f, 0.5f, 0, 0, 0, 0, 0}},
      {"water", {3.0f, 0.1f, 7.0f, 1.0f}, {0.2f, 1, 1, 0, 0, 0, 0.1f, 0.3f, 1, 0, 1}},
      {"floor and nest", {3.0f, -30.0f, 7.0f, 3.0f}, {0.2f, 0.1f, 0.2f, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"nothing hit", {0.0f, 0.0f, 0.0f, 0.0f}, {0.2f, 0.1f, 0.2f, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  std::vector<Vec3> points;
  std::vector<std::array<float, 4>> ids;
  for (const Case& c : cases) {
    points.push_back({1.0f, 2.0f, 3.0f});
    ids.push_back(c.id);
  }
  const std::vector<Vec3> windows = spreadPoints(24, 13u, {-7, -60, -7}, {7, 40, 7});
  for (float height : {1.0f, -1.0f}) {
    for (const Vec3& w : windows) {
      points.push_back({0.0f, height, 0.0f});
      ids.push_back({w[0], w[1], w[2], 2.0f});
    }
  }
  const float flash = 3.0f;
  rig::RenderOptions options;
  options.uniforms = [=](GLuint p) {
    glUniform1f(glGetUniformLocation(p, "uBuildingLights"), 0.0f);
    glUniform1f(glGetUniformLocation(p, "uFlash"), flash);
  };
  const auto materials = scene::materialsAt(scene::kWaterScene, points, ids, options);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    for (size_t f = 0; f < materials[i].size(); ++f)
      EXPECT_FLOAT_EQ(materials[i][f], cases[i].expected[f]) << f;
  }
  const float submerged[3] = {0.05f, 0.25f, 0.25f};
  for (size_t i = 0; i < windows.size(); ++i) {
    SCOPED_TRACE("window point " + std::to_string(i));
    const Vec3 light = scene::windowLight(windows[i], 0.2f, 0.0f, flash);
    const auto& above = materials[std::size(cases) + i];
    const auto& below = materials[std::size(cases) + windows.size() + i];
    for (size_t c = 0; c < 3; ++c) {
      EXPECT_EQ(above[c], 0.2f);
      EXPECT_EQ(below[c], 0.2f);
      EXPECT_NEAR(above[3 + c], light[c], scene::windowTolerance(0.0f, flash));
      EXPECT_NEAR(below[3 + c], above[3 + c] * submerged[c], 1e-6f * flash);
    }
  }
}

// The water's sky along a ray, worked out on the CPU.
Vec3 waterSkyReference(Vec3 o, Vec3 d) {
  auto smooth = [](float e0, float e1, float x) {
    const float t = std::fmin(1.0f, std::fmax(0.0f, (x - e0) / (e1 - e0)));
    return t * t * (3.0f - 2.0f * t);
  };
  auto sign = [](float x) { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); };
  const Vec3 sunDirection = scene::normalized({0.0f, 0.1f, 1.0f}), sunColour = {3.5f, 1.5f, 1.0f};
  const Vec3 low = {0.2f, 0.4f, 0.6f}, high = {0.02f, 0.01f, 0.04f};
  const float z = scene::dot(d, sunDirection);
  float sun = (z * 0.5f + 0.5f) * 0.1f + smooth(0.9f, 1.0f, z) * 0.2f + smooth(0.999f, 1.0f, z);
  sun += 1.0f - std::pow(std::fabs(d[1]), 0.1f);
  sun *= 1.0f / (1.0f + std::fmax(0.0f, -o[1] * 0.05f));
  Vec3 result;
  for (size_t c = 0; c < 3; ++c) {
    const float sky = low[c] + (high[c] - low[c]) * (d[1] * 0.5f + 0.5f);
    result[c] = sky + (sunColour[c] - sky) * sun * sun;
  }
  const float t = -o[1] / d[1];
  if (sign(t) == sign(o[1]) || (o[2] + d[2] * t > 0.0f && o[1] < 0.0f)) {
    if (sign(-o[2] / d[2]) != sign(o[2])) {
      for (size_t c = 0; c < 3; ++c) result[c] *= kTint[c];
    }
  }
  return result;
}

TEST(Water, SkyMatchesTheCpuModel) {
  // FogColor along rays from above and below the surface, on both sides of the cut, towards
  // the sun's disc, its halo and the horizon.
  const Vec3 sun = scene::normalized({0.0f, 0.1f, 1.0f});
  struct Ray {
    const char* name;
    Vec3 origin, direction;
  };
  const Ray rays[] = {
      {"up towards +z from above", {0, 10, 10}, scene::normalized({0.2f, 0.5f, 1.0f})},
      {"down towards +z from above", {0, 10, 10}, scene::normalized({0.3f, -0.6f, 1.0f})},
      {"down towards -z from above", {0, 10, 10}, scene::normalized({0.3f, -0.6f, -1.0f})},
      {"up through the surface from under water", {0, -5, 10}, scene::normalized({0.1f, 1.0f, 0.4f})},
      {"up past the cut from under water", {0, -5, -10}, scene::normalized({0.0f, 1.0f, 0.3f})},
      {"at the sun from 20 under water", {0, -20, 10}, sun},
      {"at the sun from above", {0, 10, 10}, sun},
      {"the edge of the disc", {0, 10, 10}, scene::normalized({0.03f, 0.1f, 1.0f})},
      {"in the halo", {0, 10, 10}, scene::normalized({0.3f, 0.15f, 1.0f})},
      {"along the horizon", {0, 10, 10}, scene::normalized({1.0f, 0.001f, 0.2f})},
  };
  std::vector<Vec3> origins, directions;
  for (const Ray& r : rays) {
    origins.push_back(r.origin);
    directions.push_back(r.direction);
  }
  const auto sky = waterSky(origins, directions);
  for (size_t i = 0; i < std::size(rays); ++i) {
    SCOPED_TRACE(rays[i].name);
    const Vec3 expected = waterSkyReference(rays[i].origin, rays[i].direction);
    for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(sky[i][c], expected[c], 2e-3f * expected[c] + 1e-6f);
  }
}

TEST(Water, SunAttenuationAndPlaneCrossing) {
  // SunAttenuation of the height in x; the signed parameter at which a ray from (1, 4, 2) along
  // direction (0.6, -0.8, 0) (whose y is p.y) meets the plane through (0, p.z, 0) facing up.
  struct Case {
    Vec3 input;
    float attenuation, crossing;
  };
  const Case cases[] = {{{10.0f, -0.8f, 0.0f}, 1.0f, 5.0f},
                        {{0.0f, -0.8f, -4.0f}, 1.0f, 10.0f},
                        {{-20.0f, 0.8f, 0.0f}, 0.5f, -5.0f},
                        {{-30.0f, -0.8f, 8.0f}, 0.4f, -5.0f}};
  std::vector<Vec3> points;
  for (const Case& c : cases) points.push_back(c.input);
  const auto values = scene::probeAtPoints(
      scene::kWaterScene,
      "  Ray ray = Ray(vec3(1.0, 4.0, 2.0), vec3(0.6, p.y, 0.0));\n"
      "  outColor0 = vec4(SunAttenuation(p.x), RayPlaneIsect(ray, vec3(0.0, p.z, 0.0), vec3(0.0, 1.0, 0.0)), "
      "0.0, 0.0);\n",
      points, {});
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    EXPECT_FLOAT_EQ(values[i][0], cases[i].attenuation);
    EXPECT_FLOAT_EQ(values[i][1], cases[i].crossing);
  }
}

TEST(Water, SunAndCounterLight) {
  // A plain diffuse sample high above every block, in the sun's open path, with the egg dark:
  // facing the sun it receives the sun colour dimmed by the height of the ray's origin (not of
  // the sample); facing away, only the counter-light (0, 0.1, 0.1).
  struct Case {
    const char* name;
    float originHeight, facing;
    Vec3 expected;
  };
  const Case cases[] = {
      {"facing the sun, eye above", 70.0f, 1.0f, {3.5f, 1.5f, 1.0f}},
      {"facing the sun, eye 20 under water", -20.0f, 1.0f, {1.75f, 0.75f, 0.5f}},
      {"facing the sun, eye 30 under water", -30.0f, 1.0f, {1.4f, 0.6f, 0.4f}},
      {"facing away", 70.0f, -1.0f, {0.0f, 0.1f, 0.1f}},
  };
  std::vector<Vec3> inputs;
  for (const Case& c : cases) inputs.push_back({c.originHeight, c.facing, 0.0f});
  const GLuint noise = scene::flatNoise(0.5f, 0.0f);
  rig::RenderOptions options;
  options.inputs = {noise, noise, noise, noise};
  options.uniforms = [](GLuint p) {
    glUniform1f(glGetUniformLocation(p, "uEgg"), 0.0f);
    glUniform1f(glGetUniformLocation(p, "uBlack"), 0.0f);
  };
  const auto light = scene::probeAtPoints(
      scene::kWaterScene,
      "  vec3 point = vec3(-60.0, 60.0, 100.0);\n"
      "  vec3 origin = vec3(-60.0, p.x, 90.0);\n"
      "  Ray ray = Ray(origin, normalize(point - origin));\n"
      "  Hit hit = Hit(length(point - origin), point, uSunDir * p.y, vec4(point, 3.0));\n"
      "  Material mat = Material(vec3(1.0), vec3(0.0), 0.0, 1.0, 0.0, 0.0, 0.0);\n"
      "  outColor0 = vec4(Lighting(LightData(ray, hit, mat)), 0.0);\n",
      inputs, options);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(light[i][c], cases[i].expected[c], 1e-5f);
  }
  glDeleteTextures(1, &noise);
}

}  // namespace
