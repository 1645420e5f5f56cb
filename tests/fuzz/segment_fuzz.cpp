// Any bytes as what join and --keep-existing read of a segment: the file's MP4 boxes, and
// ffprobe's reports of its tags and of its timing table (tag values are the file's own
// bytes). Each check gives an answer or a ToolError, never a crash, an overflow or an
// out-of-bounds access.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/showtool/core/error.h"
#include "tools/showtool/media/segment_checks.h"
#include "tools/showtool/media/segment_tags.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  showtool::mp4LayoutProblem(std::string_view(bytes));

  const showtool::ProbedFile probed = showtool::parseProbedFile(bytes);
  try {
    const showtool::SegmentInfo info = showtool::segmentFromTags(probed.tags);
    showtool::captureDifference(info, info);
    showtool::timingProblem(bytes, info.frames);
  } catch (const showtool::ToolError&) {
  }
  // The timing check at rates a capture may have, whatever the tags say.
  showtool::CaptureSpan frames;
  frames.rate = {30000, 1001};
  frames.firstFrame = 930;
  frames.frameCount = 60;
  showtool::timingProblem(bytes, frames);
  return 0;
}
