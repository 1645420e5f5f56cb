// What a capture segment is, written into the file as tags so that a join can check a set of
// segments without trusting their names: the build that rendered it, the whole capture's
// size, rate, span and quality, which shard of how many it is and its frames, SHA-256 hashes
// of its video packets and of the codec configuration they are decoded with (damage to either
// shows as a mismatch) and, for information, the GL driver.
//
//   std::vector<std::pair<std::string, std::string>> tags = showtool::segmentTags(info);
//   showtool::SegmentInfo back = showtool::segmentFromTags(tagsReadFromTheFile);  // throws
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/showtool/core/args.h"
#include "tools/showtool/plan/shards.h"

namespace showtool {

struct SegmentInfo {
  std::string build;  // buildIdentity() of the showtool that rendered it
  Size size;
  int crf = 0;
  CaptureSpan span;  // the whole capture: every shard of it has the same
  Shard shard;
  CaptureSpan frames;  // this shard's part of the span
  std::string packetsSha256;
  std::string renderer;  // GL_RENDERER and GL_VERSION; differing drivers may differ in pixels
  // SHA-256 of the decoder configuration (the avcC record: the stream's SPS and PPS), which
  // the packets' hash does not cover. Filled in with the packets' hash.
  std::string codecSha256 = "";
};

std::vector<std::pair<std::string, std::string>> segmentTags(const SegmentInfo& info);

// Throws ToolError("not a segment...") when the showtool tags are absent, and
// ToolError("damaged tags...") when one is missing or malformed.
SegmentInfo segmentFromTags(const std::map<std::string, std::string>& tags);

// Everything that must agree between the shards of one capture, as one comparable string.
std::string captureIdentity(const SegmentInfo& info);

// A short phrase naming the first capture parameter in which `info` differs from `reference`
// ("another showtool build", "size 64x36, not 320x180", ...); empty when they agree.
std::string captureDifference(const SegmentInfo& info, const SegmentInfo& reference);

}  // namespace showtool
