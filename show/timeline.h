// The timeline: 17 scenes on the beat axis, their pass lists and curves, the 298 curves and
// the key pool they read. Plain packed tables; the readable source they are made from
// lives in show/timeline/.
//
//   const show::SceneDesc& s = show::SceneTable[m];
//   float tl = (beats - s.startBeat) * s.timeScale - s.timeShift;
//   for (int i = 0; i < show::SceneCurveTable[m].curveCount; ++i) {
//     const show::CurveDesc& c = show::CurveTable[show::firstCurve(show::SceneCurveTable[m]) + i];
//   }
#pragma once

#include <cstdint>

namespace show {

inline constexpr float kStepSlope = 3.4028235e38f;  // a key's startSlope that holds its value
inline constexpr int kSceneCount = 17;
inline constexpr int kCurveCount = 298;
inline constexpr int kMaxCurvesPerScene = 18;

struct SceneDesc {
  float startBeat;
  float endBeat;  // exclusive
  float timeShift;
  float timeScale;
};

struct SceneCurves {
  std::int32_t firstCurveWords;  // 10 x the first curve's index (a CurveDesc is 10 words)
  std::int32_t curveCount;
};

struct CurveComponent {
  std::int32_t keyOffset;      // first float in KeyPool
  std::int32_t keyFloatCount;  // 4 per key
};

struct CurveDesc {
  std::int32_t nameIndex;  // string-table index of the uniform's name
  std::int32_t componentCount;
  CurveComponent components[4];  // entries from componentCount on are {0, 0}
};

extern const SceneDesc SceneTable[kSceneCount];
extern const std::int32_t ScenePassList[kSceneCount];  // index into PassLists
extern const SceneCurves SceneCurveTable[kSceneCount];
extern const CurveDesc CurveTable[kCurveCount];
extern const float KeyPool[];
extern const int kKeyPoolSize;

constexpr int firstCurve(const SceneCurves& curves) { return curves.firstCurveWords / 10; }

}  // namespace show
