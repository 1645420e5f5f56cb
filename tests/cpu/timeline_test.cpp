// The packed timeline: the format every reader relies on, the scene table, the curve sets and
// key counts of every scene, the constants, the rows that must match to the bit, and the
// animations as they evaluate over each scene's local time.
#include "show/timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "player/curves.h"
#include "show/string_table.h"
#include "show/timeline/scenes.h"

namespace {

using show::CurveDesc;
using show::KeyPool;
using show::kKeyPoolSize;
using show::kStepSlope;

// Index of the scene's first descriptor in show::CurveTable; a scene's curves sit contiguously
// from there, which ScenesTileTheShowAndChainTheirCurves checks.
int firstCurveOf(int scene) { return show::firstCurve(show::SceneCurveTable[scene]); }
int curveCountOf(int scene) { return show::SceneCurveTable[scene].curveCount; }

// The scene's curve animating `name`, or nullptr.
const CurveDesc* curveOf(int scene, const std::string& name) {
  // Linear search through the scene's own slice of CurveTable, comparing names through
  // StringTable; the first match wins, and nullptr means the scene does not animate that uniform
  // (uTorusFloatY in the water scenes, uEgg outside scene 10).
  for (int i = 0; i < curveCountOf(scene); ++i) {
    const CurveDesc& c = show::CurveTable[firstCurveOf(scene) + i];
    if (name == show::StringTable[c.nameIndex]) return &c;
  }
  return nullptr;
}

// `tl` is scene-local time, as returned by player::sceneLocalTime, not a show beat; a missing
// curve gives NaN, so EXPECT_NEAR fails without dereferencing anything, and `component` picks one
// axis of a three-component curve.
float valueOf(int scene, const std::string& name, float tl, int component = 0) {
  const CurveDesc* c = curveOf(scene, name);
  return c ? player::evaluateCurve(c->components[component].keyOffset, c->components[component].keyFloatCount,
                                   tl)
           : NAN;
}

// Each key takes four floats of the pool (time, value, start slope, end slope, as the packing test
// reads them), so the count is keyFloatCount / 4; -1 marks an absent curve and matches the -1
// entries of KeyCountsPerScene.
int keyCountOf(int scene, const std::string& name, int component = 0) {
  const CurveDesc* c = curveOf(scene, name);
  return c ? c->components[component].keyFloatCount / 4 : -1;
}

// Local time of a beat inside a scene, in the renderer's float arithmetic.
TEST(TimelineFormat, CurveTableIsWellFormed) {
  // Checks every descriptor on its own, independent of which scene owns it.
  for (int i = 0; i < show::kCurveCount; ++i) {
    SCOPED_TRACE("curve " + std::to_string(i));
    const CurveDesc& c = show::CurveTable[i];
    EXPECT_TRUE(show::isUniformName(c.nameIndex)) << c.nameIndex;
    // Only scalar and three-component curves exist; uShake, uOrigin and uAngles are the
    // three-component ones.
    EXPECT_TRUE(c.componentCount == 1 || c.componentCount == 3) << c.componentCount;
    for (int k = 0; k < 4; ++k) {
      const show::CurveComponent& comp = c.components[k];
      // The components array has four slots; the slots past componentCount must be zeroed, not
      // left with stale ranges.
      if (k >= c.componentCount) {
        EXPECT_EQ(comp.keyOffset, 0);
        EXPECT_EQ(comp.keyFloatCount, 0);
        continue;
      }
      // At least one whole key, and never a partial one.
      EXPECT_GE(comp.keyFloatCount, 4);
      EXPECT_EQ(comp.keyFloatCount % 4, 0);
      // Every float of the range, read or not, lies inside the pool.
      EXPECT_GE(comp.keyOffset, 0);
      // Checked against the full range, including a last key's slopes that evaluation never reads,
      // because a range's floats may be shared with an overlapping component.
      EXPECT_LE(comp.keyOffset + comp.keyFloatCount, kKeyPoolSize);
      const int keys = comp.keyFloatCount / 4;
      // Key times only need to be non-decreasing: equal times are allowed, and
      // BeatFlashesMatchToTheBit uses a pair at 0.75 to jump from 32 to 52.56.
      for (int j = 1; j < keys; ++j) {
        EXPECT_LE(KeyPool[comp.keyOffset + 4 * (j - 1)], KeyPool[comp.keyOffset + 4 * j]) << "key " << j;
      }
      for (int f = 0; f < comp.keyFloatCount; ++f) EXPECT_TRUE(std::isfinite(KeyPool[comp.keyOffset + f]));
    }
  }
}

// The scenes must cover beats 0 to 222 with no gap or overlap, and each must be at least as long
// as a point.
TEST(TimelineFormat, ScenesTileTheShowAndChainTheirCurves) {
  EXPECT_EQ(show::SceneTable[0].startBeat, 0.0f);
  EXPECT_EQ(show::SceneTable[show::kSceneCount - 1].endBeat, 222.0f);
  int nextCurve = 0;
  for (int m = 0; m < show::kSceneCount; ++m) {
    SCOPED_TRACE("scene " + std::to_string(m));
    if (m > 0) {
      EXPECT_EQ(show::SceneTable[m].startBeat, show::SceneTable[m - 1].endBeat);
    }
    EXPECT_LT(show::SceneTable[m].startBeat, show::SceneTable[m].endBeat);
    // firstCurveWords counts ten words per descriptor, so with scene 0 owning 18 curves, scene 1
    // must start at 180 and scene 2 at 360.
    EXPECT_EQ(show::SceneCurveTable[m].firstCurveWords, 10 * nextCurve);
    nextCurve += curveCountOf(m);
  }
  // The chain must use up the curve table exactly, leaving no descriptor that belongs to no scene.
  EXPECT_EQ(nextCurve, show::kCurveCount);
}

// Ranges overlap and are shared, so the pool's end is easy to overrun: the last range must end
// inside the pool (reading past it would read whatever follows the array), and no float at the
// end goes unused.
TEST(TimelineFormat, TheFurthestRangeEndsExactlyAtThePoolsEnd) {
  // The largest keyOffset + keyFloatCount over all used components; it must land exactly on
  // kKeyPoolSize.
  int furthest = 0;
  for (const CurveDesc& c : show::CurveTable) {
    for (int k = 0; k < c.componentCount; ++k) {
      furthest = std::max(furthest, c.components[k].keyOffset + c.components[k].keyFloatCount);
    }
  }
  EXPECT_EQ(furthest, kKeyPoolSize);
  // The egg curve exists only in scene 10 and is also checked directly, so the test names it if it
  // is the range that runs past the pool.
  const CurveDesc* egg = curveOf(10, "uEgg");
  ASSERT_NE(egg, nullptr);
  EXPECT_LE(egg->components[0].keyOffset + egg->components[0].keyFloatCount, kKeyPoolSize);
}

// The packer lays components over one another; every float that evaluation reads must still be
// the one that was written for that component.
TEST(TimelineFormat, PackingKeepsEveryReadFloatOfTheWrittenCurves) {
  using namespace show::authoring;
  // Compares each scene's authored tracks from show::authoring with what the packer placed in
  // KeyPool, curve by curve and component by component.
  for (int m = 0; m < show::kSceneCount; ++m) {
    const SceneCurveSources sources = curvesOf(kSceneSources[m]);
    ASSERT_EQ(sources.count, curveCountOf(m));
    for (int i = 0; i < sources.count; ++i) {
      const CurveDesc& packed = show::CurveTable[firstCurveOf(m) + i];
      for (int k = 0; k < sources.curves[i].componentCount; ++k) {
        SCOPED_TRACE("scene " + std::to_string(m) + " curve " + std::to_string(i) + "[" + std::to_string(k) +
                     "]");
        const Track& written = sources.curves[i].components[k];
        const float* pool = &KeyPool[packed.components[k].keyOffset];
        // The packed range must keep the written key count, four floats per key.
        ASSERT_EQ(packed.components[k].keyFloatCount, 4 * written.count);
        // A constant is read only for its value at pool[1]; its time and slopes may be floats of
        // another range laid over it.
        if (written.count == 1) {
          EXPECT_EQ(pool[1], written.key(0).value);
          continue;
        }
        for (int j = 0; j < written.count; ++j) {
          const Key key = written.key(j);
          EXPECT_EQ(pool[4 * j], key.time);
          EXPECT_EQ(pool[4 * j + 1], key.value);
          // The last key's slopes are never read, so they are left unchecked.
          if (j + 1 == written.count) continue;
          EXPECT_EQ(pool[4 * j + 2], key.startSlope);
          // A key whose start slope is kStepSlope holds its value and ignores its end slope, so
          // the end slope is compared only on interpolated keys.
          if (key.startSlope != kStepSlope) {
            EXPECT_EQ(pool[4 * j + 3], key.endSlope);
          }
        }
      }
    }
  }
}

TEST(TimelineScenes, TableHoldsTheShowsTiming) {
  struct Row {
    float start, end, shift, scale;
    int passList, curves;
  };
  // Expected scene rows: start and end beat, timeShift, timeScale, pass list and curve count; pass
  // list 47 goes with the 17-curve sets, except scene 10, which carries 18.
  const Row rows[show::kSceneCount] = {
      {0, 14.7f, 0, 1.42f, 0, 18}, {14.7f, 15.7f, -24, 1, 0, 18}, {15.7f, 24, -22.3f, 1.42f, 0, 18},
      {24, 32, 0, 0.25f, 0, 18},   {32, 40, 0, 1, 0, 18},         {40, 48, 0, 1, 0, 18},
      {48, 64, 0, 0.5f, 47, 17},   {64, 80, 0, 1, 47, 17},        {80, 96, 0, 0.5f, 47, 17},
      {96, 116, 0, 1, 47, 17},     {116, 128, 0, 0.5f, 47, 18},   {128, 136, 0, 1, 0, 18},
      {136, 144, 0, 1, 0, 18},     {144, 160, 0, 0.5f, 47, 17},   {160, 176, -16, -1, 47, 17},
      {176, 192, 0, 0.5f, 47, 17}, {192, 222, 0, 1, 47, 17},
  };
  for (int m = 0; m < show::kSceneCount; ++m) {
    SCOPED_TRACE("scene " + std::to_string(m));
    EXPECT_EQ(show::SceneTable[m].startBeat, rows[m].start);
    EXPECT_EQ(show::SceneTable[m].endBeat, rows[m].end);
    EXPECT_EQ(show::SceneTable[m].timeShift, rows[m].shift);
    EXPECT_EQ(show::SceneTable[m].timeScale, rows[m].scale);
    EXPECT_EQ(show::ScenePassList[m], rows[m].passList);
    EXPECT_EQ(curveCountOf(m), rows[m].curves);
  }
  // The local-time edges that the curves are keyed against.
  EXPECT_EQ(player::sceneLocalTime(1, 14.7f), 24.0f);
  // These edges fit local = (beat − startBeat) · timeScale − timeShift: scene 2 gives 0 · 1.42 +
  // 22.3 = 22.3, and scene 14 (scale −1, shift −16) gives 16 at beat 160 and 16 − 16 = 0 at 176,
  // so it runs backwards.
  EXPECT_EQ(player::sceneLocalTime(2, 15.7f), 22.3f);
  EXPECT_EQ(player::sceneLocalTime(14, 160), 16.0f);
  EXPECT_EQ(player::sceneLocalTime(14, 176), 0.0f);
  // Scene 3 at beat 32: (32 − 24) · 0.25 − 0 = 2.
  EXPECT_FLOAT_EQ(player::sceneLocalTime(3, 32), 2.0f);
}

TEST(TimelineScenes, EachSceneAnimatesItsSetInSlotOrder) {
  // The 18 city uniforms in slot order; water drops uTorusFloatY (17), and the egg set adds uEgg
  // right after uMaxBlur (18).
  const std::vector<std::string> city = {
      "uFovBias",   "uShake",      "uFishEye",     "uChromaticAberrationRadius",
      "uWhite",     "uBlack",      "uSaturation",  "uLuminance",
      "uGamma",     "uFlash",      "uTorusFloatY", "uBuildingLights",
      "uSharpDist", "uSharpRange", "uBlurFalloff", "uMaxBlur",
      "uOrigin",    "uAngles"};
  std::vector<std::string> water = city;
  water.erase(std::find(water.begin(), water.end(), "uTorusFloatY"));
  std::vector<std::string> egg = water;
  egg.insert(std::find(egg.begin(), egg.end(), "uMaxBlur") + 1, "uEgg");
  const std::vector<std::string> threeComponents = {"uShake", "uOrigin", "uAngles"};
  for (int m = 0; m < show::kSceneCount; ++m) {
    SCOPED_TRACE("scene " + std::to_string(m));
    // Scene 10 takes the egg set; otherwise pass list 0 means the city set and any other pass list
    // means water.
    const std::vector<std::string>& expected = m == 10 ? egg : show::ScenePassList[m] == 0 ? city : water;
    ASSERT_EQ(curveCountOf(m), static_cast<int>(expected.size()));
    for (int i = 0; i < curveCountOf(m); ++i) {
      const CurveDesc& c = show::CurveTable[firstCurveOf(m) + i];
      EXPECT_EQ(show::StringTable[c.nameIndex], expected[i]);
      // Only the listed uniforms are vec3; every other uniform is scalar.
      const bool vec3 = std::count(threeComponents.begin(), threeComponents.end(), expected[i]) > 0;
      EXPECT_EQ(c.componentCount, vec3 ? 3 : 1) << expected[i];
    }
  }
}

// A count of 1 is a constant and -1 means the scene has no such curve, as in keyCountOf.
TEST(TimelineScenes, KeyCountsPerScene) {
  // Per uniform: the key count of each scene 0..16 (1 for a constant).
  struct Row {
    const char* name;
    int keys[show::kSceneCount];
  };
  const Row rows[] = {
      {"uWhite", {9, 1, 9, 3, 1, 2, 2, 1, 2, 1, 9, 1, 2, 2, 1, 2, 1}},
      {"uBlack", {17, 17, 17, 9, 1, 9, 1, 1, 2, 3, 2, 1, 9, 1, 1, 2, 3}},
      {"uFlash", {1, 1, 1, 10, 9, 10, 17, 17, 10, 40, 1, 9, 10, 40, 40, 10, 40}},
      {"uTorusFloatY", {1, 1, 1, 1, 2, 2, -1, -1, -1, -1, -1, 2, 2, -1, -1, -1, -1}},
      {"uBuildingLights", {1, 1, 1, 1, 10, 10, 8, 8, 8, 14, 1, 10, 10, 19, 19, 8, 14}},
      {"uMaxBlur", {1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 1, 1, 1, 1, 1, 3, 3}},
      {"uEgg", {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 4, -1, -1, -1, -1, -1, -1}},
  };
  for (const Row& row : rows) {
    for (int m = 0; m < show::kSceneCount; ++m) {
      EXPECT_EQ(keyCountOf(m, row.name), row.keys[m]) << row.name << " in scene " << m;
    }
  }
  // Each camera axis of each scene has between two and five keys.
  for (int m = 0; m < show::kSceneCount; ++m) {
    for (const char* name : {"uOrigin", "uAngles"}) {
      for (int k = 0; k < 3; ++k) {
        const int keys = keyCountOf(m, name, k);
        EXPECT_TRUE(keys >= 2 && keys <= 5) << name << "[" << k << "] in scene " << m << ": " << keys;
      }
    }
  }
}

TEST(TimelineScenes, ConstantsHoldTheirValues) {
  struct Row {
    const char* name;
    int component;
    float value;
    std::vector<int> scenes;  // empty: every scene
  };
  // Every scene except the egg scene, 10.
  const std::vector<int> notTen = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16};
  const Row rows[] = {
      {"uFovBias", 0, 0.22f, notTen},
      {"uFovBias", 0, 0.16f, {10}},
      {"uShake", 0, 0.002f, {}},
      {"uShake", 1, 0.5f, {}},
      {"uShake", 2, 0.2f, {}},
      {"uFishEye", 0, 0, {}},
      {"uChromaticAberrationRadius", 0, 0.2f, {}},
      {"uSaturation", 0, 1, {}},
      {"uLuminance", 0, 1, {}},
      {"uGamma", 0, 1, {}},
      {"uSharpRange", 0, 0, {}},
      {"uSharpDist", 0, 25, {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15}},
      {"uSharpDist", 0, 0, {9, 16}},
      {"uSharpDist", 0, 75, {10}},
      {"uBlurFalloff", 0, 100, {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15}},
      {"uBlurFalloff", 0, 500, {9, 16}},
      {"uBlurFalloff", 0, 400, {10}},
      {"uWhite", 0, 0, {1, 4, 7, 9, 11, 14, 16}},
      {"uBlack", 0, 0, {4, 6, 7, 11, 13, 14}},
      {"uFlash", 0, 1, {0, 1, 2}},
      {"uFlash", 0, 4, {10}},
      {"uTorusFloatY", 0, 0, {0, 1, 2, 3}},
      {"uBuildingLights", 0, 1, {0, 1, 2, 3}},
      {"uBuildingLights", 0, 0.9f, {10}},
      {"uMaxBlur", 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 14}},
      {"uMaxBlur", 0, 32, {10}},
  };
  for (const Row& row : rows) {
    std::vector<int> scenes = row.scenes;
    // An empty scene list expands to all scenes, so a constant shared across the show needs only
    // one row.
    if (scenes.empty()) {
      for (int m = 0; m < show::kSceneCount; ++m) scenes.push_back(m);
    }
    for (int m : scenes) {
      SCOPED_TRACE(std::string(row.name) + " in scene " + std::to_string(m));
      const CurveDesc* c = curveOf(m, row.name);
      ASSERT_NE(c, nullptr);
      // A constant is one key of four floats, and its value is the second float of the range.
      EXPECT_EQ(c->components[row.component].keyFloatCount, 4);
      EXPECT_EQ(KeyPool[c->components[row.component].keyOffset + 1], row.value);
    }
  }
}

