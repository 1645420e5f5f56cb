// Capturing a span of frames (plan/span.h): each frame is rendered, read back through pixel
// buffers and handed to a writer thread, so reading back and writing overlap rendering.
//
//   showtool::captureFrames(renderer, span, writer, [](long long done) { ... });
#pragma once

#include <functional>

#include "tools/showtool/plan/span.h"
#include "tools/showtool/render/frame_queue.h"
#include "tools/showtool/render/renderer.h"

namespace showtool {

// Renders every frame of the span in order and passes it to `writer` on another thread;
// `progress` (may be empty) is called on this thread with the number of frames done.
void captureFrames(ShowRenderer& renderer, const CaptureSpan& span, const FrameQueue::Writer& writer,
                   const std::function<void(long long framesDone)>& progress);

}  // namespace showtool
