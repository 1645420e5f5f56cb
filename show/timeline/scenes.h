// The 17 scenes of the show as written: where each lies on the beat axis, how its local time
// runs, which set of uniforms it animates, and with which curves. Uniforms a scene does not
// name keep the defaults of authoring.h (the show's usual constants).
//
// Local time at beat b is (b - startBeat) x timeScale - timeShift; curves are keyed on it.
#pragma once

#include <array>

#include "show/timeline/animations.h"
#include "show/timeline/authoring.h"
#include "show/timeline/cameras.h"

namespace show::authoring {

// Uniforms of a scene with its camera filled in.
constexpr Uniforms withCamera(Uniforms u, const CameraPath& camera) {
  u.origin = camera.origin;
  u.angles = camera.angles;
  return u;
}

// The sunset scenes sharpen at the camera and blur the distance.
constexpr Uniforms sunset(Uniforms u) {
  u.black = track(kSunsetBlack);
  u.flash = track(kSunsetFlash);
  u.buildingLights = track(kSunsetLights);
  u.sharpDist = constant(0);
  u.blurFalloff = constant(500);
  u.maxBlur = track(kSunsetBlur);
  return u;
}

inline constexpr std::array<SceneSource, kSceneCount> kSceneSources = {{
    // 0: out of black, the flight over the city towards the ring.
    {{0, 14.7f, 0, 1.42f},
     CurveSet::kCity,
     withCamera({.white = track(kFlightWhite), .black = track(kOpeningBlack)}, kOpeningCamera)},
    // 1: a one-beat close-up.
    {{14.7f, 15.7f, -24, 1}, CurveSet::kCity, withCamera({.black = track(kOpeningBlack)}, kCloseUpCamera)},
    // 2: the flight resumes where it would have been.
    {{15.7f, 24, -22.3f, 1.42f},
     CurveSet::kCity,
     withCamera({.white = track(kFlightWhite), .black = track(kOpeningBlack)}, kOpeningCamera)},
    // 3: the slow approach to the ring, pulsing, swelling into white.
    {{24, 32, 0, 0.25f},
     CurveSet::kCity,
     withCamera({.white = track(kRingApproachWhite),
                 .black = track(kRingApproachBlack),
                 .flash = track(kRingApproachFlash)},
                kRingApproachCamera)},
    // 4: the windows come alive; the ring floats up.
    {{32, 40, 0, 1},
     CurveSet::kCity,
     withCamera(
         {.flash = track(kRiseFlash), .torusFloatY = track(kRingFloat), .buildingLights = track(kBeatLights)},
         kWindowsAliveCamera)},
    // 5: the same, ending in a swell to white.
    {{40, 48, 0, 1},
     CurveSet::kCity,
     withCamera({.white = track(kRiseEndWhite),
                 .black = track(kRiseBlack),
                 .flash = track(kRiseSwellFlash),
                 .torusFloatY = track(kRingFloat),
                 .buildingLights = track(kBeatLights)},
                kIntoTheRingCamera)},
    // 6: out of white onto the sea.
    {{48, 64, 0, 0.5f},
     CurveSet::kWater,
     withCamera({.white = track(kWaterEntryWhite),
                 .flash = track(kWaterEntryFlash),
                 .buildingLights = track(kWaterLights)},
                kOntoTheSeaCamera)},
    // 7: under the surface towards the nest.
    {{64, 80, 0, 1},
     CurveSet::kWater,
     withCamera({.flash = track(kDiveFlash), .buildingLights = track(kDiveLights)}, kDiveCamera)},
    // 8: along the cut, the picture going soft and dark.
    {{80, 96, 0, 0.5f},
     CurveSet::kWater,
     withCamera({.white = track(kWaterEntryWhite),
                 .black = track(kDriftEndBlack),
                 .flash = track(kRiseSwellFlash),
                 .buildingLights = track(kWaterLights),
                 .maxBlur = track(kDriftBlur)},
                kAlongTheCutCamera)},
    // 9: towards the low sun, dim, fading out.
    {{96, 116, 0, 1}, CurveSet::kWater, withCamera(sunset({}), kTowardTheSunCamera)},
    // 10: the egg wakes.
    {{116, 128, 0, 0.5f},
     CurveSet::kWaterWithEgg,
     withCamera({.fovBias = constant(0.16f),
                 .white = track(kEggAwakeWhite),
                 .black = track(kEggAwakeBlack),
                 .flash = constant(4),
                 .buildingLights = constant(0.9f),
                 .sharpDist = constant(75),
                 .blurFalloff = constant(400),
                 .maxBlur = constant(32),
                 .egg = track(kEggGlow)},
                kEggWakesCamera)},
    // 11: back in the city, the windows alive again.
    {{128, 136, 0, 1},
     CurveSet::kCity,
     withCamera(
         {.flash = track(kRiseFlash), .torusFloatY = track(kRingFloat), .buildingLights = track(kBeatLights)},
         kOverTheCityCamera)},
    // 12: and the swell to white.
    {{136, 144, 0, 1},
     CurveSet::kCity,
     withCamera({.white = track(kRiseEndWhite),
                 .black = track(kRiseBlack),
                 .flash = track(kRiseSwellFlash),
                 .torusFloatY = track(kRingFloat),
                 .buildingLights = track(kBeatLights)},
                kToTheSphereCamera)},
    // 13: the sea again, the egg glowing.
    {{144, 160, 0, 0.5f},
     CurveSet::kWater,
     withCamera({.white = track(kWaterEntryWhite),
                 .flash = track(kReturnFlash),
                 .buildingLights = track(kReturnLights)},
                kEggGlowingCamera)},
    // 14: the dive of scene 7 retraced backwards, with scene 13's lights played back.
    {{160, 176, -16, -1},
     CurveSet::kWater,
     withCamera({.flash = track(kReturnFlash), .buildingLights = track(kReturnLights)}, kDiveCamera)},
    // 15: along the cut once more, fading.
    {{176, 192, 0, 0.5f},
     CurveSet::kWater,
     withCamera({.white = track(kWaterEntryWhite),
                 .black = track(kReturnEndBlack),
                 .flash = track(kRiseSwellFlash),
                 .buildingLights = track(kWaterLights),
                 .maxBlur = track(kDriftBlur)},
                kAlongTheCutAgainCamera)},
    // 16: the last look at the sun, into black.
    {{192, 222, 0, 1}, CurveSet::kWater, withCamera(sunset({}), kLastLookCamera)},
}};

}  // namespace show::authoring