// The floats of a component that evaluation reads, written as keys: a hold key or the last key
// lists only what is read of it.
void expectKeys(int scene, const char* name, int component, const std::vector<std::vector<float>>& keys,
                bool onlyFirstKeys = false) {
  SCOPED_TRACE(std::string(name) + "[" + std::to_string(component) + "] in scene " + std::to_string(scene));
  const CurveDesc* c = curveOf(scene, name);
  ASSERT_NE(c, nullptr);
  const show::CurveComponent& comp = c->components[component];
  // With onlyFirstKeys, the listed keys are a prefix and the component may hold more, as uFlash
  // does with 40 keys of which only 6 are listed.
  if (!onlyFirstKeys) {
    EXPECT_EQ(comp.keyFloatCount, static_cast<int>(4 * keys.size()));
  }
  // Guarantees that every listed key lies inside the component before its floats are read from the
  // pool.
  ASSERT_GE(comp.keyFloatCount, static_cast<int>(4 * keys.size()));
  for (std::size_t j = 0; j < keys.size(); ++j) {
    // Only the floats listed for each key are compared, so a hold or last key's unread slopes stay
    // free.
    for (std::size_t f = 0; f < keys[j].size(); ++f) {
      EXPECT_EQ(KeyPool[comp.keyOffset + 4 * j + f], keys[j][f]) << "key " << j << " float " << f;
    }
  }
}

