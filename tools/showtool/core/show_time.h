// Show time as a user writes it on showtool's command line and reads it in its messages: the
// options' values checked against the show, and times printed so that they read back. The
// show's own clock, grid and scenes are player/show_time.h.
//
// A time in seconds that names a whole millisecond is the player's time at that millisecond
// tick; any other becomes the nearest float. A time in beats becomes the float seconds whose
// beats come closest (player::timeNearestBeat).
//
//   player::ShowTime t = showtool::timeAtBeat(122.0);      // throws outside the show
//   player::ShowTime s = showtool::timeAtSecondsText("48.857");
#pragma once

#include <string>

#include "player/show_time.h"

namespace showtool {

// The shortest decimal text that reads back as `value` ("158.57142", never "158.571"), for
// messages that must show why a time was refused.
std::string timeText(double value);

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

}  // namespace showtool
