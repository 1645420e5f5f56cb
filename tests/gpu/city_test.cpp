// The city scene on llvmpipe: the G-buffer it writes is consistent (sky
// pixels hold the fog colour at 400 with an empty normal and material, hits lie on their
// camera rays at their distance); nothing in the city reflects; windows follow their
// threshold; the ring and the sphere glow and light what faces them; the field and the
// materials agree with a CPU model of the scene.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/gpu/scene_support.h"

namespace {

using scene::spreadPoints;
using scene::Vec3;

constexpr int kWidth = 24;
constexpr int kHeight = 14;

Vec3 cityFogColor(Vec3 direction) {
  float t = std::fmin(1.0f, std::fmax(0.0f, (direction[1] + 0.2f) / 0.4f));
  t = t * t * (3.0f - 2.0f * t);
  const Vec3 below = {0.05f, 0.01f, 0.02f}, above = {0.02f, 0.02f, 0.05f};
  return {below[0] + (above[0] - below[0]) * t, below[1] + (above[1] - below[1]) * t,
          below[2] + (above[2] - below[2]) * t};
}

struct GBufferCounts {
  int sky = 0;
  int hits = 0;
};

// Checks every pixel of a city G-buffer drawn with `camera`; `originSlack` allows for camera
// shake, which moves the ray origins off the camera position.
GBufferCounts checkCityGBuffer(const std::vector<rig::Image>& gbuffer, const scene::Camera& camera,
                               float originSlack) {
  GBufferCounts counts;
  const Vec3 eye = scene::cameraPosition(camera);
  for (int y = 0; y < gbuffer[0].height; ++y) {
    for (int x = 0; x < gbuffer[0].width; ++x) {
      const auto colour = gbuffer[0].at(x, y), position = gbuffer[1].at(x, y), tint = gbuffer[2].at(x, y);
      SCOPED_TRACE("pixel " + std::to_string(x) + ", " + std::to_string(y));
      for (float c : tint) EXPECT_EQ(c, 0.0f) << "no city material reflects";
      const Vec3 direction =
          scene::rayDirection(camera, (x + 0.5f) / gbuffer[0].width, (y + 0.5f) / gbuffer[0].height);
      if (colour[3] == 400.0f) {
        ++counts.sky;
        const Vec3 fog = cityFogColor(direction);
        for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(colour[c], fog[c], 1e-5f);
        for (size_t c = 0; c < 3; ++c) EXPECT_EQ(position[c], 0.0f);
        EXPECT_EQ(scene::bitsOf(position[3]), 536854527u);
        continue;
      }
      ++counts.hits;
      for (size_t c = 0; c < 3; ++c) {
        EXPECT_TRUE(std::isfinite(colour[c]));
        EXPECT_GE(colour[c], 0.0f);
      }
      const Vec3 offset = {position[0] - eye[0], position[1] - eye[1], position[2] - eye[2]};
      const float distance = std::sqrt(scene::dot(offset, offset));
      EXPECT_NEAR(distance, colour[3], originSlack + colour[3] * 0.01f) << "the hit lies at its distance";
      for (size_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(offset[c] / distance, direction[c], 1e-3f + originSlack / distance) << "on its ray";
      }
    }
  }
  return counts;
}

// Runs the city reflection pass over a G-buffer and returns its image.
rig::Image cityReflections(const std::vector<rig::Image>& gbuffer, GLuint noise, const scene::Camera& camera,
                           const scene::Uniforms& uniforms) {
  rig::Program program = scene::showProgram(3);
  const std::vector<GLuint> inputs = {scene::exactTexture(gbuffer[0]), scene::exactTexture(gbuffer[1]),
                                      scene::exactTexture(gbuffer[2]), noise};
  rig::Image image = rig::render(program.name, gbuffer[0].width, gbuffer[0].height,
                                 scene::sceneOptions(noise, camera, uniforms, inputs, 1));
  glDeleteTextures(3, inputs.data());
  glDeleteProgram(program.name);
  return image;
}

TEST(City, SkyAndStreetGBufferAndNoReflections) {
  // A flat stand-in ground (green 0.25: the ground lies at y = -1). One camera looks straight
  // up from above every block, another along a street towards the ring, which it reaches.
  const GLuint noise = scene::flatNoise(0.5f, 0.25f);
  const scene::Uniforms uniforms = {
      {"uFlash", {1.0f}}, {"uBuildingLights", {0.9f}}, {"uTorusFloatY", {0.0f}}};
  rig::Program program = scene::showProgram(2);
  const float aspect = static_cast<float>(kWidth) / kHeight;
  struct Case {
    const char* name;
    scene::Camera camera;
    bool allSky;
  };
  const Case cases[] = {
      {"up from above the blocks", scene::lookAlong({10, 150, 10}, {0, 1, 0}, 0.6f, aspect), true},
      {"towards the ring", scene::lookAlong({-200, 6, -250}, {-0.4f, -0.1f, -0.9f}, 0.5f, aspect), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto gbuffer =
        rig::renderAll(program.name, kWidth, kHeight, scene::sceneOptions(noise, c.camera, uniforms));
    const GBufferCounts counts = checkCityGBuffer(gbuffer, c.camera, 0.01f);
    if (c.allSky) {
      EXPECT_EQ(counts.hits, 0);
    } else {
      EXPECT_GT(counts.hits, 0);
    }
    const rig::Image reflections = cityReflections(gbuffer, noise, c.camera, uniforms);
    int nonZero = 0;
    for (float v : reflections.rgba) nonZero += v != 0.0f;
    EXPECT_EQ(nonZero, 0) << "nothing in the city reflects";
  }
  glDeleteProgram(program.name);
  glDeleteTextures(1, &noise);
}

// The windows a G-buffer shows: for each hit pixel the field's material at its position, and
// where that is a block, its window light (w = 1 marks a block).
rig::Image windowsSeen(const rig::Image& positions, GLuint noise, const scene::SceneBeat& beat,
                       const scene::Uniforms& overrides) {
  rig::Program program =
      scene::probeProgram(scene::kCityScene,
                          "void main() {\n"
                          "  vec4 gbuf = texelFetch(uImages[1], ivec2(gl_FragCoord.xy), 0);\n"
                          "  vec4 m;\n"
                          "  fField(gbuf.xyz, m);\n"
                          "  Hit hit = Hit(0.0, gbuf.xyz, vec3(0.0), m);\n"
                          "  bool block = gbuf.xyz != vec3(0.0) && int(m.w) == 2;\n"
                          "  outColor0 = block ? vec4(GetMaterial(hit).additive, 1.0) : vec4(0.0);\n"
                          "}\n");
  const GLuint texture = scene::exactTexture(positions);
  rig::RenderOptions options = scene::beatOptions(noise, beat, {noise, texture, noise, noise}, 1);
  const auto setBeat = options.uniforms;
  options.uniforms = [&](GLuint p) {
    setBeat(p);
    scene::setUniforms(p, overrides);
  };
  rig::Image image = rig::render(program.name, positions.width, positions.height, options);
  glDeleteTextures(1, &texture);
  glDeleteProgram(program.name);
  return image;
}

TEST(City, ABeatOfTheFirstScene) {
  // Beat 7 of scene 0 with the show's own noise texture, at 16:9: the G-buffer holds sky and
  // surfaces as it should, nothing reflects, and with uBuildingLights at 1 no window is lit.
  constexpr int kBeatWidth = 48, kBeatHeight = 27;
  const GLuint noise = scene::showNoise();
  const scene::SceneBeat beat = scene::sceneAt(7.0f, kBeatWidth, kBeatHeight);
  ASSERT_EQ(beat.scene, 0);
  rig::Program program = scene::showProgram(2);
  const auto gbuffer = rig::renderAll(program.name, kBeatWidth, kBeatHeight, scene::beatOptions(noise, beat));
  glDeleteProgram(program.name);
  const GBufferCounts counts = checkCityGBuffer(gbuffer, beat.camera, 0.15f);
  EXPECT_GT(counts.sky, 0);
  EXPECT_GT(counts.hits, 0);

  rig::Program reflection = scene::showProgram(3);
  const std::vector<GLuint> inputs = {scene::exactTexture(gbuffer[0]), scene::exactTexture(gbuffer[1]),
                                      scene::exactTexture(gbuffer[2]), noise};
  const rig::Image reflections =
      rig::render(reflection.name, kBeatWidth, kBeatHeight, scene::beatOptions(noise, beat, inputs, 1));
  glDeleteTextures(3, inputs.data());
  glDeleteProgram(reflection.name);
  int nonZero = 0;
  for (float v : reflections.rgba) nonZero += v != 0.0f;
  EXPECT_EQ(nonZero, 0) << "the city's reflection image is zero everywhere";

  int blocks = 0, litDark = 0, litAtLowerThreshold = 0;
  const rig::Image dark = windowsSeen(gbuffer[1], noise, beat, {});
  const rig::Image lower = windowsSeen(gbuffer[1], noise, beat, {{"uBuildingLights", {0.9f}}});
  for (size_t i = 0; i < dark.rgba.size(); i += 4) {
    blocks += dark.rgba[i + 3] == 1.0f;
    litDark += dark.rgba[i] + dark.rgba[i + 1] + dark.rgba[i + 2] != 0.0f;
    litAtLowerThreshold += lower.rgba[i] + lower.rgba[i + 1] + lower.rgba[i + 2] > 0.0f;
  }
  EXPECT_GT(blocks, 0);
  EXPECT_EQ(litDark, 0) << "uBuildingLights 1 lights no window";
  EXPECT_GT(litAtLowerThreshold, 0) << "the same view does show windows at a lower threshold";
}

TEST(City, GroundFollowsTheNoiseAndFacesUp) {
  // Looking straight down at flat ground between the blocks: the surface is at -4 x green.
  const GLuint noise = scene::flatNoise(0.0f, 0.5f);
  rig::Program program =
      scene::probeProgram(scene::kCityScene,
                          "void main() {\n"
                          "  vec3 p = vec3(35.0 + gl_FragCoord.x, -2.0 + gl_FragCoord.y * 0.5, 35.0);\n"
                          "  vec4 m;\n"
                          "  float d = fField(p, m);\n"
                          "  vec4 b;\n"
                          "  float building = fBuildings(p, b);\n"
                          "  Hit hit = Hit(0.0, p, vec3(0.0), m);\n"
                          "  outColor0 = vec4(d, m.w, building, Normal(hit).y);\n"
                          "}\n");
  rig::RenderOptions options;
  options.inputs = {noise, noise, noise, noise};
  const rig::Image image = rig::render(program.name, 4, 4, options);
  int groundSamples = 0;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const auto v = image.at(x, y);
      const float height = -2.0f + (y + 0.5f) * 0.5f;
      const float ground = height + 2.0f;
      if (v[2] <= ground + 0.01f) continue;  // a block is (nearly) as near here
      ++groundSamples;
      EXPECT_NEAR(v[0], ground, 1e-5f);
      EXPECT_EQ(v[1], 1.0f) << "ground object id";
      EXPECT_NEAR(v[3], 1.0f, 1e-4f) << "flat ground faces up";
    }
  }
  EXPECT_GT(groundSamples, 0);
  glDeleteProgram(program.name);
  glDeleteTextures(1, &noise);
}