TEST(TimelineRows, OpeningCameraMatchesToTheBit) {
  // Scenes 0 and 2 point at the same ranges (see ScenesShareTheCurvesTheyReplay), so one
  // expectation covers both.
  for (int scene : {0, 2}) {
    expectKeys(scene, "uOrigin", 0,
               {{0, -32.478764f, -45.682648f, -42.39207f},
                {12, -78.16141f, -77.718796f, -74.428215f},
                {34, -152.58963f}});
    expectKeys(scene, "uOrigin", 1, {{0, -1.1630913f, 1.1963661f, 1.1963661f}, {34, 0.033274744f}});
    expectKeys(scene, "uOrigin", 2,
               {{0, 30.97196f, -52.740696f, -50.585968f},
                {12, -21.768736f, -92.740944f, -90.58622f},
                {34, -112.35495f}});
    expectKeys(scene, "uAngles", 0, {{0, 0.065054215f, -0.025044307f, -0.025044307f}, {34, 0.040009905f}});
    expectKeys(scene, "uAngles", 1, {{0, -2.1918266f, -0.5201913f, -0.5201913f}, {34, -2.7120178f}});
    expectKeys(scene, "uAngles", 2, {{0, 0}, {34, 0}});
  }
  // The close-up keeps the key values, its last keys at 32.
  for (int k = 0; k < 3; ++k) {
    for (const char* name : {"uOrigin", "uAngles"}) {
      // Scene 1 is compared to scene 0 float by float: every key value must match, and every key
      // time must match except the last one.
      const show::CurveComponent& a = curveOf(0, name)->components[k];
      const show::CurveComponent& b = curveOf(1, name)->components[k];
      ASSERT_EQ(a.keyFloatCount, b.keyFloatCount);
      const int last = a.keyFloatCount - 4;
      for (int j = 0; j < a.keyFloatCount; j += 4) {
        EXPECT_EQ(KeyPool[a.keyOffset + j + 1], KeyPool[b.keyOffset + j + 1]) << name << k;
        // The last key of scene 1 sits at 32 where scene 0's sits at 34.
        EXPECT_EQ(KeyPool[b.keyOffset + j], j == last ? 32.0f : KeyPool[a.keyOffset + j]) << name << k;
      }
    }
  }
}

