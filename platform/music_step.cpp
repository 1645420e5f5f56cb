#include "platform/music_step.h"

#include <algorithm>

namespace platform {
namespace {

// The figures of the requests made in the last `windowMs`, latest first, and how long before
// the latest the earliest of them came.
struct Window {
  std::array<std::int64_t, kMusicRequestsKept> lateFrames{};
  int count = 0;
  int drained = 0;
  double spanMs = 0;
};

Window requestsWithin(const MusicStep& step, std::uint32_t tick, double windowMs) {
  Window window;
  const int kept = std::min(step.requestCount - step.firstTrusted, kMusicRequestsKept);
  for (int i = 1; i <= kept; ++i) {
    const MusicRequest& r = step.requests[(step.requestCount - i) % kMusicRequestsKept];
    const double ageMs = static_cast<double>(tick - r.tick);
    if (ageMs >= windowMs) break;
    window.lateFrames[window.count++] = r.lateFrames;
    window.drained += r.drained ? 1 : 0;
    window.spanMs = ageMs;
  }
  return window;
}

// How far to move the music now, in frames (0: leave it). A move after a stall also forgets the
// requests from before it: against the moved music they would all read as far ahead.
std::int64_t moveNeeded(MusicStep& step, std::uint32_t tick, double blockMs, bool drained) {
  const std::int64_t tolerance = std::int64_t{kMusicToleranceMilliseconds} * step.rate / 1000;
  const std::int64_t large = std::int64_t{kMusicLargeLagMilliseconds} * step.rate / 1000;
  // Right after a stall the short window holds the late first request and the refill behind
  // it, all large figures while the device's queue is low (a device holding a second of sound
  // rides out a long stall, and its refill alone, slowed on a busy machine, can span blocks).
  // Only a request that came a block after the one before, once the refill is done and the
  // device has drained a block again, tells the lag, and then only with the requests before it
  // in a window reaching a block back.
  Window recent = requestsWithin(step, tick, kMusicShortWindowBlocks * blockMs);
  const std::int64_t leastRecent =
      *std::min_element(recent.lateFrames.begin(), recent.lateFrames.begin() + recent.count);
  if (drained && recent.spanMs >= blockMs && leastRecent > large) {
    step.firstTrusted = step.requestCount - recent.count;
    return leastRecent;
  }

  Window steady = requestsWithin(step, tick, kMusicSteadyWindowBlocks * blockMs);
  if (steady.count < kMusicSteadyLeastRequests || steady.drained < kMusicSteadyLeastDrained) return 0;
  auto* rank = steady.lateFrames.begin() + (kMusicSteadyRank - 1);
  std::nth_element(steady.lateFrames.begin(), rank, steady.lateFrames.begin() + steady.count);
  const std::int64_t leadTolerance = std::int64_t{kMusicLeadToleranceMilliseconds} * step.rate / 1000;
  return *rank > tolerance || *rank < -leadTolerance ? *rank : 0;
}

}  // namespace

bool musicBlockHanded(MusicStep& step, std::uint32_t tick, int frames) {
  const std::int64_t clockMs = static_cast<std::int32_t>(tick - step.originTick);  // wraps harmlessly
  const double blockMs = 1000.0 * frames / step.rate;
  const double gapMs =
      step.requestCount > 0
          ? static_cast<double>(tick - step.requests[(step.requestCount - 1) % kMusicRequestsKept].tick)
          : 0;
  const bool drained = gapMs >= kMusicDrainedBlocks * blockMs;
  step.requests[step.requestCount % kMusicRequestsKept] = {
      .tick = tick, .lateFrames = clockMs * step.rate / 1000 - step.framesHanded, .drained = drained};
  ++step.requestCount;
  step.framesHanded += frames;

  const std::int64_t move = moveNeeded(step, tick, blockMs, drained);
  if (move == 0) return false;
  // The requests kept are restated against the moved music, so the same lag is never taken twice.
  step.framesHanded += move;
  for (MusicRequest& r : step.requests) r.lateFrames -= move;
  return true;
}

double musicSeconds(const MusicStep& step) { return static_cast<double>(step.framesHanded) / step.rate; }

void fadeMusicEdge(std::int16_t* samples, int frames, int channels, int fadeFrames, bool fadingIn) {
  const int n = std::min(frames, fadeFrames);
  for (int i = 0; i < n; ++i) {
    // Gain runs from 0 at the cut to just under 1 at the far end of the fade.
    const int frame = fadingIn ? i : frames - 1 - i;
    const double gain = static_cast<double>(i) / n;
    for (int c = 0; c < channels; ++c) {
      std::int16_t& s = samples[frame * channels + c];
      s = static_cast<std::int16_t>(s * gain);
    }
  }
}

}  // namespace platform
