// Where the preview's keys and clock take the show: the key map, times one beat or one 60 fps
// frame away, scene starts, the end of the show, looping a scene, and the window title that
// says where the show is. Plain functions of show time; no GL or SDL.
//
//   showtool::KeyEffect effect = showtool::keyEffect(Key::kDown, false, shown, paused);
//   player::ShowTime t = showtool::stepBeats(now, +1);             // Right
//   t = showtool::stepGridFrames(now, -1);                         // Shift+Left
//   t = showtool::sceneStart(player::findScene(now.beats) + 1);    // Down
//   showtool::PlayStep step = showtool::advancePlay(shown, showtool::timeAtClock(s), loop);
//   std::string title = showtool::windowTitle(t, 9.8, /*paused=*/true, /*loop=*/false);
#pragma once

#include <optional>
#include <string>

#include "platform/preview.h"
#include "player/show_time.h"

namespace showtool {

// The first time of the show, and the last one a 60 fps player shows.
player::ShowTime showStart();
player::ShowTime showEnd();

// The float seconds whose beats come nearest `beats`, kept inside the show.
player::ShowTime timeNearBeat(double beats);

// `count` beats later (or earlier, when negative), kept inside the show.
player::ShowTime stepBeats(player::ShowTime from, int count);

// The next (count 1) or previous (count -1) frame of the 60 fps grid, kept inside the show.
player::ShowTime stepGridFrames(player::ShowTime from, int count);

// The first float seconds that lie in `scene` (clamped to 0..16).
player::ShowTime sceneStart(int scene);

// The time a clock in seconds shows, formed as the player forms it: whole milliseconds, then
// single-precision seconds and beats.
player::ShowTime timeAtClock(double seconds);

struct PlayStep {
  player::ShowTime time;  // what to show next
  bool jumped = false;    // looped back to the scene's start: the clock must restart there
  bool ended = false;     // the show is over: stop at `time`, its last frame
};

// Where playing goes from the frame shown to the clock's next time: on, or back to the start of
// the shown scene when looping and the clock left it, or to the end.
PlayStep advancePlay(player::ShowTime shown, player::ShowTime next, bool loop);

// What a key does: Left/Right a beat (with Shift, a frame while paused), Up/Down the previous or
// next scene's start, Home the show's start, Space pauses or plays on, L loops the scene.
struct KeyEffect {
  std::optional<player::ShowTime> jump;  // where the show goes
  bool togglePause = false;
  bool toggleLoop = false;
};
// `from` is the time shown, or where an earlier key of the same batch already jumped.
KeyEffect keyEffect(platform::preview::Key key, bool shift, player::ShowTime from, bool paused);

// "S10 B120.00 85.71s 9.8 fps paused loop": scene, beats, seconds, frames per second, and the
// words for the modes that are on.
std::string windowTitle(player::ShowTime time, double framesPerSecond, bool paused, bool loop);

}  // namespace showtool
