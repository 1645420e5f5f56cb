// Checking that a set of segments is exactly the shards of one capture before joining them:
// the same build and parameters, every shard K of N once, each holding the frames its shard
// number gives. Pure logic over the segments' tags, so that every refusal is testable
// without files.
//
//   std::vector<showtool::NamedSegment> ordered = showtool::orderShards(segments);  // throws
#pragma once

#include <string>
#include <vector>

#include "tools/showtool/media/segment_tags.h"

namespace showtool {

struct NamedSegment {
  std::string path;  // as the user gave it, for messages
  SegmentInfo info;
};

// The segments in shard order. Throws ToolError with one line naming the first offender: a
// segment of another capture (measured against the capture most of them belong to), a shard
// given twice, a shard whose frames do not match its number, or a missing shard.
std::vector<NamedSegment> orderShards(const std::vector<NamedSegment>& segments);

}  // namespace showtool
