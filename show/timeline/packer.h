// Packs the written scenes (authoring.h) into the stored form of show/timeline.h, at compile
// time: one key pool shared by all curve components, and the curve and scene tables that point
// into it.
//
//   constexpr show::authoring::Packed kPacked = show::authoring::pack(kSceneSources);
//   static_assert(kPacked.poolSize <= show::authoring::kPoolCapacity);
//
// A component reads only some of its floats: of a single key only the value, of the last key
// only time and value, and nothing after a holding key's start slope. The other floats are free,
// so a component may be laid over any part of the pool whose read floats agree with its own:
// repeated constants land on a value already in the pool, identical runs of keys are stored
// once, and a new run may begin on the unread tail of the run before it.
#pragma once

#include <array>
#include <cstddef>

#include "show/timeline.h"
#include "show/timeline/authoring.h"

namespace show::authoring {

inline constexpr int kPoolCapacity = 4096;
inline constexpr int kMaxKeysPerComponent = 64;

struct Packed {
  float pool[kPoolCapacity] = {};
  bool read[kPoolCapacity] = {};  // some component reads this float
  int poolSize = 0;
  SceneDesc scenes[kSceneCount] = {};
  std::int32_t passLists[kSceneCount] = {};
  SceneCurves sceneCurves[kSceneCount] = {};
  CurveDesc curves[kCurveCount] = {};
  int curveCount = 0;
  bool overflow = false;  // more curves or floats than the tables hold
};

// A component's floats as they would lie in the pool, and which of them evaluation reads.
struct ComponentImage {
  float floats[4 * kMaxKeysPerComponent] = {};
  bool read[4 * kMaxKeysPerComponent] = {};
  int size = 0;
};

constexpr ComponentImage imageOf(const Track& track) {
  ComponentImage image{};
  image.size = 4 * track.count;
  for (int j = 0; j < track.count; ++j) {
    const Key k = track.key(j);
    const float floats[4] = {k.time, k.value, k.startSlope, k.endSlope};
    for (int i = 0; i < 4; ++i) image.floats[4 * j + i] = floats[i];
    if (track.count == 1) {
      image.read[1] = true;
      continue;
    }
    const bool last = j == track.count - 1;
    bool* read = &image.read[4 * static_cast<std::ptrdiff_t>(j)];  // this key's four floats
    read[0] = true;
    read[1] = true;
    read[2] = !last;
    read[3] = !last && k.startSlope != kStepSlope;
  }
  return image;
}

constexpr bool fitsAt(const Packed& packed, const ComponentImage& image, int offset) {
  for (int i = 0; i < image.size; ++i) {
    const int at = offset + i;
    if (at >= packed.poolSize) return true;  // the rest extends the pool
    if (image.read[i] && packed.read[at] && packed.pool[at] != image.floats[i]) return false;
  }
  return true;
}

// Lays the component over the first stretch of the pool it agrees with, extending the pool
// where it runs past the end; returns its key offset.
constexpr int place(Packed& packed, const ComponentImage& image) {
  int offset = 0;
  while (!fitsAt(packed, image, offset)) ++offset;
  if (offset + image.size > kPoolCapacity) {
    packed.overflow = true;
    return 0;
  }
  for (int i = 0; i < image.size; ++i) {
    const int at = offset + i;
    if (at >= packed.poolSize || image.read[i]) packed.pool[at] = image.floats[i];
    packed.read[at] = packed.read[at] || image.read[i];
  }
  if (offset + image.size > packed.poolSize) packed.poolSize = offset + image.size;
  return offset;
}

template <std::size_t SceneCount>
constexpr Packed pack(const std::array<SceneSource, SceneCount>& scenes) {
  Packed packed{};
  // Components already placed, so that a run of keys used by several scenes is looked up
  // once instead of searched for again.
  const Key* placedKeys[kCurveCount * 3] = {};
  int placedOffsets[kCurveCount * 3] = {};
  int placedCount = 0;

  for (std::size_t m = 0; m < SceneCount && m < kSceneCount; ++m) {
    const SceneCurveSources sources = curvesOf(scenes[m]);
    packed.scenes[m] = scenes[m].timing;
    packed.passLists[m] = passListOf(scenes[m].set);
    packed.sceneCurves[m] = {10 * packed.curveCount, sources.count};
    for (int c = 0; c < sources.count; ++c) {
      if (packed.curveCount >= kCurveCount) {
        packed.overflow = true;
        return packed;
      }
      const CurveSource& source = sources.curves[c];
      CurveDesc& curve = packed.curves[packed.curveCount++];
      curve.nameIndex = source.nameIndex;
      curve.componentCount = source.componentCount;
      for (int k = 0; k < source.componentCount; ++k) {
        const Track& track = source.components[k];
        if (track.count > kMaxKeysPerComponent) {
          packed.overflow = true;
          return packed;
        }
        int offset = -1;
        for (int p = 0; p < placedCount && track.keys != nullptr; ++p) {
          if (placedKeys[p] == track.keys) offset = placedOffsets[p];
        }
        if (offset < 0) {
          offset = place(packed, imageOf(track));
          if (track.keys != nullptr) {
            placedKeys[placedCount] = track.keys;
            placedOffsets[placedCount++] = offset;
          }
        }
        curve.components[k] = {offset, 4 * track.count};
      }
    }
  }
  return packed;
}

}  // namespace show::authoring
