// Reading frames back without waiting for them: each request copies the screen into the
// next of a ring of pixel buffers and returns at once; a frame is collected only after the
// following frame has been requested, so on a GPU the copy runs while the next frame draws.
//
//   showtool::ScreenReader reader(size);
//   renderer.render(t0); reader.request();
//   renderer.render(t1); reader.request();
//   reader.collect(pixels);           // frame t0, RGB rows bottom to top
//   ... reader.pending() frames remain; collect them at the end.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "tools/showtool/core/args.h"

namespace showtool {

class ScreenReader {
 public:
  static constexpr int kBuffers = 2;

  explicit ScreenReader(Size size);
  ~ScreenReader();
  ScreenReader(const ScreenReader&) = delete;
  ScreenReader& operator=(const ScreenReader&) = delete;

  // Starts copying the screen into the next buffer; at most kBuffers may be pending.
  void request();
  // Copies out the oldest pending frame; false when none is pending.
  bool collect(std::vector<std::uint8_t>& rgbBottomUp);
  int pending() const { return pending_; }
  std::size_t frameBytes() const { return bytes_; }

 private:
  Size size_;
  std::size_t bytes_;
  GLuint buffers_[kBuffers] = {};
  int next_ = 0;  // buffer the next request fills
  int pending_ = 0;
};

}  // namespace showtool
