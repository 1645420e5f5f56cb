// What one captured frame of each scene costs to render and read back, as a fixed part and a
// part per pixel, so that shards can be placed to take equal time (see shards.h). Written by
// bench/scene_costs from frames it timed at several sizes; refresh it with
//   SDL_VIDEODRIVER=offscreen build/test/bench/scene_costs tools/showtool/render/scene_costs.h
// after a change to a scene's shaders or to the frame renderer. Only the ratios between
// scenes and sizes matter, so the machine that measured it may be any.
#pragma once

namespace showtool {

struct SceneCost {
  int scene;
  double msPerFrame;      // CPU milliseconds a frame costs whatever its size
  double msPerMegapixel;  // and CPU milliseconds per million pixels on top
};

// Measured on llvmpipe (LLVM 15.0.6, 256 bits), 4.5 (Compatibility Profile) Mesa 22.3.6,
// at 320x180 640x360 1280x720.
inline constexpr SceneCost kSceneCosts[] = {
    {.scene = 0, .msPerFrame = 63.9, .msPerMegapixel = 1864},
    {.scene = 1, .msPerFrame = 78.3, .msPerMegapixel = 1939},
    {.scene = 2, .msPerFrame = 41.3, .msPerMegapixel = 2075},
    {.scene = 3, .msPerFrame = 0.0, .msPerMegapixel = 2374},
    {.scene = 4, .msPerFrame = 0.0, .msPerMegapixel = 2189},
    {.scene = 5, .msPerFrame = 39.2, .msPerMegapixel = 2071},
    {.scene = 6, .msPerFrame = 48.5, .msPerMegapixel = 3771},
    {.scene = 7, .msPerFrame = 68.9, .msPerMegapixel = 4272},
    {.scene = 8, .msPerFrame = 8.5, .msPerMegapixel = 4895},
    {.scene = 9, .msPerFrame = 2.6, .msPerMegapixel = 4384},
    {.scene = 10, .msPerFrame = 28.5, .msPerMegapixel = 4568},
    {.scene = 11, .msPerFrame = 26.8, .msPerMegapixel = 1828},
    {.scene = 12, .msPerFrame = 24.7, .msPerMegapixel = 1874},
    {.scene = 13, .msPerFrame = 0.0, .msPerMegapixel = 5957},
    {.scene = 14, .msPerFrame = 63.5, .msPerMegapixel = 4387},
    {.scene = 15, .msPerFrame = 6.9, .msPerMegapixel = 4807},
    {.scene = 16, .msPerFrame = 62.8, .msPerMegapixel = 3680},
};

}  // namespace showtool
