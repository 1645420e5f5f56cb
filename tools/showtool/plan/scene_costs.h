// What one captured frame costs to render and read back, at a few places in each scene (a
// scene's frames differ as its camera moves and its effects come and go), as a fixed part and a
// part per pixel, so that shards can be placed to take equal time (see shards.h). Written by
// bench/scene_costs from frames it timed at several sizes; refresh it with
//   SDL_VIDEODRIVER=offscreen build/test/bench/scene_costs tools/showtool/plan/scene_costs.h
// after a change to a scene's shaders or to the frame renderer. Only the ratios between
// scenes and sizes matter, so the machine that measured it may be any.
#pragma once

namespace showtool {

struct SceneCost {
  int scene;
  double place;           // of the way through the scene, from 0 to 1
  double msPerFrame;      // CPU milliseconds a frame there costs whatever its size
  double msPerMegapixel;  // and CPU milliseconds per million pixels on top
};

// The same places in every scene, in this order; rows go scene by scene.
inline constexpr double kCostPlaces[] = {0.1, 0.3, 0.5, 0.7, 0.9};

// Measured on llvmpipe (LLVM 15.0.6, 256 bits), 4.5 (Compatibility Profile) Mesa 22.3.6,
// at 320x180 640x360 1280x720.
inline constexpr SceneCost kSceneCosts[] = {
    {.scene = 0, .place = 0.1, .msPerFrame = 38.0, .msPerMegapixel = 2044},
    {.scene = 0, .place = 0.3, .msPerFrame = 28.0, .msPerMegapixel = 2103},
    {.scene = 0, .place = 0.5, .msPerFrame = 35.5, .msPerMegapixel = 2259},
    {.scene = 0, .place = 0.7, .msPerFrame = 71.2, .msPerMegapixel = 2038},
    {.scene = 0, .place = 0.9, .msPerFrame = 29.6, .msPerMegapixel = 2286},
    {.scene = 1, .place = 0.1, .msPerFrame = 5.8, .msPerMegapixel = 2498},
    {.scene = 1, .place = 0.3, .msPerFrame = 10.9, .msPerMegapixel = 2479},
    {.scene = 1, .place = 0.5, .msPerFrame = 11.0, .msPerMegapixel = 2393},
    {.scene = 1, .place = 0.7, .msPerFrame = 2.9, .msPerMegapixel = 2415},
    {.scene = 1, .place = 0.9, .msPerFrame = 52.9, .msPerMegapixel = 2245},
    {.scene = 2, .place = 0.1, .msPerFrame = 40.5, .msPerMegapixel = 2252},
    {.scene = 2, .place = 0.3, .msPerFrame = 37.8, .msPerMegapixel = 2320},
    {.scene = 2, .place = 0.5, .msPerFrame = 27.5, .msPerMegapixel = 2365},
    {.scene = 2, .place = 0.7, .msPerFrame = 28.2, .msPerMegapixel = 2480},
    {.scene = 2, .place = 0.9, .msPerFrame = 43.1, .msPerMegapixel = 2239},
    {.scene = 3, .place = 0.1, .msPerFrame = 33.8, .msPerMegapixel = 2209},
    {.scene = 3, .place = 0.3, .msPerFrame = 28.6, .msPerMegapixel = 2280},
    {.scene = 3, .place = 0.5, .msPerFrame = 40.1, .msPerMegapixel = 2408},
    {.scene = 3, .place = 0.7, .msPerFrame = 0.1, .msPerMegapixel = 2367},
    {.scene = 3, .place = 0.9, .msPerFrame = 0.0, .msPerMegapixel = 2438},
    {.scene = 4, .place = 0.1, .msPerFrame = 68.3, .msPerMegapixel = 2006},
    {.scene = 4, .place = 0.3, .msPerFrame = 28.6, .msPerMegapixel = 2084},
    {.scene = 4, .place = 0.5, .msPerFrame = 29.6, .msPerMegapixel = 2087},
    {.scene = 4, .place = 0.7, .msPerFrame = 8.8, .msPerMegapixel = 2322},
    {.scene = 4, .place = 0.9, .msPerFrame = 39.9, .msPerMegapixel = 2072},
    {.scene = 5, .place = 0.1, .msPerFrame = 51.2, .msPerMegapixel = 2059},
    {.scene = 5, .place = 0.3, .msPerFrame = 45.3, .msPerMegapixel = 2055},
    {.scene = 5, .place = 0.5, .msPerFrame = 21.9, .msPerMegapixel = 2180},
    {.scene = 5, .place = 0.7, .msPerFrame = 34.4, .msPerMegapixel = 2080},
    {.scene = 5, .place = 0.9, .msPerFrame = 29.2, .msPerMegapixel = 2168},
    {.scene = 6, .place = 0.1, .msPerFrame = 52.0, .msPerMegapixel = 4417},
    {.scene = 6, .place = 0.3, .msPerFrame = 103.8, .msPerMegapixel = 3643},
    {.scene = 6, .place = 0.5, .msPerFrame = 120.3, .msPerMegapixel = 3896},
    {.scene = 6, .place = 0.7, .msPerFrame = 96.2, .msPerMegapixel = 3846},
    {.scene = 6, .place = 0.9, .msPerFrame = 74.5, .msPerMegapixel = 3170},
    {.scene = 7, .place = 0.1, .msPerFrame = 41.3, .msPerMegapixel = 4562},
    {.scene = 7, .place = 0.3, .msPerFrame = 70.7, .msPerMegapixel = 4346},
    {.scene = 7, .place = 0.5, .msPerFrame = 83.2, .msPerMegapixel = 4478},
    {.scene = 7, .place = 0.7, .msPerFrame = 72.4, .msPerMegapixel = 4375},
    {.scene = 7, .place = 0.9, .msPerFrame = 125.9, .msPerMegapixel = 3867},
    {.scene = 8, .place = 0.1, .msPerFrame = 55.9, .msPerMegapixel = 4691},
    {.scene = 8, .place = 0.3, .msPerFrame = 59.5, .msPerMegapixel = 4815},
    {.scene = 8, .place = 0.5, .msPerFrame = 145.6, .msPerMegapixel = 4472},
    {.scene = 8, .place = 0.7, .msPerFrame = 139.0, .msPerMegapixel = 4828},
    {.scene = 8, .place = 0.9, .msPerFrame = 154.8, .msPerMegapixel = 4547},
    {.scene = 9, .place = 0.1, .msPerFrame = 140.2, .msPerMegapixel = 4230},
    {.scene = 9, .place = 0.3, .msPerFrame = 135.0, .msPerMegapixel = 3990},
    {.scene = 9, .place = 0.5, .msPerFrame = 124.3, .msPerMegapixel = 4081},
    {.scene = 9, .place = 0.7, .msPerFrame = 185.0, .msPerMegapixel = 3952},
    {.scene = 9, .place = 0.9, .msPerFrame = 84.1, .msPerMegapixel = 4287},
    {.scene = 10, .place = 0.1, .msPerFrame = 53.5, .msPerMegapixel = 4548},
    {.scene = 10, .place = 0.3, .msPerFrame = 107.7, .msPerMegapixel = 4303},
    {.scene = 10, .place = 0.5, .msPerFrame = 99.8, .msPerMegapixel = 4419},
    {.scene = 10, .place = 0.7, .msPerFrame = 109.6, .msPerMegapixel = 4429},
    {.scene = 10, .place = 0.9, .msPerFrame = 122.4, .msPerMegapixel = 4400},
    {.scene = 11, .place = 0.1, .msPerFrame = 48.8, .msPerMegapixel = 1850},
    {.scene = 11, .place = 0.3, .msPerFrame = 40.2, .msPerMegapixel = 1905},
    {.scene = 11, .place = 0.5, .msPerFrame = 51.8, .msPerMegapixel = 1841},
    {.scene = 11, .place = 0.7, .msPerFrame = 73.1, .msPerMegapixel = 1738},
    {.scene = 11, .place = 0.9, .msPerFrame = 61.3, .msPerMegapixel = 1936},
    {.scene = 12, .place = 0.1, .msPerFrame = 56.5, .msPerMegapixel = 1880},
    {.scene = 12, .place = 0.3, .msPerFrame = 30.7, .msPerMegapixel = 2100},
    {.scene = 12, .place = 0.5, .msPerFrame = 54.9, .msPerMegapixel = 1833},
    {.scene = 12, .place = 0.7, .msPerFrame = 65.4, .msPerMegapixel = 1771},
    {.scene = 12, .place = 0.9, .msPerFrame = 81.0, .msPerMegapixel = 1791},
    {.scene = 13, .place = 0.1, .msPerFrame = 91.8, .msPerMegapixel = 4496},
    {.scene = 13, .place = 0.3, .msPerFrame = 131.7, .msPerMegapixel = 4626},
    {.scene = 13, .place = 0.5, .msPerFrame = 220.3, .msPerMegapixel = 4596},
    {.scene = 13, .place = 0.7, .msPerFrame = 162.3, .msPerMegapixel = 4797},
    {.scene = 13, .place = 0.9, .msPerFrame = 92.1, .msPerMegapixel = 5002},
    {.scene = 14, .place = 0.1, .msPerFrame = 131.3, .msPerMegapixel = 4063},
    {.scene = 14, .place = 0.3, .msPerFrame = 70.0, .msPerMegapixel = 4796},
    {.scene = 14, .place = 0.5, .msPerFrame = 113.9, .msPerMegapixel = 4360},
    {.scene = 14, .place = 0.7, .msPerFrame = 29.7, .msPerMegapixel = 4679},
    {.scene = 14, .place = 0.9, .msPerFrame = 9.2, .msPerMegapixel = 4806},
    {.scene = 15, .place = 0.1, .msPerFrame = 99.2, .msPerMegapixel = 4448},
    {.scene = 15, .place = 0.3, .msPerFrame = 48.1, .msPerMegapixel = 4611},
    {.scene = 15, .place = 0.5, .msPerFrame = 88.9, .msPerMegapixel = 4394},
    {.scene = 15, .place = 0.7, .msPerFrame = 122.0, .msPerMegapixel = 4376},
    {.scene = 15, .place = 0.9, .msPerFrame = 77.8, .msPerMegapixel = 4715},
    {.scene = 16, .place = 0.1, .msPerFrame = 44.3, .msPerMegapixel = 4599},
    {.scene = 16, .place = 0.3, .msPerFrame = 32.8, .msPerMegapixel = 4302},
    {.scene = 16, .place = 0.5, .msPerFrame = 66.3, .msPerMegapixel = 3957},
    {.scene = 16, .place = 0.7, .msPerFrame = 28.6, .msPerMegapixel = 3835},
    {.scene = 16, .place = 0.9, .msPerFrame = 24.1, .msPerMegapixel = 3609},
};

}  // namespace showtool
