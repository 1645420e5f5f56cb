// Single-precision CPU copies of the shader library's 2-D value noise and fractal sums (plain
// and periodic), its cellular noises and Voronoi borders, built on hashref::h4, for predicting
// the generated textures and checking the noise functions in tests.
//
//   float r = noiseref::perlin({0.25f, 0.5f}, 8.0f, 15, 2.0f, 0.5f);  // the noise texture's red
//   std::array<float, 4> w = noiseref::worley({1.5f, 2.5f, 0.5f}, {4, 4, 4});
#pragma once

#include <array>
#include <cmath>

#include "tests/support/hash_reference.h"

namespace noiseref {

using Vec2 = std::array<float, 2>;
using Vec3 = std::array<float, 3>;
using Vec4 = std::array<float, 4>;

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

// Value noise on a line and in space, plain and periodic, with the same corner rules.
inline float snoise(float v) {
  const float f = std::floor(v);
  return mix(hashref::h1(f), hashref::h1(f + 1.0f), smooth(v - f));
}
inline float snoise(float v, float s) {
  v *= s;
  const float f = std::floor(v);
  return mix(hashref::h1(glslMod(f, s) + 11.0f), hashref::h1(glslMod(f + 1.0f, s) + 11.0f), smooth(v - f));
}

// Blends the eight lattice values around v: along x, then y, then between the layers along z.
template <typename Corner>
float blendCorners(const Vec3& v, Corner corner) {
  const float fz = std::floor(v[2]), wz = smooth(v[2] - fz);
  auto layer = [&](float z) {
    return blendCorners(Vec2{v[0], v[1]}, [&](float x, float y) { return corner(x, y, z); });
  };
  return mix(layer(fz), layer(fz + 1.0f), wz);
}
inline float snoise(const Vec3& v) {
  return blendCorners(v, [](float x, float y, float z) { return hashref::h1(x, y, z); });
}
inline float snoise(const Vec3& v, const Vec3& s) {
  return blendCorners(Vec3{v[0] * s[0], v[1] * s[1], v[2] * s[2]}, [&s](float x, float y, float z) {
    return hashref::h1(glslMod(x, s[0]) + 11.0f, glslMod(y, s[1]) + 11.0f, glslMod(z, s[2]) + 11.0f);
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

using hashref::fract;

// Plain 2-D cellular noise: (squared distance to the nearest feature point, its cell); the
// first of the 3 x 3 neighbours in row order wins a tie.
inline Vec3 worley(Vec2 v) {
  const float nx = std::floor(v[0]), ny = std::floor(v[1]), fx = fract(v[0]), fy = fract(v[1]);
  Vec3 best{8.0f, 0.0f, 0.0f};
  for (int j = -1; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i) {
      const float gx = static_cast<float>(i), gy = static_cast<float>(j);
      const hashref::Vec4 o = hashref::h4(nx + gx, ny + gy);
      const float rx = gx - fx + o[0], ry = gy - fy + o[1];
      const float d = rx * rx + ry * ry;
      if (d < best[0]) best = {d, nx + gx, ny + gy};
    }
  }
  return best;
}

// Periodic 3-D cellular noise: neighbours one cell outside [0, s) fold back into it.
inline Vec4 worley(Vec3 v, Vec3 s) {
  Vec3 n, f;
  for (size_t c = 0; c < 3; ++c) {
    n[c] = std::floor(v[c] * s[c]);
    f[c] = fract(v[c] * s[c]);
  }
  Vec4 best{8.0f, 0.0f, 0.0f, 0.0f};
  for (int k = -1; k <= 1; ++k) {
    for (int j = -1; j <= 1; ++j) {
      for (int i = -1; i <= 1; ++i) {
        const Vec3 g{static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)};
        Vec3 q;
        for (size_t c = 0; c < 3; ++c) {
          const float cell = n[c] + g[c];
          q[c] = cell < 0.0f ? cell + s[c] : glslMod(cell, s[c]);
        }
        const hashref::Vec4 o = hashref::h4(q[0], q[1], q[2]);
        float d = 0.0f;
        for (size_t c = 0; c < 3; ++c) {
          const float r = g[c] - f[c] + o[c];
          d += r * r;
        }
        if (d < best[0]) best = {d, q[0], q[1], q[2]};
      }
    }
  }
  return best;
}

// Voronoi borders: (distance to the border with the nearest other cell, nearest cell, x of the
// vector to its feature point).
inline Vec4 voronoiFast(Vec2 x) {
  const float nx = std::floor(x[0]), ny = std::floor(x[1]), fx = fract(x[0]), fy = fract(x[1]);
  auto toFeature = [&](int i, int j) {
    const hashref::Vec4 o = hashref::h4(nx + static_cast<float>(i), ny + static_cast<float>(j));
    return Vec2{static_cast<float>(i) + o[0] - fx, static_cast<float>(j) + o[1] - fy};
  };
  float nearest = 8.0f;
  Vec2 mr{0.0f, 0.0f}, cell{0.0f, 0.0f};
  for (int j = -1; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i) {
      const Vec2 r = toFeature(i, j);
      const float d = r[0] * r[0] + r[1] * r[1];
      if (d < nearest) {
        nearest = d;
        mr = r;
        cell = {nx + static_cast<float>(i), ny + static_cast<float>(j)};
      }
    }
  }
  float border = 8.0f;
  for (int j = -1; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i) {
      const Vec2 r = toFeature(i, j);
      const float ex = r[0] - mr[0], ey = r[1] - mr[1];
      const float separation = std::sqrt(ex * ex + ey * ey);
      if (ex * ex + ey * ey > 0.0001f) {
        border = std::fmin(border, (0.5f * (mr[0] + r[0]) * ex + 0.5f * (mr[1] + r[1]) * ey) / separation);
      }
    }
  }
  return {border, cell[0], cell[1], mr[0]};
}

}  // namespace noiseref
