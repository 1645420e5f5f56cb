/*
 * Orders a set of tagged segments by shard after checking each one against a reference capture,
 * the identity that most of them share. Each segment must match the reference's capture
 * parameters, hold exactly the frames shardOf gives its shard, and take a shard slot that no
 * earlier segment took. Then every slot from 0 to the shard count must be filled. The first
 * violation throws a ToolError naming the offender.
 */
#include "tools/showtool/media/segment_set.h"

#include <map>

#include "tools/showtool/core/error.h"
#include "tools/showtool/plan/shards.h"

namespace showtool {
namespace {

// The capture most segments belong to; on a tie, the one named first.
const SegmentInfo& referenceCapture(const std::vector<NamedSegment>& segments) {
  // Counts segments per captureIdentity string. The strict > below keeps the earliest-named
  // segment among tied identities: with votes A=2 and B=2 and A named first, A wins.
  std::map<std::string, int> votes;
  for (const NamedSegment& segment : segments) ++votes[captureIdentity(segment.info)];
  const NamedSegment* best = &segments.front();
  for (const NamedSegment& segment : segments) {
    if (votes[captureIdentity(segment.info)] > votes[captureIdentity(best->info)]) best = &segment;
  }
  return best->info;
}

}  // namespace

std::vector<NamedSegment> orderShards(const std::vector<NamedSegment>& segments) {
  if (segments.empty()) throw ToolError("no segments to join");
  const SegmentInfo& reference = referenceCapture(segments);
  // One slot per shard of the reference. captureDifference below rejects any segment with another
  // shard count, so indexing by shard index relies on each index being below that count.
  std::vector<const NamedSegment*> byShard(static_cast<std::size_t>(reference.shard.count), nullptr);
  for (const NamedSegment& segment : segments) {
    const std::string difference = captureDifference(segment.info, reference);
    if (!difference.empty())
      throw ToolError(segment.path + ": a segment of another capture (" + difference + ")");
    // Every segment asks with the same span, count and size, so shardOf's per-thread placement is
    // computed once and then reused.
    const CaptureSpan expected = shardOf(reference.span, segment.info.shard, reference.size);
    if (segment.info.frames.firstFrame != expected.firstFrame ||
        segment.info.frames.frameCount != expected.frameCount) {
      throw ToolError(segment.path + ": damaged tags: it holds " + framesPhrase(segment.info.frames) +
                      ", but " + shardPhrase(segment.info.shard) + " is " + framesPhrase(expected));
    }
    const NamedSegment*& slot = byShard[static_cast<std::size_t>(segment.info.shard.index)];
    if (slot != nullptr) {
      throw ToolError(segment.path + ": " + shardPhrase(segment.info.shard) +
                      (slot->path == segment.path ? " given twice" : " again (also in " + slot->path + ")"));
    }
    slot = &segment;
  }
  std::vector<NamedSegment> ordered;
  for (long long k = 0; k < reference.shard.count; ++k) {
    const NamedSegment* segment = byShard[static_cast<std::size_t>(k)];
    if (segment == nullptr) {
      const Shard missing{k, reference.shard.count};
      throw ToolError(shardPhrase(missing) + " (" +
                      framesPhrase(shardOf(reference.span, missing, reference.size)) + ") is missing");
    }
    ordered.push_back(*segment);
  }
  return ordered;
}

}  // namespace showtool
