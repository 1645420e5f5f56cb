#include "platform/music_step.h"

#include <algorithm>

namespace platform {

bool musicBlockHanded(MusicStep& step, std::uint32_t tick, int frames) {
  const std::int64_t musicMs = step.framesHanded * 1000 / step.rate;               // where this block starts
  const std::int64_t clockMs = static_cast<std::int32_t>(tick - step.originTick);  // wraps harmlessly
  const int lateMs = static_cast<int>(clockMs - musicMs);
  step.framesHanded += frames;
  if (lateMs <= kMusicLateMilliseconds) {
    step.lateBlocks = 0;
    return false;
  }
  step.leastLateMs = step.lateBlocks == 0 ? lateMs : std::min(step.leastLateMs, lateMs);
  if (++step.lateBlocks < kMusicLateBlocks) return false;
  // Moving by the least lateness seen brings the earliest of those blocks onto the clock and
  // never ahead of it.
  step.framesHanded += std::int64_t{step.leastLateMs} * step.rate / 1000;
  step.lateBlocks = 0;
  return true;
}

double musicSeconds(const MusicStep& step) { return static_cast<double>(step.framesHanded) / step.rate; }

}  // namespace platform
