/*
 * Backs the preview's screen with an offscreen texture of the show's own size and copies it into
 * the window on demand. The constructor must run after the renderer's targets exist, because it
 * replaces the screen slot's framebuffer. showIn then blits that picture, letterboxed, onto the
 * window's default framebuffer.
 */
#include "tools/showtool/preview/picture_window.h"

#include <epoxy/gl.h>

#include "show/passes.h"
#include "tools/showtool/render/renderer.h"

namespace showtool {

PictureTarget::PictureTarget(player::GpuState& gpu) : size_{gpu.screenWidth, gpu.screenHeight} {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // The same 8 bits per channel as a window's framebuffer, so the picture equals a still's.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size_.width, size_.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  glClearColor(0, 0, 0, 1);
  // Cleared once so the picture is black, not undefined, until the first frame is rendered.
  glClear(GL_COLOR_BUFFER_BIT);
  throwOnGlError("creating the preview's picture target");
  // From here on the renderer's last pass draws into this framebuffer instead of the window.
  gpu.framebuffers[show::kScreenSlot] = framebuffer_;
}

void PictureTarget::showIn(Size drawable) const {
  const Rect r = letterbox(size_, drawable);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, drawable.width, drawable.height);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // A whole scale needs the same integer factor on both axes: 480x270 in a 1440x810 window gives 3
  // and 3, so nearest; in 1000x800 the rectangle is 1000x562, so linear.
  const bool wholeScale = r.width % size_.width == 0 && r.height % size_.height == 0 &&
                          r.width / size_.width == r.height / size_.height;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  glBlitFramebuffer(0, 0, size_.width, size_.height, r.x, r.y, r.x + r.width, r.y + r.height,
                    GL_COLOR_BUFFER_BIT, wholeScale ? GL_NEAREST : GL_LINEAR);
  // Puts the read binding back on the default framebuffer.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

}  // namespace showtool
