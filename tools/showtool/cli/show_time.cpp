/*
 * Turns times given on the command line into player::ShowTime values and refuses any that fall
 * outside the show. Seconds and beats both pass through fromFloatSeconds, which computes beats in
 * float, and timeAtBeat searches the floats near the quotient for the seconds whose beat lands
 * closest. The grid helpers give frame times on whole milliseconds through player::showTimeAt, and
 * lastGridFrameOfScene builds its per-scene table on its first call.
 */
#include "tools/showtool/cli/show_time.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "player/curves.h"
#include "show/timeline.h"
#include "tools/showtool/cli/error.h"

namespace showtool {
namespace {

player::ShowTime fromFloatSeconds(float seconds) { return {seconds, seconds * player::kBeatsPerSecond}; }

[[noreturn]] void outsideShow(const char* option, double value, const char* unit) {
  char line[200];
  std::snprintf(line, sizeof line, "%s %g: outside the show, which runs from 0 to %.4f %s", option, value,
                unit[0] == 'b' ? kShowEndBeats : kShowEndSeconds, unit);
  throw ToolError(line);
}

}  // namespace

bool isInShow(player::ShowTime time) { return time.seconds >= 0.0f && player::findScene(time.beats) >= 0; }

player::ShowTime timeAtSeconds(double seconds, const char* option) {
  const player::ShowTime time = fromFloatSeconds(static_cast<float>(seconds));
  // The negated comparison also refuses NaN, for which seconds >= 0.0 is false.
  if (!(seconds >= 0.0) || !isInShow(time)) outsideShow(option, seconds, "seconds");
  return time;
}

player::ShowTime timeAtBeat(double beats, const char* option) {
  if (!(beats >= 0.0) || !(beats < kShowEndBeats)) outsideShow(option, beats, "beats");
  const float wanted = static_cast<float>(beats);
  // Not every float beat is reachable as seconds x 1.4: look at the floats around the
  // quotient and keep the one whose beats land nearest.
  float candidate = static_cast<float>(beats / 1.4);
  // Up to four steps back, stopping at zero, then eight steps forward give a window of up to nine
  // floats around the quotient; near zero the window starts at 0 and reaches further up.
  for (int i = 0; i < 4 && candidate > 0.0f; ++i) candidate = std::nextafter(candidate, 0.0f);
  player::ShowTime best = fromFloatSeconds(candidate);
  for (int i = 0; i < 8; ++i) {
    candidate = std::nextafter(candidate, 1e9f);
    const player::ShowTime time = fromFloatSeconds(candidate);
    const double distance = std::fabs(static_cast<double>(time.beats) - wanted);
    const double bestDistance = std::fabs(static_cast<double>(best.beats) - wanted);
    // On a tie the later beat wins, so a wanted beat halfway between two reachable ones resolves
    // upward.
    if (distance < bestDistance || (distance == bestDistance && time.beats > best.beats)) best = time;
  }
  if (!isInShow(best)) outsideShow(option, beats, "beats");
  return best;
}

player::ShowTime timeOfFrame(long long n, long long rateNum, long long rateDen) {
  // The product is taken in integers and divided in double: frame 3 at 30000/1001 sits at
  // 3003/30000 = 0.1001 s.
  return fromFloatSeconds(
      static_cast<float>(static_cast<double>(n * rateDen) / static_cast<double>(rateNum)));
}

player::ShowTime gridFrameTime(int n) {
  // Integer division truncates to whole milliseconds: at a rate of 60, frame 1 is 16 ms and frame
  // 2 is 33 ms.
  const long long milliseconds = static_cast<long long>(n) * 1000 / kGridFramesPerSecond;
  return player::showTimeAt(static_cast<std::uint32_t>(milliseconds));
}

int lastGridFrameOfScene(int scene) {
  // The grid is walked once: about 9500 frames, a few microseconds each.
  static const std::array<int, show::kSceneCount> lastFrames = [] {
    std::array<int, show::kSceneCount> frames;
    frames.fill(-1);
    for (int n = 0;; ++n) {
      const int m = player::findScene(gridFrameTime(n).beats);
      if (m < 0) break;
      frames[m] = n;
    }
    return frames;
  }();
  return scene >= 0 && scene < show::kSceneCount ? lastFrames[scene] : -1;
}

}  // namespace showtool
