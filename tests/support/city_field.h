// A CPU copy, in single precision, of the solid parts of the two scenes' distance fields: the
// hash that lays out the building grid, the tower blocks, the city ground with its generated
// height texture, the glowing ring and sphere, and the water scene's slab, sea floor, nest,
// egg and moved grid. Tests use it to keep camera paths out of solid matter.
//
//   float d = city_field::cityClearance({x, y, z}, torusFloatY);   // < 0: inside something
//   float w = city_field::waterClearance({x, y, z}, beats, black);
//
// Header-only on purpose: tests include it without a library of their own.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace city_field {

struct Vec2 {
  float x, y;
};
struct Vec3 {
  float x, y, z;
};
struct Vec4 {
  float x, y, z, w;
};

inline constexpr float kTau = 3.1415926535897f * 2.0f;

inline float fract(float v) { return v - std::floor(v); }
inline float glslMod(float x, float y) { return x - y * std::floor(x / y); }
inline float mix(float a, float b, float t) { return a * (1.0f - t) + b * t; }
inline float length2(float x, float y) { return std::sqrt(x * x + y * y); }
inline float length3(Vec3 p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

// The core hash, step for step in floats.
inline Vec4 h4(Vec4 p) {
  p = {fract(p.x * 1031.0f), fract(p.y * 0.1030f), fract(p.z * 0.0973f), fract(p.w * 0.1099f)};
  const float k = p.x * (p.w + 19.19f) + p.y * (p.z + 19.19f) + p.z * (p.x + 19.19f) + p.w * (p.y + 19.19f);
  p = {p.x + k, p.y + k, p.z + k, p.w + k};
  return {fract((p.x + p.y) * p.z), fract((p.x + p.z) * p.y), fract((p.y + p.z) * p.w),
          fract((p.z + p.w) * p.x)};
}
inline Vec4 h4(Vec2 p) { return h4(Vec4{p.x, p.y, p.x, p.y}); }
inline Vec4 h4(float p) { return h4(Vec4{p, p, p, p}); }
inline float h1(Vec2 p) { return h4(p).x; }
inline float h1(float p) { return h4(p).x; }

// Turns the point clockwise by a radians.
inline void pR(float& x, float& y, float a) {
  const float c = std::cos(a), s = std::sin(a);
  const float nx = c * x + s * y;
  const float ny = c * y - s * x;
  x = nx;
  y = ny;
}

// Repetition with cells of size s centred on multiples of s; returns the cell index.
inline float pMod(float& p, float s) {
  const float c = std::floor(p / s + 0.5f);
  p = (fract(p / s + 0.5f) - 0.5f) * s;
  return c;
}

// n-fold angular repetition around the origin of the plane; returns the sector index.
inline float pModPolar(float& x, float& y, float n) {
  float a = std::atan2(x, y);
  const float b = length2(x, y);
  const float c = pMod(a, kTau / n);
  x = std::cos(a) * b;
  y = std::sin(a) * b;
  return glslMod(c, n);
}

inline float fBox(Vec3 p, Vec3 s) {
  return std::max(std::abs(p.x) - s.x, std::max(std::abs(p.y) - s.y, std::abs(p.z) - s.z));
}

inline float fBoxRound(Vec3 p, Vec3 s) {
  const Vec3 q = {std::abs(p.x) - s.x, std::abs(p.y) - s.y, std::abs(p.z) - s.z};
  const float r = std::max(q.x, std::max(q.y, q.z));
  if (r <= 0.0f) return r;
  return length3({std::max(q.x, 0.0f), std::max(q.y, 0.0f), std::max(q.z, 0.0f)});
}

inline float fCapsule(Vec3 p, float r, float h) {
  p.y = std::max(0.0f, std::abs(p.y) - h);
  return length3(p) - r;
}

inline float fOpUnionSoft(float a, float b, float r) {
  const float e = std::max(r - std::abs(a - b), 0.0f);
  return std::min(a, b) - e * e * 0.25f / r;
}

// One tower block per 70 x 70 cell, turned and leant at random; only the block of the point's
// own cell counts, as in the shader.
inline float buildings(Vec3 p) {
  const float cellX = pMod(p.x, 70.0f);
  const float cellZ = pMod(p.z, 70.0f);
  Vec4 rand = h4(Vec2{cellX, cellZ});
  pR(p.x, p.z, rand.x * kTau);
  pR(p.x, p.y, rand.w * 2.0f - 1.0f);
  rand.z = rand.z * rand.z;
  Vec3 size = {mix(2.0f, 6.0f, rand.y), mix(8.0f, 40.0f, rand.z), mix(2.0f, 6.0f, rand.w)};
  size.y += 20.0f;
  p.y += 20.0f;
  return fBox(p, size);
}

// Periodic value noise in 2-D and its fractal sum, as the noise texture's generator has them.
inline float tiledNoise(Vec2 v, float s) {
  v = {v.x * s, v.y * s};
  const Vec2 f = {std::floor(v.x), std::floor(v.y)};
  Vec2 w = {v.x - f.x, v.y - f.y};
  w = {w.x * w.x * (3.0f - 2.0f * w.x), w.y * w.y * (3.0f - 2.0f * w.y)};
  auto corner = [&](float cx, float cy) {
    return h1(Vec2{glslMod(f.x + cx, s) + 11.0f, glslMod(f.y + cy, s) + 11.0f});
  };
  return mix(mix(corner(0, 0), corner(1, 0), w.x), mix(corner(0, 1), corner(1, 1), w.x), w.y);
}

inline float tiledPerlin(Vec2 v, float s, int octaves, float f, float w) {
  v = {glslMod(v.x, s), glslMod(v.y, s)};
  float total = 0.0f, weights = 0.0f, weight = 1.0f;
  for (int i = 0; i < octaves; ++i) {
    total += tiledNoise(v, s) * weight;
    weights += weight;
    weight *= w;
    s *= f;
  }
  return total / weights;
}

// Green channel of the generated noise texture at texel (i, j) of 1024 x 1024.
inline float noiseTextureGreen(int i, int j) {
  const Vec2 uv = {(static_cast<float>(i) + 0.5f) / 1024.0f, (static_cast<float>(j) + 0.5f) / 1024.0f};
  const float warp = tiledPerlin(uv, 2.0f, 15, 2.0f, 0.5f);
  return tiledPerlin({uv.x + warp, uv.y + warp}, 4.0f, 3, 2.0f, 0.5f);
}

// The texture read with linear filtering and repeat wrapping at texture coordinate (u, v).
inline float sampleNoiseGreen(float u, float v) {
  const float tu = u * 1024.0f - 0.5f, tv = v * 1024.0f - 0.5f;
  const float fu = std::floor(tu), fv = std::floor(tv);
  const float au = tu - fu, av = tv - fv;
  auto wrap = [](float t) { return static_cast<int>(glslMod(t, 1024.0f)); };
  const int i0 = wrap(fu), i1 = wrap(fu + 1), j0 = wrap(fv), j1 = wrap(fv + 1);
  return mix(mix(noiseTextureGreen(i0, j0), noiseTextureGreen(i1, j0), au),
             mix(noiseTextureGreen(i0, j1), noiseTextureGreen(i1, j1), au), av);
}

// Height of the city ground (0 to 4 units below y = 0).
inline float cityGroundHeight(float x, float z) { return -4.0f * sampleNoiseGreen(x * 0.01f, z * 0.01f); }

// Distance to the glowing ring (centre at y = -5 - torusFloatY) and sphere.
inline float cityGlow(Vec3 p, float torusFloatY) {
  const Vec3 q = {p.x + 270.0f, p.y + 5.0f + torusFloatY, p.z + 380.0f};
  const float ring = length2(length2(q.x, q.y) - 40.0f, q.z) - 1.0f;
  const float sphere = length3({p.x + 600.0f, p.y - 2.0f, p.z + 700.0f}) - 8.0f;
  return std::min(ring, sphere);
}

// How far the point is from anything solid in the city: buildings, glowing objects, and
// (as a height, not a distance) the ground. Negative inside.
inline float cityClearance(Vec3 p, float torusFloatY) {
  float d = std::min(buildings(p), cityGlow(p, torusFloatY));
  if (p.y < 0.5f) d = std::min(d, p.y - cityGroundHeight(p.x, p.z));
  return d;
}

inline constexpr Vec3 kEggCentre = {-240.0f, -29.0f, 488.0f};

// The spiked egg; its shape breathes with the beat and shrinks with the fade to black.
inline float egg(Vec3 p, float beats, float black) {
  p = {p.x - kEggCentre.x, p.y - kEggCentre.y, p.z - kEggCentre.z};
  const float squeeze = 1.0f + 0.2f * std::sin(p.y + beats);
  p.x *= squeeze;
  p.z *= squeeze;
  float r = length3(p) - 4.0f * (1.0f - black);
  pR(p.x, p.z, p.y * 0.1f);
  pModPolar(p.x, p.z, 8.0f);
  p.x -= p.y;
  const float grown = (1.0f - black) * (1.0f - black);
  return fOpUnionSoft(r, fCapsule(p, 0.1f, 16.0f * grown) * 0.5f, 0.5f);
}

// The ring of nine stones around the egg.
inline float nest(Vec3 p) {
  Vec3 q = {p.x + 240.0f, p.y + 31.0f, p.z - 488.0f};
  const float k = pModPolar(q.x, q.z, 9.0f);
  pR(q.x, q.y, h1(k) * 0.1f);
  q.x -= 5.0f;
  return fBoxRound(q, {1.0f, 1.0f, 1.0f}) - 1.0f;
}

// The building grid of the water scene: moved to x = -100 and turned 0.2 radians.
inline float waterBuildings(Vec3 p) {
  p.x += 100.0f;
  pR(p.x, p.z, 0.2f);
  return buildings(p);
}

// How far the point is from anything solid in the water scene; the slab and the floor count
// by their highest possible surfaces. Nothing exists at z < 0.
inline float waterClearance(Vec3 p, float beats, float black) {
  if (p.z < 0.0f) return std::numeric_limits<float>::infinity();
  const float slab = std::abs(p.y) - 0.2f;
  const float floor = p.y + 30.0f;
  const float solid = std::min(std::min(nest(p), egg(p, beats, black)), waterBuildings(p));
  return std::min(std::min(slab, floor), solid);
}

}  // namespace city_field
