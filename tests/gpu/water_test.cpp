// The water scene on llvmpipe: its programs build; nothing exists beyond the cut at z = 0;
// the water is the only reflective surface and carries its tint; a reflection that leaves
// the scene returns the plain sky times that tint; lighting below y = 0 is tinted; the sky
// is tinted only where it is seen through the water body; the egg shrinks with uBlack.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/gpu/scene_support.h"

namespace {

using scene::Vec3;

constexpr float kTint[3] = {0.2f, 1.0f, 1.0f};

TEST(Water, ProgramsBuild) {
  for (int index : {21, 22, 23, 24}) {
    rig::Program program = scene::showProgram(index);
    glDeleteProgram(program.name);
  }
}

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
  int water = 0, skyBelowHorizon = 0, badTint = 0, beyondCut = 0, notFinite = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const auto colour = gbuffer[0].at(x, y), position = gbuffer[1].at(x, y), tint = gbuffer[2].at(x, y);
      const Vec3 direction = scene::rayDirection(camera, (x + 0.5f) / kWidth, (y + 0.5f) / kHeight);
      for (float c : colour) notFinite += !std::isfinite(c);
      if (colour[3] == 400.0f) {
        skyBelowHorizon += direction[1] < -0.01f;
        continue;
      }
      const float slack = 2.0f * colour[3] * pixelRadius;
      beyondCut += position[2] < -slack;
      const bool tinted =
          tint[0] == kTint[0] && tint[1] == kTint[1] && tint[2] == kTint[2] && tint[3] == 0.0f;
      const bool plain = tint[0] == 0.0f && tint[1] == 0.0f && tint[2] == 0.0f && tint[3] == 0.0f;
      badTint += !(tinted || plain);
      if (tinted) {
        ++water;
        badTint += std::fabs(position[1]) > 0.1f + slack;  // the slab is 0.1 thick here
      }
    }
  }
  EXPECT_EQ(notFinite, 0);
  EXPECT_EQ(beyondCut, 0);
  EXPECT_EQ(badTint, 0) << "only the water reflects, with the tint (0.2, 1, 1) and no blur";
  EXPECT_GT(water, 0);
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
  int water = 0, badTint = 0, beyondCut = 0, notFinite = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const auto colour = gbuffer[0].at(x, y), position = gbuffer[1].at(x, y), tint = gbuffer[2].at(x, y);
      for (size_t c = 0; c < 3; ++c) notFinite += !std::isfinite(colour[c]) || !std::isfinite(position[c]);
      if (colour[3] == 400.0f) continue;
      const float slack = 2.0f * colour[3] * pixelRadius + 0.2f;  // footprint and camera shake
      beyondCut += position[2] < -slack;
      const bool tinted =
          tint[0] == kTint[0] && tint[1] == kTint[1] && tint[2] == kTint[2] && tint[3] == 0.0f;
      const bool plain = tint[0] == 0.0f && tint[1] == 0.0f && tint[2] == 0.0f && tint[3] == 0.0f;
      badTint += !(tinted || plain);
      if (tinted) {
        ++water;
        badTint += std::fabs(position[1]) > 0.2f + slack;
      }
    }
  }
  EXPECT_EQ(notFinite, 0);
  EXPECT_EQ(beyondCut, 0);
  EXPECT_EQ(badTint, 0) << "only the water reflects, with the tint (0.2, 1, 1) and no blur";
  EXPECT_GT(water, 0);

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

}  // namespace