TEST(TimelineRows, SteppedWindowLightsMatchToTheBit) {
  for (int scene : {4, 5, 11, 12}) {
    // Held values with one interpolated dip between: the 2.5 key ramps with slope 0.072, the 6.5
    // key has two slopes listed, and the key at 7, being last, shows only time and value.
    expectKeys(scene, "uBuildingLights", 0,
               {{0, 0.99f, kStepSlope},
                {1, 0.9267334f, kStepSlope},
                {2, 0.97206664f, kStepSlope},
                {2.5f, 0.9f, 0.072066665f, 0},
                {3, 0.97206664f, kStepSlope},
                {4, 0.99f, kStepSlope},
                {5, 0.9267334f, kStepSlope},
                {6, 0.97206664f, kStepSlope},
                {6.5f, 0.9f, 0.072066665f, 0.072066665f},
                {7, 0.97206664f}});
  }
}

TEST(TimelineRows, BeatFlashesMatchToTheBit) {
  for (int scene : {9, 16}) {
    // Each beat steps to 32 and then restarts from a higher value at the same time; scene 9 starts
    // at beat 96 at scale 1, so 96.75 reads 32 and 96.76 reads about 52.56, as the samples below
    // expect.
    expectKeys(scene, "uFlash", 0,
               {{0, 128, -96, 0},
                {0.75f, 32, kStepSlope},
                {0.75f, 52.560566f, -20.560566f, 0},
                {1.5f, 32, kStepSlope},
                {1.5f, 71.420425f, -39.420425f, 0},
                {2.25f, 32, kStepSlope}},
               true);
  }
}

