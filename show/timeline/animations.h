// The show's animated uniforms other than the camera: fades, flashes, window lights, the ring's
// float, the depth-of-field blur and the egg's glow. Times are each scene's local time (see the
// scene table in scenes.h for how beats map onto it); several scenes share one curve.
#pragma once

#include "show/timeline/authoring.h"
#include "show/timeline/key_patterns.h"

namespace show::authoring {

// ---------------------------------------------------------------------------------------------
// Fades to black (uBlack; in the water it also shrinks the egg).

// The opening: out of black, a small dip, two blackouts and the start of a third that the cut to
// the first close-up interrupts; the return to the flight starts from 0.8 and clears at once.
// Keyed on the flight's time, which runs at 1.42 units per beat.
inline constexpr auto kOpeningBlack =
    keys(smooth(0, 1), smooth(6, 0.3f), smooth(12, 0), smooth(13, 0.3f), hold(14, 0),  //
         smooth(18.8f, 0), smooth(19.03f, 1), smooth(19.3f, 0),                        // blackout
         smooth(19.5f, 0), smooth(19.74f, 1), smooth(20.0f, 0),                        // blackout
         smooth(20.45f, 0), smooth(20.95f, 1), smooth(21.2f, 0),                       // cut short
         hold(22.0f, 0.8f), smooth(22.3f, 0.8f), at(22.513f, 0));

// Three quick dips, on the flash pulses of the ring approach (a quarter unit per beat).
inline constexpr auto kRingApproachBlack =
    keys(smooth(1.34375f, 0), smooth(1.375f, 0.2f), smooth(1.4375f, 0),  //
         smooth(1.46875f, 0), smooth(1.5f, 0.2f), smooth(1.5625f, 0),    //
         smooth(1.71875f, 0), smooth(1.75f, 0.2f), at(1.8125f, 0));

// The same three dips one beat per unit, the last a little earlier.
inline constexpr auto kRiseBlack = keys(smooth(5.375f, 0), smooth(5.5f, 0.2f), smooth(5.75f, 0),  //
                                        smooth(5.875f, 0), smooth(6, 0.2f), smooth(6.25f, 0),     //
                                        smooth(6.575f, 0), smooth(6.7f, 0.2f), at(6.95f, 0));

inline constexpr auto kDriftEndBlack = keys(smooth(6, 0), at(8, 0.4f));
inline constexpr auto kEggAwakeBlack = keys(smooth(0, 1), at(6, 0));  // the egg grows as it clears
inline constexpr auto kReturnEndBlack = keys(smooth(5, 0), at(8, 0.7f));
inline constexpr auto kSunsetBlack = keys(hold(0, 0.6f), smooth(16, 0.6f), at(20, 1));

// ---------------------------------------------------------------------------------------------
// Fades to white (uWhite).

// Three small flashes once the flight resumes (flight time, 1.42 units per beat).
inline constexpr auto kFlightWhite = keys(smooth(22.8f, 0), smooth(23.01f, 0.1f), smooth(23.4f, 0),     //
                                          smooth(27.05f, 0), smooth(27.27f, 0.047f), smooth(27.6f, 0),  //
                                          smooth(28.35f, 0), smooth(28.548f, 0.097f), at(29.0f, 0));

inline constexpr auto kRingApproachWhite = keys(hold(0, 0), rise(1.875f, 0), at(2, 0.3f));
inline constexpr auto kRiseEndWhite = keys(rise(7, 0), at(8, 0.4f));
inline constexpr auto kWaterEntryWhite = keys(smooth(0, 0.4f), at(0.25f, 0));

// Three short flashes at the egg, the last one rising on into full white.
inline constexpr auto kEggAwakeWhite =
    keys(hold(0, 0), smooth(4.625f, 0), smooth(4.75f, 0.16f), smooth(4.875f, 0), smooth(5, 0.2f),
         smooth(5.125f, 0), rise(5.35f, 0), slopes(5.45f, 0.2f, 0.8f, 0.8f), at(6, 1));

// ---------------------------------------------------------------------------------------------
// Brightness of the lit windows and the city's ring (uFlash).

// Pulses at 1.375, 1.5 and 1.75, then a swell to 5 at the cut (a quarter unit per beat).
inline constexpr auto kRingApproachFlash =
    keys(hold(0, 1), rise(1.34375f, 1), decay(1.375f, 2), hold(1.4375f, 1), decay(1.5f, 2), hold(1.5625f, 1),
         rise(1.71875f, 1), decay(1.75f, 2), rise(1.8125f, 1), at(2, 5));

inline constexpr auto kRiseFlashSpecs =
    specs(decay(0, 10), smooth(0.25f, 0.25f), hold(2, 1),  // a burst that dies and recovers
          rise(4.9375f, 1), decay(5, 4), hold(5.4375f, 1), rise(6.9375f, 1), decay(7, 4));
// Windows burst on, dim, recover, and pulse twice.
inline constexpr auto kRiseFlash = resolve(join(kRiseFlashSpecs, specs(at(7.4375f, 1))));
// The same, swelling to 25 at the end for the cut to white.
inline constexpr auto kRiseSwellFlash = resolve(join(kRiseFlashSpecs, specs(rise(7.4375f, 1), at(8, 25))));

// Held between 1 and 2; every two beats a jump to 7..16 that dies within half a beat.
// Half a unit per beat here.
inline constexpr auto kWaterEntryFlash = resolve(join(specs(hold(0, 1)), flashes<8>({{
                                                                             {0.5f, 12, 0.25f, 1.5f},
                                                                             {1.5f, 7, 0.25f, 1.2f},
                                                                             {2.5f, 16, 0.25f, 2},
                                                                             {3.5f, 9, 0.25f, 1},
                                                                             {4.5f, 14, 0.25f, 1.8f},
                                                                             {5.5f, 8, 0.25f, 1.3f},
                                                                             {6.5f, 11, 0.25f, 1.6f},
                                                                             {7.5f, 16, 0.25f, 1},
                                                                         }})));
// The same one unit per beat.
inline constexpr auto kDiveFlash = resolve(join(specs(hold(0, 1.5f)), flashes<8>({{
                                                                          {1, 10, 0.5f, 1.2f},
                                                                          {3, 16, 0.5f, 1.8f},
                                                                          {5, 8, 0.5f, 1},
                                                                          {7, 13, 0.5f, 1.5f},
                                                                          {9, 7, 0.5f, 2},
                                                                          {11, 15, 0.5f, 1.3f},
                                                                          {13, 11, 0.5f, 1},
                                                                          {15, 14, 0.5f, 1.6f},
                                                                      }})));

// Held 32 with jumps up to 128, each dying back over the gap to the next (at most 0.75).
inline constexpr auto kSunsetFlash = resolve(flashes<20>({{
    {0, 128, 0.75f, 32},
    {0.75f, 52.560566f, 0.75f, 32},
    {1.5f, 71.420425f, 0.75f, 32},
    {2.25f, 90, 0.75f, 32},
    {3, 60, 0.75f, 32},
    {3.75f, 110, 0.75f, 32},
    {4.5f, 45, 0.75f, 32},
    {5.25f, 128, 0.75f, 32},
    {6, 80, 0.75f, 32},
    {7, 100, 0.75f, 32},
    {8, 55, 0.75f, 32},
    {9, 120, 0.75f, 32},
    {10, 70, 0.75f, 32},
    {11, 95, 0.75f, 32},
    {12, 128, 0.75f, 32},
    {13, 64, 0.75f, 32},
    {14, 85, 0.75f, 32},
    {15.5f, 110, 0.75f, 32},
    {17, 128, 0.75f, 32},
    {18.5f, 75, 0.75f, 32},
}}));

// Held 0.5 with jumps to 1..3, twice to 25. Played forwards at half speed and, in the next
// scene, backwards at full speed from 16, so it is keyed up to 15.25.
inline constexpr auto kReturnFlash =
    resolve(join(specs(hold(0, 0.5f)),
                 flashes<19>({{
                     {0.5f, 2, 0.25f, 0.5f},    {1.25f, 1, 0.25f, 0.5f},    {2, 3, 0.25f, 0.5f},
                     {2.5f, 1.5f, 0.25f, 0.5f}, {3, 2.5f, 0.25f, 0.5f},     {3.75f, 1, 0.25f, 0.5f},
                     {4.5f, 3, 0.25f, 0.5f},    {5, 1.5f, 0.25f, 0.5f},     {5.5f, 2, 0.25f, 0.5f},
                     {6.25f, 1, 0.25f, 0.5f},   {7, 2.5f, 0.25f, 0.5f},     {7.5f, 25, 0.25f, 0.5f},
                     {8, 1.5f, 0.25f, 0.5f},    {8.75f, 3, 0.25f, 0.5f},    {9.5f, 1, 0.25f, 0.5f},
                     {10.5f, 2, 0.25f, 0.5f},   {11.5f, 1.5f, 0.25f, 0.5f}, {12.5f, 3, 0.25f, 0.5f},
                     {14, 25, 0.25f, 0.5f},
                 }}),
                 specs(at(15.25f, 0.5f))));

// ---------------------------------------------------------------------------------------------
// Window-light threshold (uBuildingLights): a held value freezes the pattern of lit windows; a
// changing one redraws it every frame, which makes the windows sparkle.

inline constexpr float kLightsA = 0.99f;
inline constexpr float kLightsB = 0.9267334f;
inline constexpr float kLightsC = 0.97206664f;

// Held patterns on whole beats, each bar ending in a sparkle that eases back.
inline constexpr auto kBeatLights =
    keys(hold(0, kLightsA), hold(1, kLightsB), hold(2, kLightsC), slopes(2.5f, 0.9f, 0.072066665f, 0),
         hold(3, kLightsC), hold(4, kLightsA), hold(5, kLightsB), hold(6, kLightsC),
         slopes(6.5f, 0.9f, 0.072066665f, 0.072066665f), at(7, kLightsC));

// A new pattern every two beats: at half a unit per beat, and at one unit per beat.
inline constexpr std::array<float, 8> kWaterLightValues = {kLightsA, kLightsB, kLightsC, 0.95f,
                                                           kLightsB, kLightsA, 0.94f,    kLightsC};
inline constexpr auto kWaterLights = resolve(heldEvery(0, 1, kWaterLightValues));
inline constexpr auto kDiveLights = resolve(heldEvery(0, 2, kWaterLightValues));

// Patterns changing every 0.75 to 2 beats.
inline constexpr auto kSunsetLights = resolve(heldValues<14>({{
    {0, kLightsA},
    {0.75f, kLightsB},
    {1.5f, kLightsC},
    {2.25f, 0.95f},
    {3, kLightsA},
    {4, kLightsB},
    {5, 0.96f},
    {6.5f, kLightsC},
    {8, kLightsB},
    {9.5f, kLightsA},
    {11, 0.94f},
    {13, kLightsC},
    {15, kLightsB},
    {17, kLightsA},
}}));

// Patterns changing every 1 to 4 beats of the half-speed scene, keyed up to 15 for the backwards
// replay.
inline constexpr auto kReturnLights = resolve(heldValues<19>({{
    {0, kLightsA}, {1, kLightsC},    {2, kLightsB},  {2.5f, 0.95f},  {3, kLightsA},
    {4, kLightsB}, {4.5f, kLightsC}, {5, 0.94f},     {6, kLightsA},  {7, kLightsB},
    {8, kLightsC}, {8.5f, 0.96f},    {9, kLightsB},  {10, kLightsA}, {11, kLightsC},
    {12, 0.95f},   {13, kLightsB},   {14, kLightsA}, {15, kLightsC},
}}));

// ---------------------------------------------------------------------------------------------
// The city's ring floats up (uTorusFloatY: its centre is at -5 minus this).
inline constexpr auto kRingFloat = keys(linear(0, -30), at(8, -40));

// Depth-of-field blur (uMaxBlur, in pixels).
inline constexpr auto kDriftBlur = keys(smooth(4, 0), smooth(5, 16), at(6, 6));
inline constexpr auto kSunsetBlur = keys(smooth(0, 80), smooth(12, 64), at(16, 32));

// The egg wakes (uEgg): barely glowing for most of the scene, then full glow at the cut.
inline constexpr auto kEggGlow = keys(slopes(0, 0, 0, 0.02f), slopes(1.5f, 0.01331f, 0.0558f, 0.6f),
                                      slopes(5.6875f, 0.30714f, 0.0448f, 1.5f), at(6, 1));

}  // namespace show::authoring
