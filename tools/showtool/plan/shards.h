// Splitting a capture's span into N contiguous shards that machines render independently.
// Scenes differ in cost by large factors, so the shards are placed by estimated cost, not by
// frame count: every frame weighs what a frame at its place in its scene costs at the capture's
// size (scene_costs.h), and shard K of N takes frames [B(K), B(K+1)), where B(k) is the last frame
// boundary whose cost before it is at most k/N of the span's. Where costs are equal this is
// the even split floor(F*k/N). The shards tile the span in order; none is empty unless N
// exceeds the span's F frames. The same span, N and size give the same shards in every
// process of one build, which is what showtool join checks segments against. Every frame is
// the same frame a whole capture renders, since the renderer replays earlier scenes before
// its first frame.
//
//   showtool::Shard shard = showtool::parseShard("3/8", "--shard");        // throws ToolError
//   showtool::CaptureSpan part = showtool::shardOf(span, shard, size);      // frameCount may be 0
//   std::vector<showtool::ShardPlan> all = showtool::planShards(span, 8, size);  // with shares
#pragma once

#include <span>
#include <string>
#include <vector>

#include "player/show_time.h"
#include "tools/showtool/core/args.h"
#include "tools/showtool/plan/span.h"

namespace showtool {

inline constexpr long long kMaxShards = 1000000;

struct Shard {
  long long index = 0;  // K, from 0 to count - 1 (as Slurm numbers array tasks)
  long long count = 1;  // N
};

// "K/N" with 0 <= K < N <= kMaxShards.
Shard parseShard(const std::string& text, const char* option);

// The estimated seconds one frame at `time` costs at `size`, from the scene cost table.
double estimatedFrameSeconds(player::ShowTime time, Size size);

// The value at `place` on the straight lines through (places[i], values[i]), places rising;
// before the first place and after the last, the nearest one's value. How a cost known at a
// few places in a scene stands for every frame of it.
double valueAtPlace(std::span<const double> places, std::span<const double> values, double place);

// The K-th of N contiguous runs of `span`'s frames of near-equal estimated cost; same rate,
// possibly empty.
CaptureSpan shardOf(const CaptureSpan& span, Shard shard, Size size);

struct ShardPlan {
  CaptureSpan frames;
  double costShare = 0;         // of the span's estimated cost, from 0 to 1
  double estimatedSeconds = 0;  // its frames' estimatedFrameSeconds, summed as the balancer does
};

// Every shard of N, in order.
std::vector<ShardPlan> planShards(const CaptureSpan& span, long long count, Size size);

// As messages name them: "shard 2/4", "frames 930 to 944".
std::string shardPhrase(Shard shard);
std::string framesPhrase(const CaptureSpan& frames);

}  // namespace showtool
