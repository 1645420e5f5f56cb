// Curve evaluation over hand-made keys, the scene look-up and local time, and scene 0's
// camera curves at their key times.
#include "player/curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "show/string_table.h"
#include "show/timeline.h"

namespace {

// A key whose start slope is this marker holds its value over the segment it starts, up to and
// including the next key's time.
constexpr float kStep = show::kStepSlope;
// Stands for a value that is never read (a single key's time) and for an input that must still
// give a defined result.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Keys as the pool stores them: the last key's slopes are absent, so a read past its value
// runs off the vector (and trips the sanitizer build).
std::vector<float> keys(std::initializer_list<float> values) { return std::vector<float>(values); }

// Rounds the float count up to whole keys: smooth's 10 floats give (10 + 3) / 4 * 4 = 12, three
// keys; single's 2 give 4, one key.
float evaluate(const std::vector<float>& k, float tl) {
  // keyFloatCount counts the last key's four floats whether or not they are stored.
  const int keyFloatCount = static_cast<int>((k.size() + 3) / 4 * 4);
  return player::evaluateKeys(k.data(), keyFloatCount, tl);
}

// Cubic Hermite basis on s in [0, 1] with slopes m0 and m1 used unscaled, so a slope means change
// per whole segment rather than per unit of local time.
double hermite(double p0, double p1, double m0, double m1, double s) {
  const double s2 = s * s, s3 = s2 * s;
  return (2 * s3 - 3 * s2 + 1) * p0 + (s3 - 2 * s2 + s) * m0 + (-2 * s3 + 3 * s2) * p1 + (s3 - s2) * m1;
}

TEST(EvaluateCurve, TableOfCases) {
  const std::vector<float> single = keys({kNaN, 7.5f});  // its time is never read
  const std::vector<float> smooth = keys({1, 10, 4, -2, 3, 20, 0, 0, 5, 0});
  // Held values as in a stepped lights curve: hold, hold, smooth, last.
  const std::vector<float> stepped =
      keys({0, 0.99f, kStep, 0, 1, 0.9267334f, kStep, 0, 2, 0.97206664f, 0.072066665f, 0, 2.5f, 0.9f});
  // Falls 128 -> 32, then jumps at a repeated time.
  const std::vector<float> flash = keys({0, 128, -96, 0, 0.75f, 32, kStep, 0, 0.75f, 52.560566f, -20.560566f,
                                         0, 1.5f, 32, kStep, 0, 1.5f, 71.420425f});
  struct Case {
    const char* what;
    const std::vector<float>* k;
    float tl;
    float expected;
  };
  // Each row holds a curve, a local time and the value expected there; the held and repeated-time
  // rows pin down which side of a key time a jump takes effect on.
  const Case cases[] = {
      {"single key before its time", &single, -100, 7.5f},
      {"single key after its time", &single, 1e9f, 7.5f},
      {"single key at a NaN time", &single, kNaN, 7.5f},
      {"before the first key", &smooth, -5, 10},
      {"at the first key", &smooth, 1, 10},
      {"at a middle key: the segment ending there, s = 1", &smooth, 3, 20},
      {"at the last key", &smooth, 5, 0},
      {"after the last key", &smooth, 50, 0},
      {"inside a held segment", &stepped, 0.5f, 0.99f},
      {"at the key that ends a held segment: still held", &stepped, 1, 0.99f},
      {"just after it: the next key's value", &stepped, std::nextafter(1.0f, 2.0f), 0.9267334f},
      {"held segment into a smooth one", &stepped, 2, 0.9267334f},
      {"after the last stepped key", &stepped, 9, 0.9f},
      {"start of the fall", &flash, 0, 128},
      {"end of the fall at the repeated time", &flash, 0.75f, 32},
      {"just past the repeated time: jumped", &flash, std::nextafter(0.75f, 1.0f), 52.560566f},
      {"second fall ends on 32", &flash, 1.5f, 32},
      // The last key shares its time with a held key, so its jump is never reached.
      {"past a last key at a repeated time: still held", &flash, 1.6f, 32},
  };
  // The tolerance grows with the expected value, so 128 may be off by about 1.3e-3 while 0 must be
  // within 1e-5.
  for (const Case& c : cases) {
    EXPECT_NEAR(evaluate(*c.k, c.tl), c.expected, 1e-5f * (1 + std::fabs(c.expected))) << c.what;
  }
}

TEST(EvaluateCurve, FollowsTheCubicHermiteSegmentWithSlopesPerWholeSegment) {
  const std::vector<float> smooth = keys({1, 10, 4, -2, 3, 20, 0.5f, 6, 5, 0});
  // Steps of 0.125 are exact in float, so tl lands exactly on the key times 1, 3 and 5; at tl = 3
  // the first branch gives s = 1 and the value 20, which both segments share. Both slopes of a
  // segment come from the key that starts it: key 0's 4 and -2, then key 1's 0.5 and 6.
  for (float tl = 1.0f; tl <= 5.0f; tl += 0.125f) {
    const double expected =
        tl <= 3 ? hermite(10, 20, 4, -2, (tl - 1) / 2.0) : hermite(20, 0, 0.5, 6, (tl - 3) / 2.0);
    EXPECT_NEAR(evaluate(smooth, tl), expected, 1e-4) << "tl " << tl;
  }
}

TEST(EvaluateCurve, RepeatedTimesNeverDivideByZero) {
  const std::vector<float> flash = keys({0, 128, -96, 0, 0.75f, 32, kStep, 0, 0.75f, 52.560566f, -20.560566f,
                                         0, 1.5f, 32, kStep, 0, 1.5f, 71.420425f});
  // Steps of 0.0625 hit the repeated times 0.75 and 1.5 exactly as well as the instants around
  // them; every value must stay finite and between the flash's lowest and highest key values.
  for (float tl = -1.0f; tl < 3.0f; tl += 0.0625f) {
    const float value = evaluate(flash, tl);
    EXPECT_TRUE(std::isfinite(value)) << "tl " << tl;
    EXPECT_GE(value, 32.0f - 1e-4f) << "tl " << tl;
    EXPECT_LE(value, 128.0f) << "tl " << tl;
  }
}

TEST(SceneLookUp, EndBeatIsExclusiveAndNothingCoversTheEnd) {
  struct Case {
    float beats;
    int scene;
  };
  // endBeat is exclusive, so 14.7 already belongs to scene 1 and 222, scene 16's end, to none;
  // beats before the show fall in scene 0, while NaN and infinity find no scene.
  const Case cases[] = {
      {-3, 0},
      {0, 0},
      {14.6f, 0},
      {14.7f, 1},
      {15.7f, 2},
      {24, 3},
      {175.99f, 14},
      {176, 15},
      {221.9f, 16},
      {222, -1},
      {500, -1},
      {kNaN, -1},
      {std::numeric_limits<float>::infinity(), -1},
  };
  for (const Case& c : cases) EXPECT_EQ(player::findScene(c.beats), c.scene) << "beat " << c.beats;
  // Every start beat must find its own scene, so no scene is shadowed by the one before it.
  for (int m = 0; m < show::kSceneCount; ++m) {
    EXPECT_EQ(player::findScene(show::SceneTable[m].startBeat), m) << "start of scene " << m;
  }
}

// Expected values follow (b - startBeat) x timeScale - timeShift: scene 1 at 14.7 gives 0 x 1 + 24
// = 24, scene 14 at 168 gives 8 x -1 + 16 = 8, and scene 0 at 14.7 gives 14.7 x 1.42 = 20.874.
TEST(SceneLookUp, LocalTimeShiftsAndScales) {
  EXPECT_FLOAT_EQ(player::sceneLocalTime(1, 14.7f), 24.0f);
  EXPECT_FLOAT_EQ(player::sceneLocalTime(14, 160.0f), 16.0f);
  EXPECT_FLOAT_EQ(player::sceneLocalTime(14, 168.0f), 8.0f);
  EXPECT_NEAR(player::sceneLocalTime(14, std::nextafter(176.0f, 0.0f)), 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(player::sceneLocalTime(0, 0.0f), 0.0f);
  EXPECT_NEAR(player::sceneLocalTime(0, 14.7f), 20.874f, 1e-4f);
  EXPECT_NEAR(player::sceneLocalTime(2, 15.7f), 22.3f, 1e-4f);
  EXPECT_FLOAT_EQ(player::sceneLocalTime(3, 32.0f), 2.0f);
}

// Returns the curve's position within its scene, which is also its slot in uniformValues, or -1
// when the scene has no curve of that name.
int curveNamed(int scene, const char* name) {
  const int first = show::firstCurve(show::SceneCurveTable[scene]);
  for (int i = 0; i < show::SceneCurveTable[scene].curveCount; ++i) {
    if (std::string(show::StringTable[show::CurveTable[first + i].nameIndex]) == name) return i;
  }
  return -1;
}

TEST(SceneZeroCamera, KeyTimesGiveTheAuthoredValues) {
  const int origin = curveNamed(0, "uOrigin");
  const int angles = curveNamed(0, "uAngles");
  ASSERT_GE(origin, 0);
  ASSERT_GE(angles, 0);
  const show::CurveDesc& o = show::CurveTable[show::firstCurve(show::SceneCurveTable[0]) + origin];
  const show::CurveDesc& a = show::CurveTable[show::firstCurve(show::SceneCurveTable[0]) + angles];
  auto at = [](const show::CurveDesc& c, int k, float tl) {
    return player::evaluateCurve(c.components[k].keyOffset, c.components[k].keyFloatCount, tl);
  };
  struct Row {
    const show::CurveDesc* curve;
    int component;
    float tl;
    float value;
  };
  // Times before the first key (-1) and past the last (40) must give the end keys' values; the
  // others are key times.
  const Row rows[] = {
      {&o, 0, 0, -32.478764f},   {&o, 0, 12, -78.16141f},   {&o, 0, 34, -152.58963f},
      {&o, 0, 40, -152.58963f},  {&o, 1, 0, -1.1630913f},   {&o, 1, 34, 0.033274744f},
      {&o, 2, 0, 30.97196f},     {&o, 2, 12, -21.768736f},  {&o, 2, 34, -112.35495f},
      {&a, 0, -1, 0.065054215f}, {&a, 0, 34, 0.040009905f}, {&a, 1, 0, -2.1918266f},
      {&a, 1, 34, -2.7120178f},  {&a, 2, 17, 0.0f},
  };
  for (const Row& r : rows) {
    // At a segment's end the Hermite sum lands on the next value up to rounding of p0 + d.
    EXPECT_NEAR(at(*r.curve, r.component, r.tl), r.value, 2e-6f * (1 + std::fabs(r.value)))
        << "component " << r.component << " at " << r.tl;
  }

  // At beat 0 scene 0's local time is 0, so the position row uV[12..14] takes the origin's first
  // key, and the frustum's vertical tangent uses the 0.22 half-angle, widened by 1280 / 720
  // horizontally.
  player::FrameState frame;
  player::evaluateScene(frame, 0, 0.0f, 1280, 720);
  EXPECT_FLOAT_EQ(frame.uV[12], -32.478764f);
  EXPECT_FLOAT_EQ(frame.uV[13], -1.1630913f);
  EXPECT_FLOAT_EQ(frame.uV[14], 30.97196f);
  EXPECT_EQ(frame.uV[15], 1.0f);
  EXPECT_FLOAT_EQ(frame.uniformValues[origin][0], -32.478764f);
  EXPECT_FLOAT_EQ(frame.uniformValues[curveNamed(0, "uFovBias")][0], 0.22f);
  EXPECT_NEAR(frame.uFrustum[13], std::tan(0.22), 1e-6);
  EXPECT_NEAR(frame.uFrustum[12], std::tan(0.22) * 1280 / 720, 1e-6);
}

TEST(SceneEvaluation, OnlyTheCurvesComponentsAndSlotsAreWritten) {
  for (int scene : {0, 6, 10}) {
    player::FrameState frame;
    // 42 marks every float so that any write the scene should not make shows up.
    for (auto& slot : frame.uniformValues) {
      for (float& value : slot) value = 42.0f;
    }
    player::evaluateScene(frame, scene, 1.0f, 64, 36);
    const int first = show::firstCurve(show::SceneCurveTable[scene]);
    const int count = show::SceneCurveTable[scene].curveCount;
    for (int i = 0; i < show::kMaxCurvesPerScene; ++i) {
      const int components = i < count ? show::CurveTable[first + i].componentCount : 0;
      // Slots past the scene's curve count have no components, so all four of their floats must
      // stay 42.
      for (int k = components; k < 4; ++k) {
        EXPECT_EQ(frame.uniformValues[i][k], 42.0f)
            << "scene " << scene << " slot " << i << " component " << k;
      }
    }
  }
}

}  // namespace
