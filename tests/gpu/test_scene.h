// A tiny test scene for the ray marcher, the lighting fragment and the deferred mains: a unit
// sphere at (0, 1, 10) on the ground plane y = 0, fog coloured by the ray's direction (so a
// miss reveals where the ray went), and Lighting that returns the albedo. Programs are
// assembled with the show's own strings in the show's order.
//
//   auto program = rig::buildProgram(testscene::sceneProgram(testscene::constants(), main));
//   testscene::Camera camera = testscene::lookingDownMinusZ();
//   rig::renderAll(program.name, 16, 16, {.uniforms = [&](GLuint p) { camera.set(p); }});
#pragma once

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "show/string_table.h"

namespace testscene {

using Vec3 = std::array<float, 3>;

// The scene constants. AO and the reflection factor are switches the library tests for; the
// AO strength and scale are 1 in both scenes of the show.
inline std::string constants(bool ambientOcclusion = true, bool reflections = true, float aoWeight = 1.0f,
                             float aoRadius = 1.0f) {
  std::string text =
      "const float FAR=400.0;\nconst int STEPS=400;\nconst float REFL_NEAR=0.1;\n"
      "const float REFL_FAR=400.0;\nconst int REFL_STEPS=400;\n";
  if (reflections) text += "#define REFL_FACTOR 2\n";
  if (ambientOcclusion) {
    text += "#define AO_WEIGHT float(" + std::to_string(aoWeight) + ")\n#define AO_RADIUS float(" +
            std::to_string(aoRadius) + ")\n";
  }
  return text;
}

// Object ids: 1 sphere, 2 ground; 0 (a miss) gets the default material.
inline const char* const kScene = R"(
uniform vec3 uTestNormal;
vec3 FogColor(Ray ray, float fog) { return ray.direction * 0.5 + 0.5; }
float fField(vec3 p, out vec4 m) {
  float r = length(p - vec3(0.0, 1.0, 10.0)) - 1.0;
  m = vec4(p, 1.0);
  if (p.y < r) { r = p.y; m = vec4(p, 2.0); }
  return r;
}
Material GetMaterial(Hit hit) {
  int id = int(hit.materialId.w);
  if (id == 1)
    return Material(vec3(0.5, 0.25, 0.125), vec3(0.0625, 0.125, 0.25), 0.0, 0.0, 0.5, 0.25, 1.0);
  if (id == 2) return Material(vec3(0.75, 0.5, 0.25), vec3(0.0), 0.0, 0.0, 1.0, 0.5, 0.0);
  return Material(vec3(1.0, 0.0, 1.0), vec3(0.0), 0.0, 0.0, 0.0, 0.0, 0.0);
}
vec3 Lighting(LightData data) { return data.material.albedo; }
vec3 Normal(inout Hit hit) {
  if (uTestNormal != vec3(0.0)) return uTestNormal;
  vec3 p = hit.point;
  float d = fField(p);
  return normalize(vec3(fField(p + vec3(0.001, 0, 0)), fField(p + vec3(0, 0.001, 0)),
                        fField(p + vec3(0, 0, 0.001))) - d);
}
)";

inline const Vec3 kSphereCentre = {0.0f, 1.0f, 10.0f};
inline const Vec3 kGroundAlbedo = {0.75f, 0.5f, 0.25f};
inline const Vec3 kSphereAlbedo = {0.5f, 0.25f, 0.125f};
inline const Vec3 kSphereAdditive = {0.0625f, 0.125f, 0.25f};
inline const Vec3 kDefaultAlbedo = {1.0f, 0.0f, 1.0f};

inline double fieldCpu(const Vec3& p) {
  const double dx = p[0] - kSphereCentre[0], dy = p[1] - kSphereCentre[1], dz = p[2] - kSphereCentre[2];
  return std::min(std::sqrt(dx * dx + dy * dy + dz * dz) - 1.0, double(p[1]));
}

inline Vec3 fogColorCpu(const Vec3& direction) {
  return {direction[0] * 0.5f + 0.5f, direction[1] * 0.5f + 0.5f, direction[2] * 0.5f + 0.5f};
}