TEST(City, WindowsFollowTheThreshold) {
  // BuildingMaterial over 64 x 64 points of a block's face, one window cell per point.
  const std::string body =
      "void main() {\n"
      "  vec3 p = vec3(floor(gl_FragCoord.x) * 2.0 - 60.0, floor(gl_FragCoord.y) * 0.25 - 6.0, 100.0);\n"
      "  Material a = BuildingMaterial(Hit(0.0, vec3(0.0), vec3(0.0), vec4(p, 2.0)), 0.7);\n"
      "  Material b = BuildingMaterial(Hit(0.0, vec3(0.0), vec3(0.0), vec4(p.zyx, 2.0)), 0.7);\n"
      "  bool plain = a.albedo == vec3(0.2) && a.specularity == 0.0 && a.roughness == 0.0 &&\n"
      "               a.reflectivity == 0.0 && a.blur == 0.0 && a.metallicity == 0.0;\n"
      "  outColor0 = vec4(a.additive, (plain ? 1.0 : 0.0) + (a.additive == b.additive ? 2.0 : 0.0));\n"
      "}\n";
  rig::Program program = scene::probeProgram(scene::kCityScene, body);
  auto windows = [&](float threshold, float flash) {
    rig::RenderOptions options;
    options.uniforms = [=](GLuint p) {
      glUniform1f(glGetUniformLocation(p, "uBuildingLights"), threshold);
      glUniform1f(glGetUniformLocation(p, "uFlash"), flash);
    };
    return rig::render(program.name, 64, 64, options);
  };
  struct Case {
    float threshold, flash, lowestLitShare, highestLitShare;
  };
  const Case cases[] = {{1.0f, 25.0f, 0.0f, 0.0f}, {0.99f, 1.0f, 0.002f, 0.03f}, {0.9f, 1.0f, 0.07f, 0.13f}};
  for (const Case& c : cases) {
    SCOPED_TRACE("threshold " + std::to_string(c.threshold));
    const rig::Image image = windows(c.threshold, c.flash);
    int lit = 0, wrongMaterial = 0, outOfRange = 0;
    for (int i = 0; i < 64 * 64; ++i) {
      const float* px = &image.rgba[static_cast<size_t>(i) * 4];
      // w is 3 for the plain dark material with a face mapping symmetric in x and z.
      wrongMaterial += px[3] != 3.0f;
      for (int k = 0; k < 3; ++k) outOfRange += !(px[k] >= 0.0f && px[k] <= c.flash * 1.0001f);
      if (px[0] + px[1] + px[2] > 0.0f) ++lit;
    }
    EXPECT_EQ(wrongMaterial, 0);
    EXPECT_EQ(outOfRange, 0) << "window light is finite, non-negative and at most uFlash";
    EXPECT_GE(lit, static_cast<int>(c.lowestLitShare * 4096));
    EXPECT_LE(lit, static_cast<int>(c.highestLitShare * 4096));
  }
  // Brightness scales with uFlash; a new threshold draws an unrelated pattern.
  const rig::Image one = windows(0.9f, 1.0f), three = windows(0.9f, 3.0f), other = windows(0.92673f, 1.0f);
  int moved = 0, litInOne = 0;
  for (size_t i = 0; i < one.rgba.size(); i += 4) {
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(three.rgba[i + k], 3.0f * one.rgba[i + k], 1e-5f);
    const bool litOne = one.rgba[i] + one.rgba[i + 1] + one.rgba[i + 2] > 0.0f;
    const bool litOther = other.rgba[i] + other.rgba[i + 1] + other.rgba[i + 2] > 0.0f;
    litInOne += litOne;
    moved += litOne && !litOther;
  }
  EXPECT_GT(moved, litInOne / 2);
  glDeleteProgram(program.name);
}

