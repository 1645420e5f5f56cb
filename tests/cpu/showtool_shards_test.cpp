// Splitting a capture over machines: the shard option, segment tags read back, and a set of
// segments is joined only when it is exactly the shards of one capture (where shards fall:
// showtool_shard_costs_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tools/showtool/core/error.h"
#include "tools/showtool/media/segment_set.h"
#include "tools/showtool/media/segment_tags.h"
#include "tools/showtool/plan/shards.h"

namespace {

// Builds a span at rate 30/1 holding count frames from frame first on; spanOfFrames(600, 60)
// covers frames 600 to 659.
showtool::CaptureSpan spanOfFrames(long long first, long long count) {
  showtool::CaptureSpan span;
  span.rate = {30, 1};
  span.firstFrame = first;
  span.frameCount = count;
  return span;
}

// parseShard reads "k/n" with 0 <= k < n and throws ToolError otherwise: k equal to n, a zero
// count, a negative index, letters, a missing or extra part, empty text, a count past its limit
// and a leading space are each refused.
TEST(ShowtoolShards, ShardOptionIsKOfN) {
  const showtool::Shard shard = showtool::parseShard("7/8", "--shard");
  EXPECT_EQ(shard.index, 7);
  EXPECT_EQ(shard.count, 8);
  EXPECT_EQ(showtool::parseShard("0/1", "--shard").count, 1);
  for (const char* bad : {"8/8", "1/0", "-1/4", "a/b", "3", "1/2/3", "/4", "1/", "", "0/1000001", " 1/4"}) {
    EXPECT_THROW(showtool::parseShard(bad, "--shard"), showtool::ToolError) << bad;
  }
}

// One fixed capture (64x36, crf 18, frames 600 to 659) cut as shard k of n; frames comes from
// shardOf on the same span, shard and size, so the info is consistent and a test that alters one
// field creates exactly one disagreement.
showtool::SegmentInfo shardInfo(long long k, long long n) {
  showtool::SegmentInfo info;
  info.build = "0123456789abcdef";
  info.size = {64, 36};
  info.crf = 18;
  info.span = spanOfFrames(600, 60);
  info.shard = {k, n};
  info.frames = showtool::shardOf(info.span, info.shard, info.size);
  info.packetsSha256 = "00ff";
  info.renderer = "llvmpipe, 4.5";
  info.codecSha256 = "11ee";
  return info;
}

// Flattens segmentTags' pairs into a map so a test can overwrite a single tag by name.
std::map<std::string, std::string> tagMap(const showtool::SegmentInfo& info) {
  std::map<std::string, std::string> tags;
  for (const auto& [name, value] : showtool::segmentTags(info)) tags[name] = value;
  return tags;
}

TEST(ShowtoolShards, SegmentTagsReadBackAndRefuseDamage) {
  const showtool::SegmentInfo written = shardInfo(2, 4);
  // Writing tags and reading them back must give the same capture identity, shard, frame range,
  // hashes and renderer text, commas included.
  const showtool::SegmentInfo read = showtool::segmentFromTags(tagMap(written));
  EXPECT_EQ(showtool::captureIdentity(read), showtool::captureIdentity(written));
  EXPECT_EQ(read.shard.index, 2);
  EXPECT_EQ(read.frames.firstFrame, written.frames.firstFrame);
  EXPECT_EQ(read.frames.frameCount, written.frames.frameCount);
  EXPECT_EQ(read.packetsSha256, "00ff");
  EXPECT_EQ(read.renderer, "llvmpipe, 4.5");
  EXPECT_EQ(read.codecSha256, "11ee");

  // Tags from an ordinary file with no showtool tags at all are refused outright.
  EXPECT_THROW(showtool::segmentFromTags({{"title", "a holiday video"}}), showtool::ToolError);
  // Each pair damages one tag of a good set: a size without height, a zero rate, an empty span, an
  // index equal to the count, a non-numeric crf, frames that disagree with the shard, an empty
  // build or codec hash, a denominator of 2^32, a first frame of about 1.2e18, and
  // SHOWTOOL_SEGMENT set to 1.
  for (auto [name, value] : {std::pair{"SHOWTOOL_SIZE", "64"},
                             {"SHOWTOOL_RATE", "0/1"},
                             {"SHOWTOOL_SPAN", "600+0"},
                             {"SHOWTOOL_SHARD", "4/4"},
                             {"SHOWTOOL_CRF", "x"},
                             {"SHOWTOOL_FRAMES", "630"},
                             {"SHOWTOOL_BUILD", ""},
                             {"SHOWTOOL_CODEC_SHA256", ""},
                             {"SHOWTOOL_RATE", "1/4294967296"},
                             {"SHOWTOOL_SPAN", "1234567890123456789+1"},
                             {"SHOWTOOL_SEGMENT", "1"}}) {
    // A fresh copy of the good tags for each case, so only the named tag differs.
    std::map<std::string, std::string> tags = tagMap(written);
    tags[name] = value;
    EXPECT_THROW(showtool::segmentFromTags(tags), showtool::ToolError) << name << "=" << value;
  }
}

// Returns orderShards' refusal text, or "accepted" when it returns, so a wrongful acceptance shows
// up as a mismatched message.
std::string refusalOf(const std::vector<showtool::NamedSegment>& segments) {
  try {
    showtool::orderShards(segments);
  } catch (const showtool::ToolError& e) {
    return e.what();
  }
  return "accepted";
}

TEST(ShowtoolShards, JoinTakesExactlyTheShardsOfOneCaptureInAnyOrder) {
  const std::vector<showtool::NamedSegment> shuffled = {{"s2.mp4", shardInfo(2, 4)},
                                                        {"s0.mp4", shardInfo(0, 4)},
                                                        {"s3.mp4", shardInfo(3, 4)},
                                                        {"s1.mp4", shardInfo(1, 4)}};
  // The input is shuffled; orderShards returns the segments by shard index, checked by path since
  // s<k>.mp4 holds shard k.
  const std::vector<showtool::NamedSegment> ordered = showtool::orderShards(shuffled);
  ASSERT_EQ(ordered.size(), 4u);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(ordered[k].path, "s" + std::to_string(k) + ".mp4");

  // Position 2 of shuffled holds shard 3/4, so each replacement below takes s3.mp4 out and puts
  // the offending segment in its place.
  auto replaced = [&](int at, showtool::NamedSegment segment) {
    std::vector<showtool::NamedSegment> segments = shuffled;
    segments[at] = std::move(segment);
    return segments;
  };
  showtool::SegmentInfo otherBuild = shardInfo(3, 4), otherSize = shardInfo(3, 4),
                        wrongFrames = shardInfo(3, 4);
  otherBuild.build = "fedcba9876543210";
  otherSize.size = {320, 180};
  // One frame short, so its tags disagree with where shardOf puts shard 3/4.
  wrongFrames.frames.frameCount -= 1;
  // Where shard 3/4 lies depends on the cost table; the messages name its frames.
  const long long first = wrongFrames.frames.firstFrame, last = first + wrongFrames.frames.frameCount;
  const std::string shardFrames = "frames " + std::to_string(first) + " to " + std::to_string(last);
  // withExtra adds a different file holding shard 1; repeated adds the very entry s0.mp4 a second
  // time, which gets its own message.
  std::vector<showtool::NamedSegment> withExtra = shuffled;
  withExtra.push_back({"x.mp4", shardInfo(1, 4)});
  std::vector<showtool::NamedSegment> repeated = shuffled;
  repeated.push_back(shuffled[1]);
  // One line naming the offending segment (or the missing shard) for each refusal.
  const std::vector<std::pair<std::vector<showtool::NamedSegment>, std::string>> cases = {
      {replaced(2, {"b.mp4", otherBuild}),
       "b.mp4: a segment of another capture (rendered by another showtool build)"},
      {replaced(2, {"z.mp4", otherSize}), "z.mp4: a segment of another capture (size 320x180, not 64x36)"},
      {replaced(2, {"n.mp4", shardInfo(3, 5)}), "n.mp4: a segment of another capture (shard count 5, not 4)"},
      {replaced(2, {"w.mp4", wrongFrames}), "w.mp4: damaged tags: it holds frames " + std::to_string(first) +
                                                " to " + std::to_string(last - 1) + ", but shard 3/4 is " +
                                                shardFrames},
      {replaced(2, {"d.mp4", shardInfo(0, 4)}), "d.mp4: shard 0/4 again (also in s0.mp4)"},
      {withExtra, "x.mp4: shard 1/4 again (also in s1.mp4)"},
      {repeated, "s0.mp4: shard 0/4 given twice"},
      {{shuffled[0], shuffled[1], shuffled[3]}, "shard 3/4 (" + shardFrames + ") is missing"},
      {{}, "no segments to join"},
  };
  // Each refusal is compared as the whole message; the missing-shard case drops shuffled[2], that
  // is s3.mp4.
  for (const auto& [segments, message] : cases) EXPECT_EQ(refusalOf(segments), message);
}

}  // namespace