// A show program around a pass main: header, constants, noise, distance fields, lighting,
// fog remap, scene, ray marcher, main.
inline std::vector<std::string> sceneProgram(const std::string& constantsText, const std::string& main,
                                             int fogRemapString = show::kFragmentCityFogRemap) {
  const char* const* s = show::StringTable;
  return {s[0],
          constantsText,
          s[1],
          s[2],
          s[show::kFragmentLighting],
          s[fogRemapString],
          kScene,
          s[show::kFragmentRayMarcher],
          main};
}

inline Vec3 normalized(Vec3 v) {
  const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] / l, v[1] / l, v[2] / l};
}

inline float dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline Vec3 reflected(const Vec3& d, const Vec3& n) {
  const float k = 2.0f * dot(d, n);
  return {d[0] - k * n[0], d[1] - k * n[1], d[2] - k * n[2]};
}

// A pinhole camera as the frame renderer uploads it: uV holds the rotation rows and the
// position, uFrustum the four corner directions in view space.
struct Camera {
  Vec3 position{0, 1, 0};
  Vec3 right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
  float tanHalfFov = 0.5f;
  float aspect = 1.0f;

  void set(GLuint program) const {
    const float v[16] = {right[0], up[0], forward[0], 0, right[1],    up[1],       forward[1],  0,
                         right[2], up[2], forward[2], 0, position[0], position[1], position[2], 1};
    const float a = aspect * tanHalfFov, t = tanHalfFov;
    const float f[16] = {-a, -t, 1, 0, a, -t, 1, 0, -a, t, 1, 0, a, t, 1, 0};
    glUniformMatrix4fv(glGetUniformLocation(program, "uV"), 1, GL_FALSE, v);
    glUniformMatrix4fv(glGetUniformLocation(program, "uFrustum"), 1, GL_FALSE, f);
  }

  // World direction through screen position uv ((0, 0) bottom left).
  Vec3 direction(float u, float v) const {
    const float x = (2 * u - 1) * aspect * tanHalfFov, y = (2 * v - 1) * tanHalfFov;
    return normalized({x * right[0] + y * up[0] + forward[0], x * right[1] + y * up[1] + forward[1],
                       x * right[2] + y * up[2] + forward[2]});
  }
};

// From (0, 1, 0) towards -z, away from the sphere: below the horizon only ground, above only sky.
inline Camera lookingDownMinusZ() {
  Camera c;
  c.right = {-1, 0, 0};
  c.forward = {0, 0, -1};
  return c;
}

inline int32_t bitsOf(float f) {
  int32_t i;
  std::memcpy(&i, &f, sizeof i);
  return i;
}

inline float floatOfBits(int32_t i) {
  float f;
  std::memcpy(&f, &i, sizeof f);
  return f;
}

// Draws one rectangle with program into the given RGBA32F textures (attachments 0..n-1),
// with inputs bound as uImages[i], uResolution set to the target size. Unlike the rig's
// render, the targets survive, so one pass can read what the previous one wrote.
template <typename Uniforms>
void drawInto(GLuint program, int width, int height, const std::vector<GLuint>& targets,
              const std::vector<GLuint>& inputs, Uniforms uniforms) {
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  std::vector<GLenum> buffers;
  for (size_t a = 0; a < targets.size(); ++a) {
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + GLenum(a), GL_TEXTURE_2D, targets[a], 0);
    buffers.push_back(GL_COLOR_ATTACHMENT0 + GLenum(a));
  }
  glDrawBuffers(GLsizei(buffers.size()), buffers.data());
  glViewport(0, 0, width, height);
  glUseProgram(program);
  glUniform2f(glGetUniformLocation(program, "uResolution"), float(width), float(height));
  for (size_t i = 0; i < inputs.size(); ++i) {
    glActiveTexture(GL_TEXTURE0 + GLenum(i));
    glBindTexture(GL_TEXTURE_2D, inputs[i]);
    glUniform1i(glGetUniformLocation(program, ("uImages[" + std::to_string(i) + "]").c_str()), GLint(i));
  }
  glActiveTexture(GL_TEXTURE0);
  uniforms(program);
  glRecti(-1, -1, 1, 1);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &framebuffer);
}

// The texels of an RGBA32F texture, rows bottom to top, exactly as stored.
inline std::vector<float> readTexture(GLuint texture, int width, int height) {
  std::vector<float> texels(size_t(width) * size_t(height) * 4);
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
  return texels;
}

}  // namespace testscene
