/*
 * Reads frames back through a ring of kBuffers pixel-pack buffers. request starts a copy of
 * framebuffer 0 into buffer next_ and moves next_ on. collect maps the oldest pending buffer and
 * copies it out, so frames come back in the order they were requested.
 */
#include "tools/showtool/render/readback.h"

#include <cstring>

#include "tools/showtool/core/error.h"
#include "tools/showtool/render/renderer.h"

namespace showtool {

ScreenReader::ScreenReader(Size size)
    : size_(size), bytes_(static_cast<std::size_t>(size.width) * size.height * 3) {
  glGenBuffers(kBuffers, buffers_);
  for (GLuint buffer : buffers_) {
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
    glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(bytes_), nullptr, GL_STREAM_READ);
  }
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  throwOnGlError("creating pixel buffers");
}

ScreenReader::~ScreenReader() { glDeleteBuffers(kBuffers, buffers_); }

void ScreenReader::request() {
  if (pending_ == kBuffers) throw ToolError("internal: every pixel buffer is still pending");
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // With a pack buffer bound, glReadPixels treats the null pointer as offset 0 into that buffer.
  glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[next_]);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size_.width, size_.height, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glFlush();  // let the copy start while the caller goes on
  next_ = (next_ + 1) % kBuffers;
  ++pending_;
  throwOnGlError("reading the screen back");
}

bool ScreenReader::collect(std::vector<std::uint8_t>& rgbBottomUp) {
  if (pending_ == 0) return false;
  // With two buffers, next_ 0 and pending_ 2 give buffer 0, the older one; next_ 1 and pending_ 1
  // also give buffer 0.
  const int oldest = (next_ + kBuffers - pending_) % kBuffers;
  glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[oldest]);
  const void* mapped =
      glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(bytes_), GL_MAP_READ_BIT);
  rgbBottomUp.resize(bytes_);
  if (mapped) std::memcpy(rgbBottomUp.data(), mapped, bytes_);
  glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  // The frame counts as collected even when mapping failed, so that buffer is free for the next
  // request.
  --pending_;
  if (!mapped) throw ToolError("cannot map a pixel buffer");
  throwOnGlError("collecting a frame");
  return true;
}

}  // namespace showtool
