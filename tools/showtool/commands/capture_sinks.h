// Where a capture's frames go, one sink per kind of output: PNG frames in a folder (appearing
// together when the run succeeds), a video with its music, or a shard's tagged segment for
// join. Opening a sink opens its outputs, so an unwritable destination fails before any
// rendering; nothing appears under the requested names before finish().
//
//   std::unique_ptr<showtool::CaptureSink> sink = showtool::openCaptureSink(plan);
//   captureFrames(renderer, plan.part, sink->start(), progress);
//   sink->finish();
#pragma once

#include <memory>

#include "tools/showtool/commands/capture_plan.h"
#include "tools/showtool/render/frame_queue.h"

namespace showtool {

class CaptureSink {
 public:
  virtual ~CaptureSink() = default;
  // Starts taking frames (a video's encoder starts here); the writer runs on the queue's thread.
  virtual FrameQueue::Writer start() = 0;
  // Every frame written: checks the result and puts it in place under the requested names.
  virtual void finish() = 0;
};

std::unique_ptr<CaptureSink> openCaptureSink(const CapturePlan& plan);

}  // namespace showtool
