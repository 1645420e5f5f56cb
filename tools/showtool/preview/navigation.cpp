/*
 * Turns the preview's keys and clock into show times. Beat steps go through timeAtBeat, and frame
 * steps through the 60 fps grid's gridFrameTime. Scene starts are found by probing neighbouring
 * floats with findScene. keyEffect picks among these for each key. advancePlay uses sceneStart and
 * showEnd to loop a scene or stop at the end.
 */
#include "tools/showtool/preview/navigation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "player/curves.h"
#include "show/timeline.h"
#include "tools/showtool/core/show_time.h"

namespace showtool {
namespace {

int lastGridFrame() { return player::lastGridFrameOfScene(show::kSceneCount - 1); }

}  // namespace

player::ShowTime showStart() { return {0.0f, 0.0f}; }

player::ShowTime showEnd() { return player::gridFrameTime(lastGridFrame()); }

player::ShowTime timeNearBeat(double beats) {
  // The negated test also sends NaN and negative beats to the start.
  if (!(beats > 0.0)) return showStart();
  if (beats >= showEnd().beats) return showEnd();
  return timeAtBeat(beats);
}

player::ShowTime stepBeats(player::ShowTime from, int count) {
  return timeNearBeat(static_cast<double>(from.beats) + count);
}

player::ShowTime stepGridFrames(player::ShowTime from, int count) {
  // The grid frame at or just before `from`, found from an estimate and corrected both ways.
  int n = static_cast<int>(std::floor(static_cast<double>(from.seconds) * player::kGridFramesPerSecond));
  if (n < 0) n = 0;
  if (n > lastGridFrame()) n = lastGridFrame();
  while (n > 0 && player::gridFrameTime(n).seconds > from.seconds) --n;
  while (n < lastGridFrame() && player::gridFrameTime(n + 1).seconds <= from.seconds) ++n;
  const bool onGrid = player::gridFrameTime(n).seconds == from.seconds;
  int target = n + count;
  // Between frames 60 and 61 with count -1, the target is 60 rather than 59, since frame 60 is
  // already earlier than `from`.
  if (count < 0 && !onGrid) target = n + count + 1;  // between frames: the one before is n itself
  if (target < 0) target = 0;
  if (target > lastGridFrame()) target = lastGridFrame();
  return player::gridFrameTime(target);
}

player::ShowTime sceneStart(int scene) {
  if (scene <= 0) return showStart();
  if (scene >= show::kSceneCount) scene = show::kSceneCount - 1;
  // The nearest float to the start beat may fall just before it, in the scene before.
  player::ShowTime time = timeAtBeat(show::SceneTable[scene].startBeat);
  while (player::findScene(time.beats) < scene)
    time = player::showTimeOfSeconds(std::nextafter(time.seconds, 1e9f));
  // Walks down one float at a time and stops at the first float whose predecessor belongs to
  // another scene.
  for (;;) {
    const player::ShowTime earlier = player::showTimeOfSeconds(std::nextafter(time.seconds, 0.0f));
    if (player::findScene(earlier.beats) != scene) return time;
    time = earlier;
  }
}

player::ShowTime timeAtClock(double seconds) {
  if (!(seconds > 0.0)) return showStart();
  // The clamp keeps the milliseconds below 2^32 (about 4.29e9) before the unsigned conversion.
  return player::showTimeAt(static_cast<std::uint32_t>(std::min(seconds * 1000.0, 4.0e9)));
}

PlayStep advancePlay(player::ShowTime shown, player::ShowTime next, bool loop) {
  const int shownScene = player::findScene(shown.beats);
  const int nextScene = player::findScene(next.beats);
  // Loops only when a real scene was shown and the clock has left it; jumped tells the caller to
  // restart the clock there.
  if (loop && shownScene >= 0 && nextScene != shownScene) return {sceneStart(shownScene), true, false};
  // A time outside every scene or past the last grid frame ends the show at its last frame.
  if (nextScene < 0 || next.beats > showEnd().beats) return {showEnd(), false, true};
  return {next, false, false};
}

std::string windowTitle(player::ShowTime time, double framesPerSecond, bool paused, bool loop) {
  char text[96];
  std::snprintf(text, sizeof text, "S%d B%.2f %.2fs %.1f fps%s%s", player::findScene(time.beats),
                static_cast<double>(time.beats), static_cast<double>(time.seconds), framesPerSecond,
                paused ? " paused" : "", loop ? " loop" : "");
  return text;
}

KeyEffect keyEffect(platform::preview::Key key, bool shift, player::ShowTime from, bool paused) {
  using platform::preview::Key;
  const int scene = player::findScene(from.beats);
  KeyEffect effect;
  switch (key) {
    case Key::kSpace:
      effect.togglePause = true;
      break;
    case Key::kLeft:
    case Key::kRight: {
      const int direction = key == Key::kRight ? 1 : -1;
      if (!shift) {
        effect.jump = stepBeats(from, direction);
      } else if (paused) {
        effect.jump = stepGridFrames(from, direction);
      }
      break;
    }
    case Key::kUp:
      // From the first scene, scene - 1 is at most 0, which sceneStart sends to the show's start.
      effect.jump = sceneStart(scene - 1);
      break;
    case Key::kDown:
      // In the last scene, Down does nothing.
      if (scene + 1 < show::kSceneCount) effect.jump = sceneStart(scene + 1);
      break;
    case Key::kHome:
      effect.jump = showStart();
      break;
    case Key::kL:
      effect.toggleLoop = true;
      break;
    default:
      break;
  }
  return effect;
}

}  // namespace showtool