TEST(TimelineRows, ScenesShareTheCurvesTheyReplay) {
  // Scenes that replay a curve must reference the same pool range, not a copy of it; ASSERT_TRUE
  // inside the lambda returns only from the lambda.
  auto sameRanges = [](int a, int b, const char* name) {
    const CurveDesc* ca = curveOf(a, name);
    const CurveDesc* cb = curveOf(b, name);
    ASSERT_TRUE(ca && cb);
    for (int k = 0; k < ca->componentCount; ++k) {
      EXPECT_EQ(ca->components[k].keyOffset, cb->components[k].keyOffset) << name << " " << a << "/" << b;
      EXPECT_EQ(ca->components[k].keyFloatCount, cb->components[k].keyFloatCount)
          << name << " " << a << "/" << b;
    }
  };
  sameRanges(0, 2, "uOrigin");
  sameRanges(0, 2, "uAngles");
  // Scene 14 plays scene 13's flashes and lights backwards through its timeScale of −1.
  sameRanges(13, 14, "uFlash");
  sameRanges(13, 14, "uBuildingLights");
  sameRanges(7, 14, "uOrigin");
  sameRanges(7, 14, "uAngles");
  sameRanges(5, 8, "uFlash");  // the city's swell at half speed
  sameRanges(9, 16, "uFlash");
}

