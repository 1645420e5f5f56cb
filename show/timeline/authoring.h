// The vocabulary the show's curves are written in: keys with a time, a value and the shape of
// the segment that leaves them, tracks (one animated component), and the set of uniforms a
// scene animates. Everything is constexpr so that the packed tables of show/timeline.h are
// produced by the compiler (see packer.h).
//
//   inline constexpr auto kFadeIn = keys(smooth(0, 1), at(6, 0));   // 1 easing to 0 over 6
//   inline constexpr auto kSteps = keys(hold(0, 0.99f), hold(1, 0.93f), at(2, 0.97f));
//   Uniforms u{.black = track(kFadeIn)};
#pragma once

#include <array>
#include <cstddef>

#include "show/passes.h"
#include "show/string_table.h"
#include "show/timeline.h"

namespace show::authoring {

// One key as the pool stores it. Slopes are per whole segment (the segment's own parameter
// runs from 0 to 1), so a slope equal to the value change gives a straight line.
struct Key {
  float time;
  float value;
  float startSlope;
  float endSlope;
};

// How the segment that starts at a key leaves it and reaches the next key.
enum class Shape {
  kSmooth,    // flat at both ends
  kLinear,    // a straight line
  kHold,      // keeps the value until the next key; a next key at the same time is a jump
  kDecay,     // leaves at full speed, arrives flat: a flash dying away
  kRise,      // leaves flat, arrives at full speed
  kExplicit,  // the slopes written with the key
};

struct KeySpec {
  float time;
  float value;
  Shape shape;
  float startSlope;
  float endSlope;
};

constexpr KeySpec smooth(float time, float value) { return {time, value, Shape::kSmooth, 0, 0}; }
constexpr KeySpec linear(float time, float value) { return {time, value, Shape::kLinear, 0, 0}; }
constexpr KeySpec hold(float time, float value) { return {time, value, Shape::kHold, 0, 0}; }
constexpr KeySpec decay(float time, float value) { return {time, value, Shape::kDecay, 0, 0}; }
constexpr KeySpec rise(float time, float value) { return {time, value, Shape::kRise, 0, 0}; }
constexpr KeySpec slopes(float time, float value, float startSlope, float endSlope) {
  return {time, value, Shape::kExplicit, startSlope, endSlope};
}
// A component's last key: nothing leaves it, so only its time and value matter.
constexpr KeySpec at(float time, float value) { return smooth(time, value); }

// Turns written keys into stored keys, working out each segment's slopes from its shape.
template <std::size_t N>
constexpr std::array<Key, N> resolve(const std::array<KeySpec, N>& specs) {
  std::array<Key, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    const KeySpec& s = specs[i];
    const float change = i + 1 < N ? specs[i + 1].value - s.value : 0.0f;
    float start = 0.0f, end = 0.0f;
    switch (s.shape) {
      case Shape::kSmooth:
        break;
      case Shape::kLinear:
        start = end = change;
        break;
      case Shape::kHold:
        start = kStepSlope;
        break;
      case Shape::kDecay:
        start = change;
        break;
      case Shape::kRise:
        end = change;
        break;
      case Shape::kExplicit:
        start = s.startSlope, end = s.endSlope;
        break;
    }
    out[i] = {s.time, s.value, start, end};
  }
  return out;
}

template <class... Specs>
constexpr std::array<Key, sizeof...(Specs)> keys(Specs... specs) {
  return resolve(std::array<KeySpec, sizeof...(Specs)>{specs...});
}

// One animated component: a run of keys defined elsewhere, or a single constant value.
struct Track {
  const Key* keys = nullptr;  // null for a constant
  int count = 1;
  float value = 0.0f;  // the constant's value

  constexpr Key key(int i) const { return keys != nullptr ? keys[i] : Key{0.0f, value, 0.0f, 0.0f}; }
};

constexpr Track constant(float value) { return {nullptr, 1, value}; }

template <std::size_t N>
constexpr Track track(const std::array<Key, N>& keys) {
  return {keys.data(), static_cast<int>(N), 0.0f};
}

struct Vec3Track {
  Track x, y, z;
};

constexpr Vec3Track constant3(float x, float y, float z) { return {constant(x), constant(y), constant(z)}; }

// Which uniforms a scene animates: the city adds the ring's height, the water drops it, and one
// water scene also drives the egg's glow.
enum class CurveSet { kCity, kWater, kWaterWithEgg };

// Every uniform a scene may animate, with the value it holds wherever a scene does not say.
struct Uniforms {
  Track fovBias = constant(0.22f);
  Vec3Track shake = constant3(0.002f, 0.5f, 0.2f);
  Track fishEye = constant(0.0f);
  Track chromaticAberrationRadius = constant(0.2f);
  Track white = constant(0.0f);
  Track black = constant(0.0f);
  Track saturation = constant(1.0f);
  Track luminance = constant(1.0f);
  Track gamma = constant(1.0f);
  Track flash = constant(1.0f);
  Track torusFloatY = constant(0.0f);
  Track buildingLights = constant(1.0f);
  Track sharpDist = constant(25.0f);
  Track sharpRange = constant(0.0f);
  Track blurFalloff = constant(100.0f);
  Track maxBlur = constant(0.0f);
  Track egg = constant(0.0f);
  Vec3Track origin = constant3(0.0f, 0.0f, 0.0f);
  Vec3Track angles = constant3(0.0f, 0.0f, 0.0f);
};

struct SceneSource {
  SceneDesc timing;
  CurveSet set;
  Uniforms uniforms;
};

struct CurveSource {
  int nameIndex = 0;
  int componentCount = 0;
  Track components[3] = {};
};

struct SceneCurveSources {
  CurveSource curves[kMaxCurvesPerScene] = {};
  int count = 0;
};

// The scene's curves in slot order; the order is what the renderer's uniform slots follow.
constexpr SceneCurveSources curvesOf(const SceneSource& scene) {
  const Uniforms& u = scene.uniforms;
  SceneCurveSources out{};
  auto add = [&out](int name, Track t) { out.curves[out.count++] = {name, 1, {t, {}, {}}}; };
  auto add3 = [&out](int name, const Vec3Track& t) { out.curves[out.count++] = {name, 3, {t.x, t.y, t.z}}; };
  add(kUniformFovBias, u.fovBias);
  add3(kUniformShake, u.shake);
  add(kUniformFishEye, u.fishEye);
  add(kUniformChromaticAberrationRadius, u.chromaticAberrationRadius);
  add(kUniformWhite, u.white);
  add(kUniformBlack, u.black);
  add(kUniformSaturation, u.saturation);
  add(kUniformLuminance, u.luminance);
  add(kUniformGamma, u.gamma);
  add(kUniformFlash, u.flash);
  if (scene.set == CurveSet::kCity) add(kUniformTorusFloatY, u.torusFloatY);
  add(kUniformBuildingLights, u.buildingLights);
  add(kUniformSharpDist, u.sharpDist);
  add(kUniformSharpRange, u.sharpRange);
  add(kUniformBlurFalloff, u.blurFalloff);
  add(kUniformMaxBlur, u.maxBlur);
  if (scene.set == CurveSet::kWaterWithEgg) add(kUniformEgg, u.egg);
  add3(kUniformOrigin, u.origin);
  add3(kUniformAngles, u.angles);
  return out;
}

// Index of the scene's pass list in PassLists.
constexpr int passListOf(CurveSet set) { return set == CurveSet::kCity ? kCityPassList : kWaterPassList; }

}  // namespace show::authoring
