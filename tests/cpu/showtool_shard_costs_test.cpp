// Shards placed by estimated cost: they tile the span in order with no frame lost, none is
// empty while there are frames enough, each carries an equal share of the estimated cost
// within a frame's worth, and where every frame costs the same they are the even split.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "player/show_time.h"
#include "show/timeline.h"
#include "tools/showtool/plan/scene_costs.h"
#include "tools/showtool/plan/shards.h"

namespace {

showtool::CaptureSpan spanOfFrames(long long first, long long count, showtool::FrameRate rate = {30, 1}) {
  showtool::CaptureSpan span;
  span.rate = rate;
  span.firstFrame = first;
  span.frameCount = count;
  return span;
}

double frameCost(const showtool::CaptureSpan& span, long long n, showtool::Size size) {
  return showtool::estimatedFrameSeconds(player::timeOfFrame(n, span.rate.num, span.rate.den), size);
}

struct Case {
  const char* what;
  showtool::CaptureSpan span;
  showtool::Size size;
};

TEST(ShowtoolShardCosts, ShardsTileTheSpanWithEqualEstimatedCosts) {
  const showtool::CaptureSpan show = showtool::spanOf(0.0, player::kShowEndSeconds, {30, 1});
  const std::vector<Case> cases = {
      {"the whole show at 1280x720", show, {1280, 720}},
      {"the whole show at 16x9, 60000/1001 fps",
       showtool::spanOf(0.0, player::kShowEndSeconds, {60000, 1001}),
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
        for (long long n = one.firstFrame; n < one.firstFrame + one.frameCount; ++n)
          cost += frameCost(c.span, n, c.size);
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

// A frame costs what the table says at its place in its scene: a listed place's line there,
// the straight line between two places, and the nearest place's before the first or after the
// last. Where frames cost the same (before a scene's first place) the split is the even
// floor(F * k / N), as it was before costs placed the shards.
TEST(ShowtoolShardCosts, EstimatesFollowTheTableWithinEachScene) {
  const showtool::Size size{1280, 720};
  const double megapixels = 1e-6 * size.width * size.height;
  const auto tableMs = [&](int scene, std::size_t i) {
    const showtool::SceneCost& row = showtool::kSceneCosts[scene * std::size(showtool::kCostPlaces) + i];
    return row.msPerFrame + row.msPerMegapixel * megapixels;
  };
  const auto estimateMs = [&](int scene, double place) {
    const show::SceneDesc& desc = show::SceneTable[scene];
    const double beats = desc.startBeat + place * (desc.endBeat - desc.startBeat);
    return 1e3 *
           showtool::estimatedFrameSeconds(
               {static_cast<float>(beats / player::kExactBeatsPerSecond), static_cast<float>(beats)}, size);
  };
  const std::size_t last = std::size(showtool::kCostPlaces) - 1;
  for (int scene = 0; scene < show::kSceneCount; ++scene) {
    for (std::size_t i = 0; i <= last; ++i) {
      const double place = showtool::kCostPlaces[i];
      EXPECT_NEAR(estimateMs(scene, place), tableMs(scene, i), 0.05) << "scene " << scene << " at " << place;
      if (i < last) {
        const double midway = (place + showtool::kCostPlaces[i + 1]) / 2;
        EXPECT_NEAR(estimateMs(scene, midway), (tableMs(scene, i) + tableMs(scene, i + 1)) / 2, 0.05)
            << "scene " << scene << " at " << midway;
      }
    }
    EXPECT_NEAR(estimateMs(scene, 0.0), tableMs(scene, 0), 0.05) << "scene " << scene;
    EXPECT_NEAR(estimateMs(scene, 0.999), tableMs(scene, last), 0.05) << "scene " << scene;
  }

  // Scene 12's frames before its first place.
  const show::SceneDesc& desc = show::SceneTable[12];
  const double from = desc.startBeat / player::kExactBeatsPerSecond;
  const double to =
      from + 0.9 * showtool::kCostPlaces[0] * (desc.endBeat - desc.startBeat) / player::kExactBeatsPerSecond;
  const showtool::CaptureSpan span = showtool::spanOf(from, to, {30, 1});
  ASSERT_GE(span.frameCount, 8);
  for (long long n = span.firstFrame; n < span.firstFrame + span.frameCount; ++n) {
    ASSERT_EQ(frameCost(span, n, size), frameCost(span, span.firstFrame, size)) << "frame " << n;
  }
  const long long frames = span.frameCount;
  for (long long count : {1LL, 2LL, 7LL, frames - 1, frames, frames + 3}) {
    for (long long k = 0; k < count; ++k) {
      const showtool::CaptureSpan part = showtool::shardOf(span, {k, count}, size);
      EXPECT_EQ(part.firstFrame, span.firstFrame + frames * k / count) << k << "/" << count;
      EXPECT_EQ(part.frameCount, frames * (k + 1) / count - frames * k / count) << k << "/" << count;
    }
  }
}

}  // namespace
