// Camera paths against a CPU copy of the scenes' solid matter: no camera may sit inside a tower
// block, a glowing object, the nest or the egg, below the city ground, inside the water slab or
// below the sea floor, at any moment of any scene. Also checks that cameras look at what their
// scenes are about.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "player/curves.h"
#include "show/string_table.h"
#include "show/timeline.h"
#include "tests/support/city_field.h"

namespace {

using city_field::Vec3;

// The shake moves the eye by at most 0.1 along the screen axes, and the GPU filters the ground
// texture a little differently; keep a margin beyond both.
constexpr float kSolidMargin = 0.25f;
constexpr int kSamplesPerBeat = 250;

const show::CurveDesc* curveOf(int scene, const std::string& name) {
  const int first = show::firstCurve(show::SceneCurveTable[scene]);
  for (int i = 0; i < show::SceneCurveTable[scene].curveCount; ++i) {
    if (name == show::StringTable[show::CurveTable[first + i].nameIndex]) return &show::CurveTable[first + i];
  }
  return nullptr;
}

float valueOf(int scene, const std::string& name, float tl, int component = 0) {
  const show::CurveDesc* c = curveOf(scene, name);
  return c ? player::evaluateCurve(c->components[component].keyOffset, c->components[component].keyFloatCount,
                                   tl)
           : 0.0f;
}

Vec3 vec3Of(int scene, const std::string& name, float tl) {
  return {valueOf(scene, name, tl, 0), valueOf(scene, name, tl, 1), valueOf(scene, name, tl, 2)};
}

bool isCity(int scene) { return show::ScenePassList[scene] == 0; }

// The screen centre looks along the third column of Ry(yaw) Rx(pitch) Rz(roll).
Vec3 viewDirection(Vec3 angles) {
  return {std::sin(angles.y) * std::cos(angles.x), std::sin(angles.x),
          std::cos(angles.y) * std::cos(angles.x)};
}

Vec3 minus(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length(Vec3 a) { return std::sqrt(dot(a, a)); }

// Beats spread over the scene, its end excluded.
template <class Visit>
void forEachBeat(int scene, Visit visit) {
  const show::SceneDesc& s = show::SceneTable[scene];
  const int samples = static_cast<int>((s.endBeat - s.startBeat) * kSamplesPerBeat);
  for (int i = 0; i < samples; ++i) visit(s.startBeat + (s.endBeat - s.startBeat) * i / samples);
}

float clearanceAt(int scene, float beats) {
  const float tl = player::sceneLocalTime(scene, beats);
  const Vec3 eye = vec3Of(scene, "uOrigin", tl);
  if (isCity(scene)) return city_field::cityClearance(eye, valueOf(scene, "uTorusFloatY", tl));
  return city_field::waterClearance(eye, beats, valueOf(scene, "uBlack", tl));
}

TEST(CityField, HashMatchesTheShadersValues) {
  const city_field::Vec4 one = city_field::h4(1.0f);
  EXPECT_NEAR(one.x, 0.167f, 1e-3f);
  EXPECT_NEAR(one.y, 0.201f, 1e-3f);
  EXPECT_NEAR(one.z, 0.911f, 1e-3f);
  EXPECT_NEAR(one.w, 0.617f, 1e-3f);
  const city_field::Vec4 pair = city_field::h4(city_field::Vec2{1.0f, 2.0f});
  EXPECT_NEAR(pair.x, 0.233f, 1e-3f);
  EXPECT_NEAR(pair.y, 0.332f, 1e-3f);
  EXPECT_NEAR(pair.z, 0.739f, 1e-3f);
  EXPECT_NEAR(pair.w, 0.370f, 1e-3f);
  EXPECT_EQ(city_field::h1(0.0f), 0.0f);
}

TEST(CityField, SolidsAreWhereTheScenesPutThem) {
  // The ring's tube at the top of the ring, the sphere's centre, the egg's centre and a stone.
  EXPECT_LT(city_field::cityGlow({-270, 35, -380}, 0), 0.0f);
  EXPECT_LT(city_field::cityGlow({-600, 2, -700}, 0), 0.0f);
  EXPECT_LT(city_field::egg(city_field::kEggCentre, 0, 0), 0.0f);
  EXPECT_LT(city_field::nest({-235, -31, 488}), 0.0f);
  // The ground lies between 0 and 4 below y = 0, and the generated height repeats every 100.
  for (float x : {-40.0f, 13.0f, 170.0f}) {
    const float h = city_field::cityGroundHeight(x, 2 * x);
    EXPECT_LE(h, 0.0f);
    EXPECT_GE(h, -4.0f);
    EXPECT_NEAR(h, city_field::cityGroundHeight(x + 100, 2 * x - 100), 1e-4f);
  }
  // A tower block's centre line is solid just below its cell's origin; nothing exists beyond the
  // water scene's cut.
  EXPECT_LT(city_field::buildings({0, -1, 0}), 0.0f);
  EXPECT_TRUE(std::isinf(city_field::waterClearance({-240, -29, -1}, 0, 0)));
}

TEST(CameraPaths, NoCameraEverSitsInsideSolidMatter) {
  for (int m = 0; m < show::kSceneCount; ++m) {
    float worst = 1e9f, worstBeat = 0;
    forEachBeat(m, [&](float beats) {
      const float d = clearanceAt(m, beats);
      if (d < worst) worst = d, worstBeat = beats;
    });
    const Vec3 eye = vec3Of(m, "uOrigin", player::sceneLocalTime(m, worstBeat));
    EXPECT_GE(worst, kSolidMargin) << "scene " << m << " at beat " << worstBeat << ", camera (" << eye.x
                                   << ", " << eye.y << ", " << eye.z << ")";
  }
}

// Scenes that look at something: the target stays inside the picture (within the vertical
// half-angle of view of the screen centre), and at the given distance.
TEST(CameraPaths, CamerasFrameWhatTheirScenesShow) {
  struct Aim {
    int scene;
    Vec3 target;
    float nearest, farthest;
  };
  const Vec3 ring = {-270, 30, -380}, sphere = {-600, 2, -700}, egg = city_field::kEggCentre;
  const Aim aims[] = {
      {3, {-270, -5, -380}, 50, 400}, {4, ring, 50, 400}, {10, egg, 70, 80},  {11, sphere, 100, 900},
      {12, sphere, 20, 900},          {7, egg, 30, 400},  {14, egg, 30, 400}, {13, egg, 40, 400},
  };
  for (const Aim& aim : aims) {
    forEachBeat(aim.scene, [&](float beats) {
      const float tl = player::sceneLocalTime(aim.scene, beats);
      const Vec3 eye = vec3Of(aim.scene, "uOrigin", tl);
      const Vec3 toTarget = minus(aim.target, eye);
      const float distance = length(toTarget);
      const float cosine = dot(viewDirection(vec3Of(aim.scene, "uAngles", tl)), toTarget) / distance;
      const float halfAngle = valueOf(aim.scene, "uFovBias", tl);
      ASSERT_GE(cosine, std::cos(halfAngle)) << "scene " << aim.scene << " at beat " << beats;
      ASSERT_GE(distance, aim.nearest) << "scene " << aim.scene << " at beat " << beats;
      ASSERT_LE(distance, aim.farthest) << "scene " << aim.scene << " at beat " << beats;
    });
  }
}

// The egg is seen, not a building: in the shots that circle it under water, the segment from the
// eye to the egg's surface is clear of the moved building grid.
TEST(CameraPaths, NothingStandsBetweenTheCameraAndTheEgg) {
  for (int scene : {10, 13}) {
    bool blocked = false;
    forEachBeat(scene, [&](float beats) {
      const Vec3 eye = vec3Of(scene, "uOrigin", player::sceneLocalTime(scene, beats));
      const Vec3 to = minus(city_field::kEggCentre, eye);
      const float distance = length(to);
      for (float t = 0; t < distance - 6 && !blocked; t += 0.5f) {
        const float f = t / distance;
        const Vec3 p = {eye.x + to.x * f, eye.y + to.y * f, eye.z + to.z * f};
        blocked = city_field::waterBuildings(p) <= 0.0f;
        EXPECT_FALSE(blocked) << "scene " << scene << " at beat " << beats << ", " << t << " from the eye";
      }
    });
  }
}

// Scene 14 replays scene 7's path backwards: its first frame is where scene 7 ends.
TEST(CameraPaths, TheReturnRetracesTheDive) {
  const Vec3 diveEnd = vec3Of(7, "uOrigin", player::sceneLocalTime(7, 79.999f));
  const Vec3 returnStart = vec3Of(14, "uOrigin", player::sceneLocalTime(14, 160));
  EXPECT_NEAR(length(minus(diveEnd, returnStart)), 0.0f, 0.05f);
}

}  // namespace
