// Capturing a run of frames: frame n of a rate sits at exactly n / rate seconds of the show;
// a span takes the frames with from <= t < to. Each frame is rendered, read back through
// pixel buffers and handed to a writer thread, so reading back and writing overlap rendering.
//
//   showtool::CaptureSpan span = showtool::spanOf(0.0, 1.0, rate);   // throws if empty/outside
//   showtool::captureFrames(renderer, span, writer, [](long long done) { ... });
#pragma once

#include <functional>

#include "tools/showtool/core/args.h"
#include "tools/showtool/render/frame_queue.h"
#include "tools/showtool/render/renderer.h"

namespace showtool {

struct CaptureSpan {
  FrameRate rate;
  long long firstFrame = 0;  // frame numbers count from the start of the show
  long long frameCount = 0;
  double firstSeconds() const;
  double durationSeconds() const;  // frameCount frames of 1 / rate each
};

// The frames of [fromSeconds, toSeconds) that lie in the show. Throws ToolError when the span
// is outside the show, reversed or holds no frame.
CaptureSpan spanOf(double fromSeconds, double toSeconds, FrameRate rate);

// Renders every frame of the span in order and passes it to `writer` on another thread;
// `progress` (may be empty) is called on this thread with the number of frames done.
void captureFrames(ShowRenderer& renderer, const CaptureSpan& span, const FrameQueue::Writer& writer,
                   const std::function<void(long long framesDone)>& progress);

}  // namespace showtool