TEST(City, RingAndSphereGlowAndLightWhatFacesThem) {
  // fEmissive at the ring's tube centre and the sphere's centre; Lighting at a point 2 units
  // from the ring's tube (off the ring's plane) with the normal towards it and away from it.
  const std::string body =
      "void main() {\n"
      "  int i = int(gl_FragCoord.x);\n"
      "  vec4 m;\n"
      "  if (i == 0) { float d = fEmissive(vec3(-230.0, -5.0 - uTorusFloatY, -380.0), m); outColor0 = "
      "vec4(m.xyz, d); }\n"
      "  else if (i == 1) { float d = fEmissive(vec3(-600.0, 2.0, -700.0), m); outColor0 = vec4(m.xyz, d); "
      "}\n"
      "  else if (i == 2) { outColor0 = vec4(vec3(fEmissive(vec3(-600.0, 2.0, -700.0)) - "
      "fEmissive(vec3(-600.0, 2.0, -700.0), m)), m.w); }\n"
      "  else {\n"
      "    vec3 p = vec3(-230.0, -5.0 - uTorusFloatY, -377.0);\n"
      "    vec3 n = i == 3 ? vec3(0.0, 0.0, -1.0) : vec3(0.0, 0.0, 1.0);\n"
      "    Ray ray = Ray(p + vec3(5.0, 0.0, 0.0), vec3(-1.0, 0.0, 0.0));\n"
      "    Hit hit = Hit(5.0, p, n, vec4(p, 1.0));\n"
      "    Material mat = Material(vec3(2.0), vec3(0.0), 0.0, 0.0, 0.0, 0.0, 0.0);\n"
      "    outColor0 = vec4(Lighting(LightData(ray, hit, mat)), 0.0);\n"
      "  }\n"
      "}\n";
  rig::Program program = scene::probeProgram(scene::kCityScene, body);
  const GLuint noise = scene::flatNoise(0.0f, 0.0f);
  for (float floatY : {0.0f, -30.0f}) {
    SCOPED_TRACE("uTorusFloatY " + std::to_string(floatY));
    rig::RenderOptions options;
    options.inputs = {noise, noise, noise, noise};
    options.uniforms = [=](GLuint p) {
      glUniform1f(glGetUniformLocation(p, "uFlash"), 3.0f);
      glUniform1f(glGetUniformLocation(p, "uTorusFloatY"), floatY);
    };
    const rig::Image image = rig::render(program.name, 5, 1, options);
    const auto ring = image.at(0, 0), sphere = image.at(1, 0), oneArgument = image.at(2, 0);
    const auto facing = image.at(3, 0), away = image.at(4, 0);
    EXPECT_NEAR(ring[3], -1.0f, 1e-4f);
    EXPECT_NEAR(ring[0], 60.0f, 1e-4f);  // (20, 1, 6) x uFlash
    EXPECT_NEAR(ring[1], 3.0f, 1e-4f);
    EXPECT_NEAR(ring[2], 18.0f, 1e-4f);
    EXPECT_NEAR(sphere[3], -8.0f, 1e-4f);
    EXPECT_EQ(sphere[0], 5.0f);  // the sphere's glow does not follow uFlash
    EXPECT_EQ(sphere[1], 2.0f);
    EXPECT_EQ(sphere[2], 1.0f);
    EXPECT_EQ(oneArgument[0], 0.0f);
    EXPECT_EQ(oneArgument[3], -1.0f);
    // Two units from the tube: the glow is divided by 1 + 2^3; albedo 2.
    const float expected[3] = {60.0f * 2.0f / 9.0f, 3.0f * 2.0f / 9.0f, 18.0f * 2.0f / 9.0f};
    for (size_t c = 0; c < 3; ++c) {
      EXPECT_NEAR(facing[c], expected[c], expected[c] * 2e-3f);
      EXPECT_EQ(away[c], 0.0f);
    }
  }
  glDeleteTextures(1, &noise);
  glDeleteProgram(program.name);
}

