// Shards placed by estimated cost: they tile the span in order with no frame lost, none is
// empty while there are frames enough, each carries an equal share of the estimated cost
// within a frame's worth, and where every frame costs the same they are the even split.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/showtool/core/show_time.h"
#include "tools/showtool/render/shards.h"

namespace {

showtool::CaptureSpan spanOfFrames(long long first, long long count, showtool::FrameRate rate = {30, 1}) {
  showtool::CaptureSpan span;
  span.rate = rate;
  span.firstFrame = first;
  span.frameCount = count;
  return span;
}

double frameCost(const showtool::CaptureSpan& span, long long n, showtool::Size size) {
  return showtool::estimatedFrameSeconds(showtool::timeOfFrame(n, span.rate.num, span.rate.den), size);
}

struct Case {
  const char* what;
  showtool::CaptureSpan span;
  showtool::Size size;
};

TEST(ShowtoolShardCosts, ShardsTileTheSpanWithEqualEstimatedCosts) {
  const showtool::CaptureSpan show = showtool::spanOf(0.0, showtool::kShowEndSeconds, {30, 1});
  const std::vector<Case> cases = {
      {"the whole show at 1280x720", show, {1280, 720}},
      {"the whole show at 16x9, 60000/1001 fps", showtool::spanOf(0.0, showtool::kShowEndSeconds, {60000, 1001}),
       {16, 9}},
      {"a span across a city and a water scene", spanOfFrames(2000, 700), {640, 360}},
      {"a few frames over a cut", spanOfFrames(100, 10, {10, 1}), {64, 36}},
      {"one frame", spanOfFrames(4000, 1), {320, 180}},
  };
  for (const Case& c : cases) {
    const long long frames = c.span.frameCount;
    double total = 0, dearest = 0;
    for (long long n = c.span.firstFrame; n < c.span.firstFrame + frames; ++n) {
      total += frameCost(c.span, n, c.size);
      dearest = std::max(dearest, frameCost(c.span, n, c.size));
    }
    for (long long count : {1LL, 3LL, 8LL, 32LL, 128LL, frames, frames + 5}) {
      const std::string name = std::string(c.what) + ", " + std::to_string(count) + " shards";
      const std::vector<showtool::ShardPlan> plans = showtool::planShards(c.span, count, c.size);
      ASSERT_EQ(plans.size(), static_cast<std::size_t>(count)) << name;
      long long next = c.span.firstFrame;
      double shares = 0;
      long long smallest = frames;
      for (long long k = 0; k < count; ++k) {
        const showtool::ShardPlan& plan = plans[static_cast<std::size_t>(k)];
        const showtool::CaptureSpan one = showtool::shardOf(c.span, {k, count}, c.size);
        ASSERT_EQ(one.firstFrame, plan.frames.firstFrame) << name << ", shard " << k;
        ASSERT_EQ(one.frameCount, plan.frames.frameCount) << name << ", shard " << k;
        ASSERT_EQ(one.firstFrame, next) << name << ", shard " << k;
        EXPECT_EQ(one.rate.num, c.span.rate.num);
        smallest = std::min(smallest, one.frameCount);
        next += one.frameCount;
        shares += plan.costShare;
        double cost = 0;
        for (long long n = one.firstFrame; n < one.firstFrame + one.frameCount; ++n) cost += frameCost(c.span, n, c.size);
        EXPECT_NEAR(plan.costShare, cost / total, 1e-4) << name << ", shard " << k;  // whole microseconds
        // A boundary falls before the frame that would pass the share; giving every shard a
        // frame may move it by one frame more.
        if (count * 4 <= frames) {
          EXPECT_NEAR(cost, total / count, 2 * dearest) << name << ", shard " << k;
        }
      }
      EXPECT_EQ(next, c.span.firstFrame + frames) << name;
      EXPECT_NEAR(shares, 1.0, 1e-9) << name;
      EXPECT_EQ(smallest == 0, count > frames) << name;
    }
  }
}

// Frames within one scene all cost the same: the split is floor(F * k / N), as it was before
// costs placed the shards.
TEST(ShowtoolShardCosts, WithinOneSceneTheSplitIsEven) {
  const showtool::CaptureSpan span = spanOfFrames(3000, 61);  // 100 s to 102 s, inside scene 12
  for (long long count : {1LL, 2LL, 7LL, 60LL, 61LL, 70LL}) {
    for (long long k = 0; k < count; ++k) {
      const showtool::CaptureSpan part = showtool::shardOf(span, {k, count}, {1280, 720});
      EXPECT_EQ(part.firstFrame, span.firstFrame + 61 * k / count) << k << "/" << count;
      EXPECT_EQ(part.frameCount, 61 * (k + 1) / count - 61 * k / count) << k << "/" << count;
    }
  }
}

}  // namespace