// The animations as they evaluate, at beats of the show.
struct Sample {
  // The scene whose curves and local time are used; the beat must fall inside that scene.
  int scene;
  const char* name;
  float beat;
  float value;
  // 0 asks for exact agreement; the loop widens any tolerance below 1e-5 up to 1e-5.
  float tolerance;
};

TEST(TimelineAnimations, ValuesAtTheDescribedBeats) {
  // Beats are show beats; for example, 6 / 1.42 in scene 0 maps to local time 6.
  const Sample samples[] = {
      // The opening fades.
      {0, "uBlack", 0, 1, 0},
      {0, "uBlack", 6 / 1.42f, 0.3f, 1e-4f},
      {0, "uBlack", 12 / 1.42f, 0, 1e-4f},
      {0, "uBlack", 13 / 1.42f, 0.3f, 1e-4f},
      {0, "uBlack", 10.5f, 0, 0},
      {0, "uBlack", 19.03f / 1.42f, 1, 1e-4f},
      {0, "uBlack", 19.74f / 1.42f, 1, 1e-4f},
      {1, "uBlack", 15.2f, 0, 0},
      {2, "uBlack", 15.7f, 0.8f, 1e-5f},
      {2, "uBlack", 15.85f, 0, 1e-3f},
      {2, "uBlack", 23, 0, 0},
      {0, "uWhite", 14, 0, 0},
      {2, "uWhite", 16.2f, 0.1f, 2e-3f},
      {2, "uWhite", 19.2f, 0.047f, 2e-3f},
      {2, "uWhite", 20.1f, 0.097f, 2e-3f},
      // The ring approach.
      {3, "uFlash", 24, 1, 0},
      {3, "uFlash", 24 + 5.5f, 2, 0},
      {3, "uFlash", 24 + 6.002f, 2, 1e-2f},
      {3, "uFlash", 24 + 7, 2, 0},
      {3, "uFlash", 24 + 7.25f, 1, 0},
      {3, "uFlash", 31.999f, 5, 1e-2f},
      {3, "uWhite", 31.4f, 0, 0},
      {3, "uWhite", 32 - 1e-4f, 0.3f, 1e-3f},
      {3, "uBlack", 24 + 5.5f, 0.2f, 0},
      {3, "uBlack", 24 + 7, 0.2f, 0},
      // Windows alive, the ring floating up.
      {4, "uFlash", 32, 10, 0},
      {4, "uFlash", 32.25f, 0.25f, 0},
      {4, "uFlash", 34, 1, 0},
      {4, "uFlash", 37, 4, 0},
      {4, "uFlash", 39, 4, 0},
      {4, "uFlash", 39.9f, 1, 0},
      {5, "uFlash", 47.9999f, 25, 1e-2f},
      {4, "uTorusFloatY", 32, -30, 0},
      {4, "uTorusFloatY", 36, -35, 1e-5f},
      {12, "uTorusFloatY", 143.999f, -40, 5e-3f},
      {4, "uBuildingLights", 32.5f, 0.99f, 0},
      {4, "uBuildingLights", 33.5f, 0.9267334f, 0},
      {4, "uBuildingLights", 39.5f, 0.97206664f, 0},
      {5, "uWhite", 47, 0, 0},
      {5, "uWhite", 47.999f, 0.4f, 1e-3f},
      {12, "uBlack", 136 + 6.7f, 0.2f, 1e-6f},
      // Onto the sea.
      {6, "uWhite", 48, 0.4f, 0},
      {6, "uWhite", 48.5f, 0, 0},
      {6, "uFlash", 48.5f, 1, 0},
      {6, "uFlash", 49.001f, 12, 0.1f},
      {6, "uFlash", 49.5f, 1.5f, 0},
      {7, "uFlash", 65.001f, 10, 0.1f},
      {8, "uFlash", 80, 10, 0},
      {8, "uFlash", 95.9999f, 25, 1e-2f},
      {8, "uMaxBlur", 87, 0, 0},
      {8, "uMaxBlur", 90, 16, 0},
      {8, "uMaxBlur", 92, 6, 0},
      {8, "uMaxBlur", 95, 6, 0},
      {8, "uBlack", 92, 0, 0},
      {8, "uBlack", 95.999f, 0.4f, 1e-3f},
      {9, "uBlack", 100, 0.6f, 0},
      {9, "uBlack", 112, 0.6f, 0},
      {9, "uBlack", 115.999f, 1, 1e-3f},
      {9, "uMaxBlur", 96, 80, 0},
      {9, "uMaxBlur", 108, 64, 0},
      {9, "uMaxBlur", 112, 32, 0},
      {9, "uFlash", 96.75f, 32, 0},
      {9, "uFlash", 96.76f, 52.56f, 0.5f},
      // The egg wakes.
      {10, "uEgg", 116, 0, 0},
      {10, "uEgg", 119, 0.01331f, 1e-6f},
      {10, "uEgg", 127.375f, 0.30714f, 1e-5f},
      {10, "uEgg", 127.999f, 1, 1e-2f},
      {10, "uBlack", 116, 1, 0},
      {10, "uBlack", 127.999f, 0, 1e-3f},
      {10, "uWhite", 125.5f, 0.16f, 1e-6f},
      {10, "uWhite", 126, 0.2f, 1e-6f},
      {10, "uWhite", 126.9f, 0.2f, 1e-4f},
      {10, "uWhite", 127.999f, 1, 1e-2f},
      // The return.
      {13, "uFlash", 144.5f, 0.5f, 0},
      {13, "uWhite", 144, 0.4f, 0},
      {14, "uFlash", 160, 0.5f, 0},
      {15, "uBlack", 186, 0, 0},
      {15, "uBlack", 191.999f, 0.7f, 1e-3f},
      {15, "uMaxBlur", 186, 16, 0},
      {16, "uBlack", 208, 0.6f, 0},
      {16, "uBlack", 212, 1, 0},
      {16, "uBlack", 221.9f, 1, 0},
      {16, "uMaxBlur", 221, 32, 0},
  };
  for (const Sample& s : samples) {
    // A sample must fall in the scene's half-open beat range, or it would test a time the renderer
    // never gives that scene.
    ASSERT_LT(s.beat, show::SceneTable[s.scene].endBeat);
    ASSERT_GE(s.beat, show::SceneTable[s.scene].startBeat);
    EXPECT_NEAR(valueOf(s.scene, s.name, player::sceneLocalTime(s.scene, s.beat)), s.value,
                std::max(s.tolerance, 1e-5f))
        << s.name << " in scene " << s.scene << " at beat " << s.beat;
  }
}

