// A single-precision CPU copy of the shader library's core hash h4 and its widened forms,
// for checking the GPU's hash values and for predicting generated patterns in tests.
//
//   std::array<float, 4> v = hashref::h4(1.0f);  // about (0.167, 0.201, 0.911, 0.617)
#pragma once

#include <array>
#include <cmath>

namespace hashref {

using Vec4 = std::array<float, 4>;

inline float fract(float x) { return x - std::floor(x); }

// Same operations in the same order as the GLSL text, every intermediate rounded to float.
// GLSL leaves the summation order of dot() free; llvmpipe adds the products from the last to
// the first, and so does this copy, which makes it agree with llvmpipe bit for bit.
inline Vec4 h4(Vec4 p) {
  const Vec4 multipliers{1031.0f, 0.1030f, 0.0973f, 0.1099f};
  for (int i = 0; i < 4; ++i) p[i] = fract(p[i] * multipliers[i]);
  const Vec4 swizzled{p[3] + 19.19f, p[2] + 19.19f, p[0] + 19.19f, p[1] + 19.19f};  // wzxy
  float k = p[3] * swizzled[3];
  for (int i = 2; i >= 0; --i) k += p[i] * swizzled[i];
  for (float& c : p) c += k;
  return {fract((p[0] + p[1]) * p[2]), fract((p[0] + p[2]) * p[1]), fract((p[1] + p[2]) * p[3]),
          fract((p[2] + p[3]) * p[0])};
}

inline Vec4 h4(float p) { return h4(Vec4{p, p, p, p}); }
inline Vec4 h4(float x, float y) { return h4(Vec4{x, y, x, y}); }
inline Vec4 h4(float x, float y, float z) { return h4(Vec4{x, y, z, x}); }
inline float h1(float p) { return h4(p)[0]; }
inline float h1(float x, float y) { return h4(x, y)[0]; }
inline float h1(float x, float y, float z) { return h4(x, y, z)[0]; }

// Distance between two hash values on the unit circle: fract() makes 0.9999 and 0.0001
// neighbours, and a one-ulp difference before the last fract() can land on either side.
inline float circularDistance(float a, float b) {
  const float d = std::fabs(a - b);
  return std::fmin(d, 1.0f - d);
}

}  // namespace hashref
