// Splitting a capture's span into N contiguous shards that machines render independently:
// shard K of N takes frames [F*K/N, F*(K+1)/N) of the span's F frames, so shards differ by
// at most one frame, tile the span in order, and a shard may be empty when N exceeds F.
// Every frame is the same frame a whole capture renders, since the renderer replays earlier
// scenes before its first frame.
//
//   showtool::Shard shard = showtool::parseShard("3/8", "--shard");   // throws ToolError
//   showtool::CaptureSpan part = showtool::shardOf(span, shard);       // frameCount may be 0
#pragma once

#include <string>

#include "tools/showtool/render/capture_pipeline.h"

namespace showtool {

inline constexpr long long kMaxShards = 1000000;

struct Shard {
  long long index = 0;  // K, from 0 to count - 1 (as Slurm numbers array tasks)
  long long count = 1;  // N
};

// "K/N" with 0 <= K < N <= kMaxShards.
Shard parseShard(const std::string& text, const char* option);

// The K-th of N near-equal contiguous runs of `span`'s frames; same rate, possibly empty.
CaptureSpan shardOf(const CaptureSpan& span, Shard shard);

}  // namespace showtool
