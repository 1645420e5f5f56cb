// Whether a segment already on disk is the one a shard would render now: the same build,
// capture parameters, shard and frames, with its packets matching their hash. A cluster run
// that failed or was interrupted resumes by rendering only the shards that fail this test.
//
//   std::string why = showtool::segmentMismatch("seg-3.mp4", wanted);
//   if (why.empty()) { /* keep it */ } else { /* render it: `why` says what differs */ }
#pragma once

#include <string>

#include "tools/showtool/media/segment_tags.h"

namespace showtool {

// "" when `path` holds exactly `wanted` (its packet hash is not compared: the file's own is
// checked against its content); else a short phrase: "no such file", "rendered by another
// showtool build", "shard 1/4, not 2/4", or why the file is not a sound segment.
std::string segmentMismatch(const std::string& path, const SegmentInfo& wanted);

}  // namespace showtool