// Values that stay within a range over a whole scene, sampled densely.
TEST(TimelineAnimations, ValuesStayInTheirRanges) {
  struct Range {
    const char* name;
    float low, high;
  };
  const Range ranges[] = {{"uBlack", 0, 1},        {"uWhite", 0, 1}, {"uBuildingLights", 0.9f, 1},
                          {"uMaxBlur", 0, 80},     {"uEgg", 0, 1},   {"uFlash", 0.25f, 128},
                          {"uTorusFloatY", -40, 0}};
  for (int m = 0; m < show::kSceneCount; ++m) {
    const show::SceneDesc& scene = show::SceneTable[m];
    for (const Range& r : ranges) {
      // Ranges apply only to the curves the scene has.
      if (!curveOf(m, r.name)) continue;
      for (int i = 0; i <= 2000; ++i) {
        // 2001 evenly spaced samples, scaled by 0.99999 so the last one stays just before endBeat;
        // scene 16 ends at 192 + 30 · 0.99999 = 221.9997.
        const float beat = scene.startBeat + (scene.endBeat - scene.startBeat) * (i / 2000.0f) * 0.99999f;
        const float v = valueOf(m, r.name, player::sceneLocalTime(m, beat));
        // ASSERT stops at the first value out of range, so a bad curve does not flood the log with
        // 2001 failures.
        ASSERT_GE(v, r.low - 1e-4f) << r.name << " in scene " << m << " at beat " << beat;
        ASSERT_LE(v, r.high + 1e-4f) << r.name << " in scene " << m << " at beat " << beat;
      }
    }
  }
}

// While window lights are held they sit on the values the show uses; held stretches in the
// water scenes stay between 0.92673 and 0.99.
TEST(TimelineAnimations, WaterWindowLightsHoldValuesInTheirRange) {
  // The water scenes, meaning pass list 47 without scene 10.
  for (int m : {6, 7, 8, 9, 13, 14, 15, 16}) {
    const CurveDesc* c = curveOf(m, "uBuildingLights");
    const show::CurveComponent& comp = c->components[0];
    for (int j = 0; j < comp.keyFloatCount / 4; ++j) {
      const float* key = &KeyPool[comp.keyOffset + 4 * j];
      EXPECT_GE(key[1], 0.9267334f) << "scene " << m << " key " << j;
      EXPECT_LE(key[1], 0.99f) << "scene " << m << " key " << j;
      // Every key but the last must hold, so between keys the light sits exactly on one of the
      // bounded key values.
      if (j + 1 < comp.keyFloatCount / 4) {
        EXPECT_EQ(key[2], kStepSlope) << "scene " << m << " key " << j;
      }
    }
  }
}

}  // namespace
