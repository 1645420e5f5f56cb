/*
 * Renders a span frame by frame and starts an asynchronous read of each screen. Once every reader
 * buffer is busy, the oldest completed read is handed to the frame queue.
 */
#include "tools/showtool/render/capture_pipeline.h"

#include "player/show_time.h"
#include "tools/showtool/render/readback.h"

namespace showtool {

void captureFrames(ShowRenderer& renderer, const CaptureSpan& span, const FrameQueue::Writer& writer,
                   const std::function<void(long long framesDone)>& progress) {
  ScreenReader reader(renderer.screen());
  FrameQueue queue(writer);
  long long collected = 0;
  auto handOn = [&] {
    std::vector<std::uint8_t> pixels;
    reader.collect(pixels);
    // Frames are numbered by how many have been collected, so their numbers follow the order of
    // collection.
    queue.push(span.firstFrame + collected, std::move(pixels));
    ++collected;
    if (progress) progress(collected);
  };
  for (long long i = 0; i < span.frameCount; ++i) {
    renderer.render(player::timeOfFrame(span.firstFrame + i, span.rate.num, span.rate.den));
    reader.request();
    // The previous frame's copy was started a whole frame ago: collecting it now rarely waits.
    if (reader.pending() == ScreenReader::kBuffers) handOn();
  }
  while (reader.pending() > 0) handOn();
  queue.finish();
}

}  // namespace showtool