TEST(City, FieldMatchesTheCpuModel) {
  // fField and its object id against the union worked out on the CPU: ring and sphere, the
  // ground on a flat stand-in texture (green 0.25: y = -1), and the block of each point's
  // cell. uTorusFloatY -30 puts the ring's centre at y = 25.
  const float floatY = -30.0f;
  std::vector<Vec3> points = spreadPoints(40, 7u, {-300, -3, -300}, {300, 45, 300});
  const std::vector<Vec3> nearGlow = {{-230.5f, 25.0f, -380.0f}, {-270.0f, 66.5f, -379.0f},
                                      {-310.0f, 25.0f, -382.5f}, {-600.0f, 2.0f, -709.0f},
                                      {-591.0f, 3.0f, -700.0f},  {-600.0f, 12.0f, -700.0f}};
  points.insert(points.end(), nearGlow.begin(), nearGlow.end());
  const GLuint noise = scene::flatNoise(0.0f, 0.25f);
  rig::RenderOptions options;
  options.inputs = {noise, noise, noise, noise};
  options.uniforms = [=](GLuint p) {
    glUniform1f(glGetUniformLocation(p, "uTorusFloatY"), floatY);
    glUniform1f(glGetUniformLocation(p, "uFlash"), 1.0f);
  };
  const auto field = scene::probeAtPoints(scene::kCityScene,
                                          "  vec4 m;\n"
                                          "  float d = fField(p, m);\n"
                                          "  outColor0 = vec4(d, m.w, 0.0, 0.0);\n",
                                          points, options);
  int blocks = 0, ground = 0, glow = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const Vec3& p = points[i];
    SCOPED_TRACE("point " + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]));
    struct Candidate {
      float distance, id;
    };
    const Candidate candidates[] = {{city_field::cityGlow({p[0], p[1], p[2]}, floatY), -1.0f},
                                    {p[1] + 1.0f, 1.0f},
                                    {city_field::buildings({p[0], p[1], p[2]}), 2.0f}};
    Candidate nearest = candidates[0];
    float runnerUp = 1e30f;
    for (size_t k = 1; k < 3; ++k) {
      if (candidates[k].distance < nearest.distance) {
        runnerUp = nearest.distance;
        nearest = candidates[k];
      } else {
        runnerUp = std::fmin(runnerUp, candidates[k].distance);
      }
    }
    // The hash behind a block's turn, lean and size amplifies rounding (fused multiply-adds on
    // the GPU) to about 1e-3 in its outputs, which moves a block's surface by up to a tenth.
    const float tolerance = nearest.id == 2.0f ? 0.15f : 2e-3f;
    EXPECT_NEAR(field[i][0], nearest.distance, tolerance);
    if (runnerUp - nearest.distance > 2.0f * tolerance) {
      EXPECT_EQ(field[i][1], nearest.id);
    }
    blocks += nearest.id == 2.0f;
    ground += nearest.id == 1.0f;
    glow += nearest.id == -1.0f;
  }
  EXPECT_GT(blocks, 0);
  EXPECT_GT(ground, 0);
  EXPECT_GT(glow, 0);
  glDeleteTextures(1, &noise);
}

