// Single-precision CPU copies of the shader library's 2-D value noise and fractal sums (plain
// and periodic), built on hashref::h4, for predicting the generated textures in tests.
//
//   float r = noiseref::perlin({0.25f, 0.5f}, 8.0f, 15, 2.0f, 0.5f);  // the noise texture's red
#pragma once

#include <array>
#include <cmath>

#include "tests/support/hash_reference.h"

namespace noiseref {

using Vec2 = std::array<float, 2>;

// GLSL's mod: never negative for a positive period.
inline float glslMod(float x, float y) { return x - y * std::floor(x / y); }
inline float mix(float a, float b, float t) { return a * (1.0f - t) + b * t; }
inline float smooth(float w) { return w * w * (3.0f - 2.0f * w); }

// Blends the four lattice values around v by the smoothed fractions; corner(cx, cy) gives the
// value at floor(v) + (cx, cy).
template <typename Corner>
float blendCorners(Vec2 v, Corner corner) {
  const float fx = std::floor(v[0]), fy = std::floor(v[1]);
  const float wx = smooth(v[0] - fx), wy = smooth(v[1] - fy);
  return mix(mix(corner(fx, fy), corner(fx + 1.0f, fy), wx),
             mix(corner(fx, fy + 1.0f), corner(fx + 1.0f, fy + 1.0f), wx), wy);
}

// Plain value noise: the hash of each corner itself.
inline float snoise(Vec2 v) {
  return blendCorners(v, [](float x, float y) { return hashref::h1(x, y); });
}

// Periodic value noise: v scaled by s, corners wrapped into [0, s) and moved by 11.
inline float snoise(Vec2 v, Vec2 s) {
  return blendCorners({v[0] * s[0], v[1] * s[1]}, [s](float x, float y) {
    return hashref::h1(glslMod(x, s[0]) + 11.0f, glslMod(y, s[1]) + 11.0f);
  });
}

// Normalised fractal sum of plain noise: the point is scaled by f per octave.
inline float perlin(Vec2 v, int octaves, float f, float w) {
  float t = 0.0f, a = 0.0f, b = 1.0f;
  for (int i = 0; i < octaves; ++i) {
    t += snoise(v) * b;
    a += b;
    b *= w;
    v = {v[0] * f, v[1] * f};
  }
  return t / a;
}

// Normalised fractal sum of periodic noise with the same period on both axes: the period is
// multiplied by f per octave, the point stays.
inline float perlin(Vec2 v, float period, int octaves, float f, float w) {
  Vec2 s{period, period};
  v = {glslMod(v[0], s[0]), glslMod(v[1], s[1])};
  float t = 0.0f, a = 0.0f, b = 1.0f;
  for (int i = 0; i < octaves; ++i) {
    t += snoise(v, s) * b;
    a += b;
    b *= w;
    s = {s[0] * f, s[1] * f};
  }
  return t / a;
}

}  // namespace noiseref
