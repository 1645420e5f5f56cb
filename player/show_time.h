// Show time: the player's millisecond clock as seconds and beats, the 60 fps grid a player
// shows, the float times nearest a beat or a second, and where a time lies in its scene. No GL
// here (nor in the curves it uses), so showtool, the page and planning code share it with the
// player.
//
// Beats are seconds x 1.4 in single precision, formed from the already rounded seconds, as the
// frame loop forms them. A time in beats B becomes the float seconds whose beats come closest
// to B (ties go to the later beat), so that the frame shown is one the player can show; its
// beats may differ from B by a rounding step. The grid is what a player running at 60 frames
// per second shows: frame n at the clock's millisecond floor(n * 1000 / 60).
//
//   player::ShowTime t = player::timeNearestBeat(122.0);   // 0 <= beats < kShowEndBeats
//   int n = player::lastGridFrameOfScene(10);               // -1 if the scene has none
//   player::ShowTime g = player::gridFrameTime(n);
#pragma once

#include <cstdint>

namespace player {

inline constexpr float kBeatsPerSecond = 1.4f;
// The rate before its rounding to the float kBeatsPerSecond that forms beats; times in seconds
// are found from beats by dividing by it.
inline constexpr double kExactBeatsPerSecond = 1.4;
inline constexpr double kShowEndBeats = 222.0;
inline constexpr double kShowEndSeconds = kShowEndBeats / kExactBeatsPerSecond;  // about 158.57 s
inline constexpr int kGridFramesPerSecond = 60;

struct ShowTime {
  float seconds;
  float beats;
};

// The time of the show clock `elapsedMilliseconds` after its origin, as the frame loop forms it.
ShowTime showTimeAt(std::uint32_t elapsedMilliseconds);

// The time at float `seconds`, its beats formed as the frame loop forms them (-0 becomes 0).
ShowTime showTimeOfSeconds(float seconds);

// True when the frame renderer has a scene for this time.
bool isInShow(ShowTime time);

// The float time nearest `seconds`, and the one whose beats come nearest `beats`, for a value
// in [0, kShowEndSeconds) or [0, kShowEndBeats). A request below the end can still round onto
// it (the float seconds nearest 158.57142 s have beats of exactly 222.0f): such a request takes
// the last float time inside the show, as a capture's last frame does.
ShowTime timeNearestSeconds(double seconds);
ShowTime timeNearestBeat(double beats);

// The time of whole-number frame n at a rate of num/den frames per second: n * den / num s.
ShowTime timeOfFrame(long long n, long long rateNum, long long rateDen);

// Frame n of the 60 fps grid, and the last frame of that grid in `scene` (-1 if none).
ShowTime gridFrameTime(int n);
int lastGridFrameOfScene(int scene);

// How far through `scene` the show is at `beats`: 0 at its first beat, 1 at its end, clamped.
double placeInScene(int scene, double beats);
// The seconds at `place` of the way through `scene`.
double secondsAtPlace(int scene, double place);

}  // namespace player
