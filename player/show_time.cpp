/*
 * Turns the player's millisecond clock into float seconds and beats, and maps requested seconds,
 * beats or frame numbers onto float times the frame loop could itself produce, stepping back
 * inside the show when rounding lands past its last scene. The 60 fps grid and each scene's last
 * grid frame come from the same millisecond conversion. The scene-place helpers convert between
 * beats and a 0-to-1 fraction of a scene.
 */
#include "player/show_time.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "player/curves.h"
#include "show/timeline.h"

namespace player {
namespace {

// Steps down one float at a time toward 0 until a scene covers the time, and returns time 0 if
// none does even there.
ShowTime stepBackIntoShow(ShowTime time) {
  while (time.seconds > 0.0f && !isInShow(time)) time = showTimeOfSeconds(std::nextafter(time.seconds, 0.0f));
  return time;
}

}  // namespace

ShowTime showTimeAt(std::uint32_t elapsedMilliseconds) {
  // Example: 1500 ms gives about 1.5 s and about 2.1 beats, the beats formed from the already
  // rounded seconds.
  const float seconds = static_cast<float>(elapsedMilliseconds) * 0.001f;
  return {seconds, seconds * kBeatsPerSecond};
}

// "+ 0.0f" turns -0 into 0, so that a request for "-0" is time 0 rather than "-0 s".
ShowTime showTimeOfSeconds(float seconds) {
  seconds += 0.0f;
  return {seconds, seconds * kBeatsPerSecond};
}

bool isInShow(ShowTime time) { return time.seconds >= 0.0f && findScene(time.beats) >= 0; }

ShowTime timeNearestSeconds(double seconds) {
  return stepBackIntoShow(showTimeOfSeconds(static_cast<float>(seconds)));
}

ShowTime timeNearestBeat(double beats) {
  const float wanted = static_cast<float>(beats);
  // Not every float beat is reachable as seconds x 1.4: look at the floats around the
  // quotient and keep the one whose beats land nearest.
  float candidate = static_cast<float>(beats / kExactBeatsPerSecond);
  // Starts four floats below the quotient, or at 0, then tries the next eight above; with best
  // seeded at the start, nine candidates are compared.
  for (int i = 0; i < 4 && candidate > 0.0f; ++i) candidate = std::nextafter(candidate, 0.0f);
  ShowTime best = showTimeOfSeconds(candidate);
  for (int i = 0; i < 8; ++i) {
    candidate = std::nextafter(candidate, 1e9f);
    const ShowTime time = showTimeOfSeconds(candidate);
    const double distance = std::fabs(static_cast<double>(time.beats) - wanted);
    const double bestDistance = std::fabs(static_cast<double>(best.beats) - wanted);
    if (distance < bestDistance || (distance == bestDistance && time.beats > best.beats)) best = time;
  }
  return stepBackIntoShow(best);
}

ShowTime timeOfFrame(long long n, long long rateNum, long long rateDen) {
  // n * den is formed in integers before the division; frame 3 at 60000/1001 is 3003/60000 =
  // 0.05005 s.
  return showTimeOfSeconds(
      static_cast<float>(static_cast<double>(n * rateDen) / static_cast<double>(rateNum)));
}

ShowTime gridFrameTime(int n) {
  // Integer division floors, so frames 1, 2 and 3 fall at 16, 33 and 50 ms.
  const long long milliseconds = static_cast<long long>(n) * 1000 / kGridFramesPerSecond;
  return showTimeAt(static_cast<std::uint32_t>(milliseconds));
}

int lastGridFrameOfScene(int scene) {
  // The grid is walked once: about 9500 frames, a few microseconds each.
  static const std::array<int, show::kSceneCount> lastFrames = [] {
    std::array<int, show::kSceneCount> frames;
    frames.fill(-1);
    // The walk ends at the first frame with no scene. Later frames overwrite earlier ones, leaving
    // each scene's last; a scene never met keeps -1.
    for (int n = 0;; ++n) {
      const int m = findScene(gridFrameTime(n).beats);
      if (m < 0) break;
      frames[m] = n;
    }
    return frames;
  }();
  return scene >= 0 && scene < show::kSceneCount ? lastFrames[scene] : -1;
}

double placeInScene(int scene, double beats) {
  const show::SceneDesc& desc = show::SceneTable[scene];
  // scene must be a valid SceneTable index. Example: for a scene from beat 10 to 20, beat 15 gives
  // 0.5.
  return std::clamp((beats - desc.startBeat) / (desc.endBeat - desc.startBeat), 0.0, 1.0);
}

double secondsAtPlace(int scene, double place) {
  const show::SceneDesc& desc = show::SceneTable[scene];
  // Inverse of placeInScene through the exact rate: place 0.5 of that scene is beat 15, about
  // 10.714 s.
  return (desc.startBeat + place * (desc.endBeat - desc.startBeat)) / kExactBeatsPerSecond;
}

}  // namespace player
