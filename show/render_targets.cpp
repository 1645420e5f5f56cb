#include "show/render_targets.h"

namespace show {

// attachmentCount, fixedWidth, fixedHeight, divisor, isStatic, reserved
const RenderTargetDesc RenderTargetTable[kRenderTargetCount] = {
    {1, 0, 0, 1, 1, 0},        // 0  lens dirt, generated once (texture 0)
    {1, 1024, 1024, 1, 1, 0},  // 1  tiling noise, generated once (texture 1)
    {3, 0, 0, 1, 0, 0},        // 2  G-buffer (textures 2, 3, 4), then the full-size image
    {1, 0, 0, 1, 0, 0},        // 3  reflections, then full-size intermediates (5)
    {1, 0, 0, 1, 0, 0},        // 4  full-size intermediates, last the graded image (6)
    {1, 0, 0, 2, 0, 0},        // 5  bloom level 1 (7)
    {1, 0, 0, 2, 0, 0},        // 6  its blur partner (8)
    {1, 0, 0, 4, 0, 0},        // 7  bloom level 2 (9)
    {1, 0, 0, 4, 0, 0},        // 8  (10)
    {1, 0, 0, 8, 0, 0},        // 9  bloom level 3 (11)
    {1, 0, 0, 8, 0, 0},        // 10 (12)
    {1, 0, 0, 16, 0, 0},       // 11 bloom level 4 (13)
    {1, 0, 0, 16, 0, 0},       // 12 (14)
    {1, 0, 0, 32, 0, 0},       // 13 bloom level 5 (15)
    {1, 0, 0, 32, 0, 0},       // 14 (16)
    {1, 0, 0, 64, 0, 0},       // 15 bloom level 6 (17)
    {1, 0, 0, 64, 0, 0},       // 16 (18)
};

TargetSize renderTargetSize(int target, int screenWidth, int screenHeight) {
  const RenderTargetDesc& desc = RenderTargetTable[target];
  const bool fixed = desc.fixedWidth != 0;
  const int width = fixed ? desc.fixedWidth : screenWidth;
  const int height = fixed ? desc.fixedHeight : screenHeight;
  return {width / desc.divisor, height / desc.divisor};
}

int firstTexture(int target) {
  int texture = 0;
  for (int k = 0; k < target; ++k) texture += RenderTargetTable[k].attachmentCount;
  return texture;
}

}  // namespace show
