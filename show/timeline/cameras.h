// Camera paths: position (uOrigin) and angles (uAngles: x pitch, up positive; y yaw; z roll) per
// scene, keyed on each scene's local time. The view direction is
// (sin yaw cos pitch, sin pitch, cos yaw cos pitch), so yaw 0 looks towards +z and yaw -pi/2
// towards -x. Every path keeps clear of the buildings, the ground and the sea floor; the camera
// path test checks this against a CPU copy of the scene fields.
#pragma once

#include <array>
#include <cstddef>

#include "show/timeline/authoring.h"
#include "show/timeline/key_patterns.h"

namespace show::authoring {

struct CameraPath {
  Vec3Track origin;
  Vec3Track angles;
};

struct Vec3 {
  float x, y, z;
};

// A shot: where the camera is and where it looks at a few times; the camera glides smoothly
// through these keys (see `through`).
template <std::size_t N>
struct Shot {
  std::array<float, N> times;
  std::array<Vec3, N> eye;
  std::array<Vec3, N> angles;  // pitch, yaw, roll
};

// The shot's six components (origin x, y, z, then pitch, yaw, roll) as runs of keys.
template <std::size_t N>
struct ShotKeys {
  std::array<Key, N> component[6];
};

template <std::size_t N>
constexpr ShotKeys<N> keysOf(const Shot<N>& shot) {
  ShotKeys<N> out{};
  for (int c = 0; c < 6; ++c) {
    std::array<Point, N> points{};
    for (std::size_t i = 0; i < N; ++i) {
      const Vec3& v = c < 3 ? shot.eye[i] : shot.angles[i];
      const int axis = c % 3;
      points[i] = {shot.times[i], axis == 0 ? v.x : axis == 1 ? v.y : v.z};
    }
    out.component[c] = through(points);
  }
  return out;
}

template <std::size_t N>
constexpr CameraPath cameraOf(const ShotKeys<N>& keys) {
  return {{track(keys.component[0]), track(keys.component[1]), track(keys.component[2])},
          {track(keys.component[3]), track(keys.component[4]), track(keys.component[5])}};
}

// ---------------------------------------------------------------------------------------------
// The opening flight, low over the ground towards the ring (1.42 units per beat); the return to
// it after the close-up picks up the same path.
namespace opening {
inline constexpr auto kX = keys(slopes(0, -32.478764f, -45.682648f, -42.39207f),
                                slopes(12, -78.16141f, -77.718796f, -74.428215f), at(34, -152.58963f));
inline constexpr auto kY = keys(slopes(0, -1.1630913f, 1.1963661f, 1.1963661f), at(34, 0.033274744f));
inline constexpr auto kZ = keys(slopes(0, 30.97196f, -52.740696f, -50.585968f),
                                slopes(12, -21.768736f, -92.740944f, -90.58622f), at(34, -112.35495f));
inline constexpr auto kPitch =
    keys(slopes(0, 0.065054215f, -0.025044307f, -0.025044307f), at(34, 0.040009905f));
inline constexpr auto kYaw = keys(slopes(0, -2.1918266f, -0.5201913f, -0.5201913f), at(34, -2.7120178f));
inline constexpr auto kRoll = keys(smooth(0, 0), at(34, 0));

// The one-beat close-up between: the same key values, the second segment two units shorter
// and straight.
inline constexpr auto kCloseX =
    keys(slopes(0, -32.478764f, -45.682648f, -42.39207f), linear(12, -78.16141f), at(32, -152.58963f));
inline constexpr auto kCloseY = keys(linear(0, -1.1630913f), at(32, 0.033274744f));
inline constexpr auto kCloseZ =
    keys(slopes(0, 30.97196f, -52.740696f, -50.585968f), linear(12, -21.768736f), at(32, -112.35495f));
inline constexpr auto kClosePitch = keys(linear(0, 0.065054215f), at(32, 0.040009905f));
inline constexpr auto kCloseYaw = keys(linear(0, -2.1918266f), at(32, -2.7120178f));
inline constexpr auto kCloseRoll = keys(smooth(0, 0), at(32, 0));
}  // namespace opening

inline constexpr CameraPath kOpeningCamera = {
    {track(opening::kX), track(opening::kY), track(opening::kZ)},
    {track(opening::kPitch), track(opening::kYaw), track(opening::kRoll)}};
inline constexpr CameraPath kCloseUpCamera = {
    {track(opening::kCloseX), track(opening::kCloseY), track(opening::kCloseZ)},
    {track(opening::kClosePitch), track(opening::kCloseYaw), track(opening::kCloseRoll)}};

// ---------------------------------------------------------------------------------------------
// The city. Tower blocks stand on a 70-unit grid centred on multiples of 70 and rarely reach
// above 40; the flights keep to the streets halfway between them or above the roofs.

// Scene 3 (a quarter unit per beat): low along the street towards the ring's upper arc.
inline constexpr ShotKeys<3> kRingApproachKeys = keysOf<3>({
    .times = {0, 1, 2},
    .eye = {{{-228, 2.5f, -190}, {-245, 3.5f, -222}, {-262, 5, -255}}},
    .angles = {{{0.0283f, -2.924f, 0},
                {0.0281f, -2.9847f, 0.02f},
                {0.0239f, -3.0777f, 0.05f}}},  // (-270, 8, -380)
});

// Scene 4: rising along the street z = -245 while the ring floats up; it stays in the middle of
// the picture, 180 to 150 units away.
inline constexpr ShotKeys<3> kWindowsAliveKeys = keysOf<3>({
    .times = {0, 4, 8},
    .eye = {{{-150, 5, -245}, {-175, 8, -246}, {-200, 12, -245}}},
    .angles = {{{0.1103f, -2.415f, 0}, {0.1331f, -2.5249f, 0}, {0.1501f, -2.6632f, 0}}},  // ring centre
});

// Scene 5: up the street x = -250 towards the ring, banking, until it fills the picture at the
// swell to white.
inline constexpr ShotKeys<3> kIntoTheRingKeys = keysOf<3>({
    .times = {0, 4, 8},
    .eye = {{{-250, 22, -120}, {-254, 26, -190}, {-258, 30, -260}}},
    .angles = {{{0.0115f, -3.0648f, 0},
                {0.021f, -3.0576f, -0.04f},
                {0.0414f, -3.0419f, -0.08f}}},  // ring centre
});

// Scene 11: high over the roofs, the far sphere ahead.
inline constexpr ShotKeys<2> kOverTheCityKeys = keysOf<2>({
    .times = {0, 8},
    .eye = {{{-330, 50, -450}, {-400, 42, -520}}},
    .angles = {{{-0.1297f, -2.3178f, 0}, {-0.1476f, -2.3036f, 0}}},  // the sphere
});

// Scene 12: low down the diagonal between the blocks, straight at the sphere.
inline constexpr ShotKeys<3> kToTheSphereKeys = keysOf<3>({
    .times = {0, 4, 8},
    .eye = {{{-455, 3, -560}, {-507.5f, 3.5f, -612.5f}, {-560, 4, -665}}},
    .angles = {{{-0.005f, -2.3387f, 0},
                {-0.0118f, -2.3284f, 0.02f},
                {-0.0376f, -2.2896f, 0.04f}}},  // the sphere
});

inline constexpr CameraPath kRingApproachCamera = cameraOf(kRingApproachKeys);
inline constexpr CameraPath kWindowsAliveCamera = cameraOf(kWindowsAliveKeys);
inline constexpr CameraPath kIntoTheRingCamera = cameraOf(kIntoTheRingKeys);
inline constexpr CameraPath kOverTheCityCamera = cameraOf(kOverTheCityKeys);
inline constexpr CameraPath kToTheSphereCamera = cameraOf(kToTheSphereKeys);

// ---------------------------------------------------------------------------------------------
// The sea. The surface is at y = 0 (the slab is up to 0.2 thick each way), the floor 30 below,
// the nest and egg at (-240, -29, 488), and nothing at z < 0. The building grid is moved to
// x = -100 and turned 0.2 radians. The sun is low towards +z.

// Scene 6 (half a unit per beat): low over the water towards the sun.
inline constexpr ShotKeys<3> kOntoTheSeaKeys = keysOf<3>({
    .times = {0, 4, 8},
    .eye = {{{-150, 4, 120}, {-155, 5, 190}, {-160, 6, 260}}},
    .angles = {{{0.03f, -0.03f, 0}, {0.04f, -0.04f, 0}, {0.05f, -0.05f, 0}}},
});

// Scene 7: under the surface towards the dark egg, ending 50 units from it. Scene 14 plays it
// backwards.
inline constexpr ShotKeys<3> kDiveKeys = keysOf<3>({
    .times = {0, 8, 16},
    .eye = {{{-228, -6, 330}, {-226, -14, 390}, {-236, -20, 438}}},
    .angles = {{{-0.1441f, -0.0758f, 0}, {-0.1504f, -0.1419f, 0.03f}, {-0.1775f, -0.0798f, 0}}},  // the egg
});

// Scene 8: outside the sea, along its cut face at z = 0, looking down the length of the cut.
inline constexpr ShotKeys<2> kAlongTheCutKeys = keysOf<2>({
    .times = {0, 8},
    .eye = {{{-80, -6, -12}, {-200, -3, -14}}},
    .angles = {{{0.02f, -1.3f, 0}, {0.03f, -1.25f, 0}}},
});

// Scene 9: skimming the water towards the low sun.
inline constexpr ShotKeys<3> kTowardTheSunKeys = keysOf<3>({
    .times = {0, 10, 20},
    .eye = {{{-320, 2, 540}, {-318, 2.5f, 575}, {-316, 3, 610}}},
    .angles = {{{0.05f, -0.03f, 0}, {0.06f, -0.02f, 0}, {0.07f, 0, 0}}},
});

// Scene 10: under water, 75 units west of the egg, turning slowly around it; a clear line of
// sight between the blocks the whole time.
inline constexpr ShotKeys<3> kEggWakesKeys = keysOf<3>({
    .times = {0, 3, 6},
    .eye = {{{-313.7f, -18, 477.6f}, {-314, -19.5f, 495.8f}, {-309.9f, -21, 513.4f}}},
    .angles = {{{-0.1467f, 1.4306f, 0}, {-0.127f, 1.6758f, 0}, {-0.1072f, 1.9193f, 0}}},  // the egg
});

// Scene 13: under water again, turning around the glowing egg at 80 units on its east side.
inline constexpr ShotKeys<3> kEggGlowingKeys = keysOf<3>({
    .times = {0, 4, 8},
    .eye = {{{-172.3f, -12, 448.9f}, {-191.6f, -14, 426.1f}, {-219.6f, -16, 411.8f}}},
    .angles = {{{-0.1146f, -1.047f, 0}, {-0.0889f, -0.6636f, 0}, {-0.0633f, -0.2616f, 0}}},  // above the egg
});

// Scene 15: along the cut the other way, looking into the sea's cross-section.
inline constexpr ShotKeys<2> kAlongTheCutAgainKeys = keysOf<2>({
    .times = {0, 8},
    .eye = {{{-420, 10, -20}, {-330, 5, -16}}},
    .angles = {{{-0.1f, 1.25f, 0}, {-0.08f, 1.3f, 0}}},
});

// Scene 16: rising slowly off the water into the sun as everything fades.
inline constexpr ShotKeys<3> kLastLookKeys = keysOf<3>({
    .times = {0, 15, 30},
    .eye = {{{-325, 1.5f, 600}, {-322, 8, 650}, {-318, 25, 700}}},
    .angles = {{{0.06f, 0.02f, 0}, {0.07f, 0.03f, 0}, {0.09f, 0.05f, 0}}},
});

inline constexpr CameraPath kOntoTheSeaCamera = cameraOf(kOntoTheSeaKeys);
inline constexpr CameraPath kDiveCamera = cameraOf(kDiveKeys);
inline constexpr CameraPath kAlongTheCutCamera = cameraOf(kAlongTheCutKeys);
inline constexpr CameraPath kTowardTheSunCamera = cameraOf(kTowardTheSunKeys);
inline constexpr CameraPath kEggWakesCamera = cameraOf(kEggWakesKeys);
inline constexpr CameraPath kEggGlowingCamera = cameraOf(kEggGlowingKeys);
inline constexpr CameraPath kAlongTheCutAgainCamera = cameraOf(kAlongTheCutAgainKeys);
inline constexpr CameraPath kLastLookCamera = cameraOf(kLastLookKeys);

}  // namespace show::authoring
