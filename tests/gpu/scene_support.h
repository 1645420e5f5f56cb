// Helpers shared by the city and water scene tests: the scene fragments with a test-only main
// after them, stand-in and real noise textures, a hand-made camera, and decoding of the
// G-buffer's packed normal.
//
//   GLuint noise = scene::flatNoise(0.5f, 0.25f);
//   scene::Camera camera = scene::lookAlong({0, 150, 0}, {0, 1, 0}, 0.5f, 16.0f / 12.0f);
//   rig::Program p = scene::showProgram(2);
//   auto gbuffer = rig::renderAll(p.name, 16, 12, scene::options(noise, camera, {{"uFlash", 1}}));
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "player/curves.h"
#include "show/string_table.h"
#include "show/timeline.h"
#include "tests/support/city_field.h"
#include "tests/support/gl_rig.h"

namespace scene {

using Vec3 = std::array<float, 3>;

// The fragments of each scene's G-buffer program up to and including the scene fragment, so
// that a probe main can call any scene function.
inline const std::vector<int> kCityScene = {0, 5, 1, 2, 6, 7, 8, 9};
inline const std::vector<int> kWaterScene = {0, 48, 1, 2, 6, 7, 49, 50};

using rig::joined;
using rig::showProgram;

// `count` repeatable pseudo-random points in the box from `low` to `high`.
inline std::vector<Vec3> spreadPoints(int count, std::uint32_t seed, Vec3 low, Vec3 high) {
  std::vector<Vec3> points;
  for (int i = 0; i < count; ++i) {
    Vec3 p;
    for (size_t c = 0; c < 3; ++c) {
      seed = seed * 1664525u + 1013904223u;
      p[c] = low[c] + (high[c] - low[c]) * static_cast<float>(seed >> 8) / 16777216.0f;
    }
    points.push_back(p);
  }
  return points;
}

// The scene's fragments followed by `body` (declarations and a main).
inline rig::Program probeProgram(const std::vector<int>& sceneFragments, const std::string& body) {
  std::vector<std::string> fragments;
  for (int index : sceneFragments) fragments.emplace_back(show::StringTable[index]);
  fragments.push_back(body);
  return rig::checkedProgram(fragments);
}

// Runs `statements` once per point with `vec3 p` set to the point (up to 64 points, one pixel
// each) after the scene's fragments; the statements set outColor0.
inline std::vector<std::array<float, 4>> probeAtPoints(const std::vector<int>& sceneFragments,
                                                       const std::string& statements,
                                                       const std::vector<Vec3>& points,
                                                       rig::RenderOptions options) {
  rig::Program program = probeProgram(sceneFragments,
                                      "uniform vec3 uPoints[64];\n"
                                      "void main() {\n"
                                      "  vec3 p = uPoints[int(gl_FragCoord.x)];\n" +
                                          statements + "}\n");
  const auto setOthers = options.uniforms;
  options.uniforms = [&](GLuint p) {
    if (setOthers) setOthers(p);
    glUniform3fv(glGetUniformLocation(p, "uPoints"), static_cast<GLsizei>(points.size()), points[0].data());
  };
  const rig::Image image = rig::render(program.name, static_cast<int>(points.size()), 1, options);
  glDeleteProgram(program.name);
  std::vector<std::array<float, 4>> values;
  for (int i = 0; i < image.width; ++i) values.push_back(image.at(i, 0));
  return values;
}

// All seven fields of a Material, in declaration order.
using MaterialFields = std::array<float, 11>;

// The scene's GetMaterial for hits at points[i] with material vectors ids[i] (up to 64).
inline std::vector<MaterialFields> materialsAt(const std::vector<int>& sceneFragments,
                                               const std::vector<Vec3>& points,
                                               const std::vector<std::array<float, 4>>& ids,
                                               rig::RenderOptions options) {
  rig::Program program =
      probeProgram(sceneFragments,
                   "uniform vec3 uPoints[64];\n"
                   "uniform vec4 uIds[64];\n"
                   "void main() {\n"
                   "  int i = int(gl_FragCoord.x);\n"
                   "  Material a = GetMaterial(Hit(1.0, uPoints[i], vec3(0.0, 1.0, 0.0), uIds[i]));\n"
                   "  int row = int(gl_FragCoord.y);\n"
                   "  if (row == 0) outColor0 = vec4(a.albedo, a.specularity);\n"
                   "  else if (row == 1) outColor0 = vec4(a.additive, a.roughness);\n"
                   "  else outColor0 = vec4(a.reflectivity, a.blur, a.metallicity, 0.0);\n"
                   "}\n");
  const auto setOthers = options.uniforms;
  options.uniforms = [&](GLuint p) {
    if (setOthers) setOthers(p);
    glUniform3fv(glGetUniformLocation(p, "uPoints"), static_cast<GLsizei>(points.size()), points[0].data());
    glUniform4fv(glGetUniformLocation(p, "uIds"), static_cast<GLsizei>(ids.size()), ids[0].data());
  };
  const rig::Image image = rig::render(program.name, static_cast<int>(points.size()), 3, options);
  glDeleteProgram(program.name);
  std::vector<MaterialFields> materials;
  for (int i = 0; i < image.width; ++i) {
    const auto a = image.at(i, 0), b = image.at(i, 1), c = image.at(i, 2);
    materials.push_back({a[0], a[1], a[2], b[0], b[1], b[2], a[3], b[3], c[0], c[1], c[2]});
  }
  return materials;
}

// The window light of a block surface at `p` in the block's own frame: the building material's
// additive colour, worked out on the CPU.
inline Vec3 windowLight(Vec3 p, float hue, float threshold, float flash) {
  if (std::fabs(p[0]) > std::fabs(p[2])) std::swap(p[0], p[2]);
  const city_field::Vec4 rand = city_field::h4(
      city_field::Vec2{std::floor(p[0] * 0.5f) + threshold, std::floor(p[1] * 4.0f) + threshold});
  const float above = (rand.y - threshold) / (1.0f - threshold);
  const float value = above >= 0.0f ? above * above * above * above * flash : 0.0f;
  const float h = hue + 0.35f * rand.x, saturation = 0.7f + 0.3f * rand.z;
  const float offsets[3] = {1.0f, 2.0f / 3.0f, 1.0f / 3.0f};
  Vec3 rgb;
  for (size_t c = 0; c < 3; ++c) {
    const float channel =
        std::fmin(1.0f, std::fmax(0.0f, std::fabs(city_field::fract(offsets[c] + h) * 6.0f - 3.0f) - 1.0f));
    rgb[c] = value * (1.0f + (channel - 1.0f) * saturation);
  }
  return rgb;
}

// How far a GPU window light may stray from windowLight: the hash's outputs differ from the
// CPU's by up to about 2e-3 (fused multiply-adds), which the fourth power above the threshold
// amplifies by up to 4 / (1 - threshold), relative to uFlash.
inline float windowTolerance(float threshold, float flash) {
  return (1e-3f + 8e-3f / (1.0f - threshold)) * flash;
}

// A repeating 4 x 4 noise texture of constant channels: flat ground and flat water, so that
// geometry is known exactly.
inline GLuint flatNoise(float red, float green) {
  std::vector<float> rgba;
  for (int i = 0; i < 16; ++i) rgba.insert(rgba.end(), {red, green, 0.0f, 0.0f});
  return rig::makeTexture(4, 4, rgba, GL_LINEAR, GL_REPEAT);
}

// The show's own noise texture, drawn once per process by the noise program at its real size.
inline GLuint showNoise() {
  static GLuint texture = 0;
  if (texture != 0) return texture;
  rig::Program program = showProgram(1);
  const rig::Image image = rig::render(program.name, 1024, 1024);
  glDeleteProgram(program.name);
  texture = rig::makeTexture(1024, 1024, image.rgba, GL_LINEAR, GL_REPEAT);
  return texture;
}

// uV and uFrustum as the frame renderer sends them (untransposed, column j of uV holds row j of
// the camera rotation and then the position).
struct Camera {
  float uV[16] = {};
  float uFrustum[16] = {};
};

inline Vec3 normalized(Vec3 v) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] / length, v[1] / length, v[2] / length};
}

