// The show's picture at its own size, shown scaled in a window of any size. The frame
// renderer draws its last pass into an offscreen target in place of the screen; showing it
// scales that picture to the largest rectangle of the same aspect the window holds, centred on
// black. Whole-number scales use nearest pixels, so each rendered pixel stays a clean block.
//
//   showtool::PictureTarget picture(gpu);         // after createRenderTargets
//   player::renderFrame(gpu, seconds, beats, player::FrameMode::kShow);
//   picture.showIn(drawableSize);                  // then swap the window
#pragma once

#include "player/gpu_state.h"
#include "tools/showtool/core/args.h"
#include "tools/showtool/preview/picture_fit.h"

namespace showtool {

class PictureTarget {
 public:
  // Creates an 8-bit RGBA target of the screen's size and makes it the renderer's screen.
  explicit PictureTarget(player::GpuState& gpu);

  // Draws the last rendered picture into the window's framebuffer.
  void showIn(Size drawable) const;

 private:
  Size size_;
  GLuint framebuffer_ = 0;
};

}  // namespace showtool
