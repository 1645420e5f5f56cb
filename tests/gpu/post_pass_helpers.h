// Small helpers shared by the post-processing pass tests: build a show program (checking it with
// the reference GLSL front end and the driver), and make synthetic input images.
//
//   rig::Program p = post::showProgram(13);          // fails the test if it does not build
//   GLuint in = post::texture(8, 8, [](int x, int y) { return post::Rgba{1, 0, 0, 400}; });
//   rig::Image out = rig::render(p.name, 8, 8, post::inputs({in}));
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/gl_rig.h"

namespace post {

using Rgba = std::array<float, 4>;

using rig::joined;
using rig::showProgram;

inline std::vector<float> pixels(int width, int height, const std::function<Rgba(int x, int y)>& colour) {
  std::vector<float> rgba;
  rgba.reserve(static_cast<size_t>(width * height * 4));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba c = colour(x, y);
      rgba.insert(rgba.end(), c.begin(), c.end());
    }
  }
  return rgba;
}

inline GLuint texture(int width, int height, const std::function<Rgba(int x, int y)>& colour) {
  return rig::makeTexture(width, height, pixels(width, height, colour));
}

inline GLuint flat(int width, int height, Rgba colour) {
  return texture(width, height, [colour](int, int) { return colour; });
}

// Render options with the given inputs as uImages[0..] and an optional uniform setter.
inline rig::RenderOptions inputs(std::vector<GLuint> textures, std::function<void(GLuint)> uniforms = {}) {
  rig::RenderOptions options;
  options.inputs = std::move(textures);
  options.uniforms = std::move(uniforms);
  return options;
}

// Sets a float uniform by name on the current program (ignored when the program lacks it).
inline void setFloat(GLuint program, const char* name, float value) {
  glUniform1f(glGetUniformLocation(program, name), value);
}

}  // namespace post
