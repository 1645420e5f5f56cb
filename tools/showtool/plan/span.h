// A capture's span: frame n of a rate sits at exactly n / rate seconds of the show, and a span
// takes the frames with from <= t < to that the renderer can show. No GL: planning, segments
// and join use it without a renderer.
//
//   showtool::CaptureSpan span = showtool::spanOf(0.0, 1.0, rate);   // throws if empty/outside
#pragma once

#include "tools/showtool/core/args.h"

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

}  // namespace showtool