TEST(City, MaterialsByObjectId) {
  // GetMaterial for each object id, and the building windows against the CPU's hash and
  // colour model, on every face orientation of a block and at two thresholds.
  struct Case {
    const char* name;
    std::array<float, 4> id;
    scene::MaterialFields expected;
  };
  const float flash = 2.5f;
  const Case cases[] = {
      {"glow", {20.0f, 1.0f, 6.0f, -1.0f}, {0, 0, 0, 20, 1, 6, 0, 0, 0, 0, 0}},
      {"ground", {3.0f, -1.0f, 7.0f, 1.0f}, {2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"nothing hit", {0.0f, 0.0f, 0.0f, 0.0f}, {2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  std::vector<Vec3> points;
  std::vector<std::array<float, 4>> ids;
  for (const Case& c : cases) {
    points.push_back({1.0f, 2.0f, 3.0f});
    ids.push_back(c.id);
  }
  // Block-frame points on faces where x or z is the larger coordinate, either sign.
  const std::vector<Vec3> windows = spreadPoints(48, 11u, {-7, -60, -7}, {7, 40, 7});
  for (const Vec3& w : windows) {
    points.push_back({0.0f, 0.0f, 0.0f});
    ids.push_back({w[0], w[1], w[2], 2.0f});
  }
  for (float threshold : {0.0f, 0.9f}) {
    SCOPED_TRACE("uBuildingLights " + std::to_string(threshold));
    rig::RenderOptions options;
    options.uniforms = [=](GLuint p) {
      glUniform1f(glGetUniformLocation(p, "uBuildingLights"), threshold);
      glUniform1f(glGetUniformLocation(p, "uFlash"), flash);
    };
    const auto materials = scene::materialsAt(scene::kCityScene, points, ids, options);
    for (size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(cases[i].name);
      for (size_t f = 0; f < materials[i].size(); ++f) EXPECT_EQ(materials[i][f], cases[i].expected[f]) << f;
    }
    int lit = 0;
    for (size_t i = 0; i < windows.size(); ++i) {
      const auto& m = materials[std::size(cases) + i];
      SCOPED_TRACE("window point " + std::to_string(i));
      const Vec3 light = scene::windowLight(windows[i], 0.7f, threshold, flash);
      for (size_t c = 0; c < 3; ++c) {
        EXPECT_EQ(m[c], 0.2f) << "albedo";
        EXPECT_NEAR(m[3 + c], light[c], scene::windowTolerance(threshold, flash));
      }
      for (size_t f = 6; f < m.size(); ++f) EXPECT_EQ(m[f], 0.0f);
      lit += light[0] + light[1] + light[2] > 0.0f;
    }
    EXPECT_GT(lit, 0);
  }
}

}  // namespace
