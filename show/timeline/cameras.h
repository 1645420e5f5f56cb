// Camera paths: position (uOrigin) and angles (uAngles: x pitch, up positive; y yaw; z roll) per
// scene, keyed on each scene's local time. The view direction is
// (sin yaw cos pitch, sin pitch, cos yaw cos pitch), so yaw 0 looks towards +z and yaw -pi/2
// towards -x. Every path keeps clear of the buildings, the ground and the sea floor; the camera
// path test checks this against a CPU copy of the scene fields.
#pragma once

#include "show/timeline/authoring.h"

namespace show::authoring {

struct CameraPath {
  Vec3Track origin;
  Vec3Track angles;
};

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
// Placeholder paths: a still camera high above the city, and one above the sea looking at the
// nest.
namespace placeholder {
inline constexpr auto kCityX = keys(smooth(0, -100), at(8, -110));
inline constexpr auto kCityY = keys(smooth(0, 60), at(8, 60));
inline constexpr auto kCityZ = keys(smooth(0, -100), at(8, -110));
inline constexpr auto kCityPitch = keys(smooth(0, -0.2f), at(8, -0.2f));
inline constexpr auto kCityYaw = keys(smooth(0, -2.6f), at(8, -2.6f));
inline constexpr auto kFlat = keys(smooth(0, 0), at(8, 0));
inline constexpr auto kSeaX = keys(smooth(0, -240), at(8, -240));
inline constexpr auto kSeaY = keys(smooth(0, 20), at(8, 20));
inline constexpr auto kSeaZ = keys(smooth(0, 380), at(8, 380));
inline constexpr auto kSeaPitch = keys(smooth(0, -0.4f), at(8, -0.4f));
}  // namespace placeholder

inline constexpr CameraPath kPlaceholderCityCamera = {
    {track(placeholder::kCityX), track(placeholder::kCityY), track(placeholder::kCityZ)},
    {track(placeholder::kCityPitch), track(placeholder::kCityYaw), track(placeholder::kFlat)}};
inline constexpr CameraPath kPlaceholderSeaCamera = {
    {track(placeholder::kSeaX), track(placeholder::kSeaY), track(placeholder::kSeaZ)},
    {track(placeholder::kSeaPitch), track(placeholder::kFlat), track(placeholder::kFlat)}};

}  // namespace show::authoring