inline Vec3 cross(Vec3 a, Vec3 b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

inline float dot(Vec3 a, Vec3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A camera at `position` looking along `forward`, with the vertical half-angle `halfAngle`.
inline Camera lookAlong(Vec3 position, Vec3 forward, float halfAngle, float aspect) {
  const Vec3 f = normalized(forward);
  const Vec3 worldUp = std::fabs(f[1]) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
  const Vec3 right = normalized(cross(worldUp, f));
  const Vec3 up = cross(f, right);
  Camera camera;
  for (int j = 0; j < 3; ++j) {
    camera.uV[4 * j + 0] = right[static_cast<size_t>(j)];
    camera.uV[4 * j + 1] = up[static_cast<size_t>(j)];
    camera.uV[4 * j + 2] = f[static_cast<size_t>(j)];
  }
  camera.uV[12] = position[0];
  camera.uV[13] = position[1];
  camera.uV[14] = position[2];
  camera.uV[15] = 1.0f;
  const float t = std::tan(halfAngle);
  const float corners[4][2] = {{-aspect * t, -t}, {aspect * t, -t}, {-aspect * t, t}, {aspect * t, t}};
  for (int k = 0; k < 4; ++k) {
    camera.uFrustum[4 * k + 0] = corners[k][0];
    camera.uFrustum[4 * k + 1] = corners[k][1];
    camera.uFrustum[4 * k + 2] = 1.0f;
  }
  return camera;
}

// The world direction of the camera ray through screen position (u, v) in [0, 1]^2, the same
// blend and rotation the common header makes.
inline Vec3 rayDirection(const Camera& camera, float u, float v) {
  Vec3 bottom, top, d;
  for (size_t c = 0; c < 3; ++c) {
    bottom[c] = camera.uFrustum[c] + (camera.uFrustum[4 + c] - camera.uFrustum[c]) * u;
    top[c] = camera.uFrustum[8 + c] + (camera.uFrustum[12 + c] - camera.uFrustum[8 + c]) * u;
    d[c] = bottom[c] + (top[c] - bottom[c]) * v;
  }
  Vec3 world;
  for (size_t j = 0; j < 3; ++j)
    world[j] = dot(d, {camera.uV[4 * j], camera.uV[4 * j + 1], camera.uV[4 * j + 2]});
  return normalized(world);
}

inline Vec3 cameraPosition(const Camera& camera) { return {camera.uV[12], camera.uV[13], camera.uV[14]}; }

using Uniforms = std::vector<std::pair<std::string, std::vector<float>>>;

inline void setUniforms(GLuint program, const Uniforms& uniforms) {
  for (const auto& [name, value] : uniforms) {
    const GLint location = glGetUniformLocation(program, name.c_str());
    const GLsizei count = 1;
    switch (value.size()) {
      case 1:
        glUniform1fv(location, count, value.data());
        break;
      case 2:
        glUniform2fv(location, count, value.data());
        break;
      case 3:
        glUniform3fv(location, count, value.data());
        break;
      default:
        glUniform4fv(location, count, value.data());
        break;
    }
  }
}

inline void setCamera(GLuint program, const Camera& camera) {
  glUniformMatrix4fv(glGetUniformLocation(program, "uV"), 1, GL_FALSE, camera.uV);
  glUniformMatrix4fv(glGetUniformLocation(program, "uFrustum"), 1, GL_FALSE, camera.uFrustum);
}

// Options for a scene pass: the noise as uImages[3] (units 0 to 2 get it too, unread), the
// camera, no shake unless `uniforms` sets one, and the given uniforms.
inline rig::RenderOptions sceneOptions(GLuint noise, const Camera& camera, Uniforms uniforms,
                                       std::vector<GLuint> inputs = {}, int attachments = 3) {
  rig::RenderOptions options;
  options.inputs = inputs.empty() ? std::vector<GLuint>{noise, noise, noise, noise} : std::move(inputs);
  options.attachments = attachments;
  options.uniforms = [camera, uniforms](GLuint program) {
    const float noShake[3] = {0.0f, 0.0f, 0.0f};
    glUniform3fv(glGetUniformLocation(program, "uShake"), 1, noShake);
    setUniforms(program, uniforms);
    setCamera(program, camera);
  };
  return options;
}

// What the frame renderer would send to a scene pass at `beats` on a screen of the given size:
// the camera, uSeconds and uBeats, and every curve of the scene by its uniform's name.
struct SceneBeat {
  int scene = -1;
  Camera camera;
  Uniforms uniforms;
};

inline SceneBeat sceneAt(float beats, int screenWidth, int screenHeight) {
  SceneBeat result;
  result.scene = player::findScene(beats);
  if (result.scene < 0) return result;
  player::FrameState frame;
  player::evaluateScene(frame, result.scene, player::sceneLocalTime(result.scene, beats), screenWidth,
                        screenHeight);
  std::memcpy(result.camera.uV, frame.uV, sizeof frame.uV);
  std::memcpy(result.camera.uFrustum, frame.uFrustum, sizeof frame.uFrustum);
  result.uniforms.push_back({"uSeconds", {beats / 1.4f}});
  result.uniforms.push_back({"uBeats", {beats}});
  const show::SceneCurves& curves = show::SceneCurveTable[result.scene];
  for (int i = 0; i < curves.curveCount; ++i) {
    const show::CurveDesc& curve = show::CurveTable[show::firstCurve(curves) + i];
    const float* values = frame.uniformValues[i];
    result.uniforms.push_back(
        {show::StringTable[curve.nameIndex],
         std::vector<float>(values, values + (curve.componentCount < 4 ? curve.componentCount : 4))});
  }
  return result;
}

// Options for a scene pass at a scene's beat: the show's uniforms, camera shake included.
inline rig::RenderOptions beatOptions(GLuint noise, const SceneBeat& beat, std::vector<GLuint> inputs = {},
                                      int attachments = 3) {
  rig::RenderOptions options;
  options.inputs = inputs.empty() ? std::vector<GLuint>{noise, noise, noise, noise} : std::move(inputs);
  options.attachments = attachments;
  options.setStandardUniforms = false;
  options.uniforms = [beat](GLuint program) {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glUniform2f(glGetUniformLocation(program, "uResolution"), static_cast<float>(viewport[2]),
                static_cast<float>(viewport[3]));
    setUniforms(program, beat.uniforms);
    setCamera(program, beat.camera);
  };
  return options;
}

inline std::uint32_t bitsOf(float value) {
  std::uint32_t word;
  std::memcpy(&word, &value, sizeof word);
  return word;
}

// The normal packed into attachment 1's w, decoded as the reflection pass decodes it.
inline Vec3 decodeNormal(float packed) {
  const std::uint32_t w = bitsOf(packed);
  const float x = static_cast<float>(w & 32767u) / 16383.5f - 1.0f;
  const float y = static_cast<float>((w >> 15) & 32767u) / 16383.5f - 1.0f;
  float z = std::sqrt(1.0f - std::fmin(1.0f, std::fmax(0.0f, x * x + y * y)));
  if ((w >> 30) == 1u) z = -z;
  return normalized({x, y, z});
}

// The texture holding an image read back from a pass, kept exact for texelFetch.
inline GLuint exactTexture(const rig::Image& image) {
  return rig::makeTexture(image.width, image.height, image.rgba, GL_NEAREST, GL_CLAMP);
}

}  // namespace scene
