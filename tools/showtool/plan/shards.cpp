/*
 * Splits a capture's frame span into shards of roughly equal estimated render time and reports
 * those splits. Each frame's cost is estimated from the scene_costs table by interpolating between
 * the measured places of its scene. Costs are rounded to whole microseconds and summed into prefix
 * sums, and boundaries picks shard starts from those sums. placementOf keeps the last prefix sums
 * and boundaries per thread, so repeated shardOf and planShards calls for one span, count and size
 * compute them once. parseShard and the phrase helpers handle the K/N text of options and
 * messages.
 */
#include "tools/showtool/plan/shards.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "player/curves.h"
#include "player/show_time.h"
#include "show/timeline.h"
#include "tools/showtool/core/error.h"
#include "tools/showtool/plan/scene_costs.h"

namespace showtool {
namespace {

constexpr std::size_t kPlaceCount = std::size(kCostPlaces);

// Rows go scene by scene, each scene's at the places of kCostPlaces in order: row
// scene x kPlaceCount + i is the scene's i-th place.
constexpr bool rowsInOrder() {
  // This runs at compile time, so a regenerated table with a missing or reordered row fails the
  // build instead of sending estimatedFrameSeconds to the wrong rows.
  if (std::size(kSceneCosts) != show::kSceneCount * kPlaceCount) return false;
  for (std::size_t row = 0; row < std::size(kSceneCosts); ++row) {
    if (kSceneCosts[row].scene != static_cast<int>(row / kPlaceCount)) return false;
    if (kSceneCosts[row].place != kCostPlaces[row % kPlaceCount]) return false;
  }
  for (std::size_t i = 1; i < kPlaceCount; ++i) {
    if (!(kCostPlaces[i - 1] < kCostPlaces[i])) return false;
  }
  return true;
}
static_assert(rowsInOrder(), "scene_costs.h must list every scene at every place of kCostPlaces, in order");

bool parseCount(const std::string& text, long long& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  // Beyond any allowed count, and still parsed as a number so that the range is what is said.
  value = text.size() > 12 ? kMaxShards + 1 : std::stoll(text);
  return true;
}

// Each frame's cost in whole microseconds (at least 1), so that sums and comparisons are exact
// integers and every process places the boundaries alike.
std::vector<std::int64_t> costsBefore(const CaptureSpan& span, Size size) {
  // before[i] is the summed cost of the span's first i frames, so before[0] is 0 and before.back()
  // is the total. Clamping each frame to at least 1 microsecond keeps the sums strictly
  // increasing.
  std::vector<std::int64_t> before(static_cast<std::size_t>(span.frameCount) + 1, 0);
  for (long long i = 0; i < span.frameCount; ++i) {
    const player::ShowTime time = player::timeOfFrame(span.firstFrame + i, span.rate.num, span.rate.den);
    const auto micro = static_cast<std::int64_t>(std::llround(1e6 * estimatedFrameSeconds(time, size)));
    before[static_cast<std::size_t>(i) + 1] =
        before[static_cast<std::size_t>(i)] + std::max<std::int64_t>(1, micro);
  }
  return before;
}

// B(0) .. B(N) as offsets into the span: B(k) is the largest i with before[i] * N <= total * k.
// When the span has at least N frames, each shard is then given at least one frame, moving a
// boundary as little as needed.
std::vector<long long> boundaries(const std::vector<std::int64_t>& before, long long count) {
  const long long frames = static_cast<long long>(before.size()) - 1;
  // total * k and before * count are computed in 128 bits, so the products cannot overflow for
  // long spans or many shards.
  const __int128 total = before.back();
  std::vector<long long> b(static_cast<std::size_t>(count) + 1);
  long long i = 0;
  for (long long k = 0; k <= count; ++k) {
    // Example: four frames costing 1 each (before 0,1,2,3,4) with count 2 give targets 0, 4 and 8,
    // and boundaries 0, 2 and 4. i only moves forward, so the loop is linear in frames plus
    // shards. b[0] is always 0 and b[count] is always frames.
    const __int128 target = total * k;
    while (i < frames && static_cast<__int128>(before[static_cast<std::size_t>(i) + 1]) * count <= target)
      ++i;
    b[static_cast<std::size_t>(k)] = i;
  }
  // The forward pass raises each inner boundary to at least one past the previous one, and the
  // backward pass lowers it to at most one before the next. Example: costs 1, 1, 100 in 3 shards
  // first give 0,2,2,3, leaving shard 1 empty; the passes turn this into 0,1,2,3. With fewer
  // frames than shards, empty shards remain.
  if (frames >= count) {
    for (long long k = 1; k < count; ++k) {
      b[static_cast<std::size_t>(k)] =
          std::max(b[static_cast<std::size_t>(k)], b[static_cast<std::size_t>(k) - 1] + 1);
    }
    for (long long k = count - 1; k >= 0; --k) {
      b[static_cast<std::size_t>(k)] =
          std::min(b[static_cast<std::size_t>(k)], b[static_cast<std::size_t>(k) + 1] - 1);
    }
  }
  return b;
}

struct Placement {
  std::vector<std::int64_t> before;
  std::vector<long long> starts;
};

// join asks for every shard of one capture in turn: the last placement is kept.
const Placement& placementOf(const CaptureSpan& span, long long count, Size size) {
  // The cache is thread_local so threads asking for different placements do not overwrite each
  // other's. A returned reference stays valid until the same thread asks for another placement.
  thread_local CaptureSpan lastSpan;
  thread_local long long lastCount = 0;
  thread_local Size lastSize;
  thread_local Placement last;
  // lastCount starts at 0, so the first call with a positive count always computes the placement.
  if (lastCount != count || lastSpan.firstFrame != span.firstFrame ||
      lastSpan.frameCount != span.frameCount || lastSpan.rate.num != span.rate.num ||
      lastSpan.rate.den != span.rate.den || lastSize.width != size.width || lastSize.height != size.height) {
    last.before = costsBefore(span, size);
    last.starts = boundaries(last.before, count);
    lastSpan = span;
    lastCount = count;
    lastSize = size;
  }
  return last;
}

}  // namespace

Shard parseShard(const std::string& text, const char* option) {
  const std::size_t slash = text.find('/');
  Shard shard;
  if (slash == std::string::npos || !parseCount(text.substr(0, slash), shard.index) ||
      !parseCount(text.substr(slash + 1), shard.count)) {
    throw UsageError(std::string(option) + " \"" + text + "\": expected K/N, e.g. 0/8");
  }
  if (shard.count < 1 || shard.count > kMaxShards || shard.index >= shard.count) {
    throw UsageError(std::string(option) + " \"" + text +
                     "\": expected 0 <= K < N <= " + std::to_string(kMaxShards));
  }
  return shard;
}

double valueAtPlace(std::span<const double> places, std::span<const double> values, double place) {
  std::size_t next = 0;
  while (next < places.size() && places[next] < place) ++next;
  if (next == 0) return values.front();
  if (next == places.size()) return values.back();
  const double along = (place - places[next - 1]) / (places[next] - places[next - 1]);
  return values[next - 1] + along * (values[next] - values[next - 1]);
}

double estimatedFrameSeconds(player::ShowTime time, Size size) {
  // findScene's result is clamped to 0, so a negative return uses scene 0's rows.
  const int scene = std::max(0, player::findScene(time.beats));
  const double megapixels = 1e-6 * size.width * size.height;
  const SceneCost* rows = &kSceneCosts[static_cast<std::size_t>(scene) * kPlaceCount];
  double ms[kPlaceCount];
  for (std::size_t i = 0; i < kPlaceCount; ++i)
    ms[i] = rows[i].msPerFrame + rows[i].msPerMegapixel * megapixels;
  return 1e-3 * valueAtPlace(kCostPlaces, ms, player::placeInScene(scene, time.beats));
}

CaptureSpan shardOf(const CaptureSpan& span, Shard shard, Size size) {
  // shard.index must be below shard.count, since starts holds count + 1 entries.
  const std::vector<long long>& starts = placementOf(span, shard.count, size).starts;
  CaptureSpan part = span;
  part.firstFrame = span.firstFrame + starts[static_cast<std::size_t>(shard.index)];
  part.frameCount =
      starts[static_cast<std::size_t>(shard.index) + 1] - starts[static_cast<std::size_t>(shard.index)];
  return part;
}

std::string shardPhrase(Shard shard) {
  return "shard " + std::to_string(shard.index) + "/" + std::to_string(shard.count);
}

std::string framesPhrase(const CaptureSpan& frames) {
  // The last frame is firstFrame + frameCount - 1, so 10 frames starting at 20 read "frames 20 to
  // 29".
  return "frames " + std::to_string(frames.firstFrame) + " to " +
         std::to_string(frames.firstFrame + frames.frameCount - 1);
}

std::vector<ShardPlan> planShards(const CaptureSpan& span, long long count, Size size) {
  const Placement& placement = placementOf(span, count, size);
  const double total = static_cast<double>(placement.before.back());
  std::vector<ShardPlan> plans;
  plans.reserve(static_cast<std::size_t>(count));
  for (long long k = 0; k < count; ++k) {
    const long long begin = placement.starts[static_cast<std::size_t>(k)];
    const long long end = placement.starts[static_cast<std::size_t>(k) + 1];
    ShardPlan plan;
    plan.frames = span;
    plan.frames.firstFrame = span.firstFrame + begin;
    plan.frames.frameCount = end - begin;
    const auto micro = static_cast<double>(placement.before[static_cast<std::size_t>(end)] -
                                           placement.before[static_cast<std::size_t>(begin)]);
    // Each frame adds at least 1 microsecond, so the total is 0 only for an empty span, and then
    // every share is 0.
    plan.costShare = total > 0 ? micro / total : 0.0;
    plan.estimatedSeconds = micro / 1e6;
    plans.push_back(plan);
  }
  return plans;
}

}  // namespace showtool
