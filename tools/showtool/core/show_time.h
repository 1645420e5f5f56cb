// Show time as showtool forms it, and the 60 fps frame grid of a player run.
//
// A time in seconds that names a whole millisecond is the player's time at that millisecond
// tick; any other becomes the nearest float. Beats = seconds x 1.4 in single precision,
// exactly as the frame loop forms beats from its seconds. A time in beats B becomes
// the float seconds whose beats come closest to B (ties go to the later beat), so that the
// frame shown is one the player can show; its beats may differ from B by a rounding step.
//
// The grid is what a player running at 60 frames per second shows: frame n at the clock's
// millisecond floor(n * 1000 / 60), turned into seconds and beats by player::showTimeAt.
//
//   player::ShowTime t = showtool::timeAtBeat(122.0);      // throws outside the show
//   int n = showtool::lastGridFrameOfScene(10);              // -1 if the scene has none
//   player::ShowTime g = showtool::gridFrameTime(n);
#pragma once

#include <string>

#include "player/show_sequence.h"

namespace showtool {

// The rate before its rounding to the float player::kBeatsPerSecond that forms beats; times in
// seconds are found from beats by dividing by it.
inline constexpr double kExactBeatsPerSecond = 1.4;
inline constexpr double kShowEndBeats = 222.0;
inline constexpr double kShowEndSeconds = kShowEndBeats / kExactBeatsPerSecond;  // about 158.57 s
inline constexpr int kGridFramesPerSecond = 60;

// The shortest decimal text that reads back as `value` ("158.57142", never "158.571"), for
// messages that must show why a time was refused.
std::string timeText(double value);

// True when the frame renderer has a scene for this time.
bool isInShow(player::ShowTime time);

// The scene the frame renderer draws at `beats`, or -1 past the end (player::findScene, for
// code that must not include the GL side of the player).
int sceneAt(float beats);

// Throw UsageError outside [0, end), naming `option` and the value as `typed` (when given) or
// with all its digits.
player::ShowTime timeAtSeconds(double seconds, const char* option = "--seconds",
                               const std::string& typed = "");
player::ShowTime timeAtBeat(double beats, const char* option = "--beat", const std::string& typed = "");

// --beat as the user typed it: a decimal number (parseNumber), then timeAtBeat.
player::ShowTime timeAtBeatText(const std::string& text, const char* option = "--beat");

// --seconds as the user typed it. A time that names a whole millisecond (at most three
// decimals, as "48.857" or "1.005") is the player's time at that tick of its millisecond clock,
// float(ms) x 0.001 in single precision, which can be a float step from the float nearest it;
// any other time is the float nearest it (timeAtSeconds). Throws ToolError on a value that is
// not a decimal number or lies outside the show.
player::ShowTime timeAtSecondsText(const std::string& text, const char* option = "--seconds");

// The milliseconds `text` names when it is a plain decimal with at most three decimals, or -1.
long long wholeMilliseconds(const std::string& text);

// Float seconds as inspect prints them (%.9g), so that timeAtSecondsText reads them back as
// the same float.
std::string secondsText(float seconds);

// The time of a whole-number frame n of a rate num/den: n * den / num seconds.
player::ShowTime timeOfFrame(long long n, long long rateNum, long long rateDen);

player::ShowTime gridFrameTime(int n);
int lastGridFrameOfScene(int scene);

// How far through `scene` the show is at `beats`: 0 at its first beat, 1 at its end, clamped.
double placeInScene(int scene, double beats);
// The seconds at `place` of the way through `scene`.
double secondsAtPlace(int scene, double place);

}  // namespace showtool
