// Keeps the music heard in step with the show's clock. The audio device asks for sound a block
// at a time, whenever the sound it holds queued has drained to a fixed level, so it mixes ahead
// of what is heard by that queue. When the mixing thread is starved (a busy machine) the queue
// runs dry, the device plays silence, and every later block is heard that much late, for good.
// Told when each block of music is handed over, this estimates how late the device is in the
// music and says when and how far to move the music so that it is heard on the clock again.
// Plain arithmetic on ticks and frames: the audio layer calls it from its mixing thread.
//
//   platform::MusicStep step{.originTick = clockZero, .rate = 44100};
//   // for every block of `frames` frames, handed over at `tick`:
//   if (platform::musicBlockHanded(step, tick, frames)) seekMusicTo(platform::musicSeconds(step));
//
// How it estimates: a block asked for on time is asked for the moment the device's queue has
// drained to its level, so the clock at that moment minus the music the block starts with is
// the device's lag less its queue. A late request (the thread woke late, or refills the queue
// after a stall) shows a larger figure. A sound server takes sound in chunks of its own, so
// its level, and the figure, also wander by about a chunk (10 to 15 ms) either way. So the
// music is held to a low quantile of the figures of the last second, robust to both; and right
// after a stall, when every figure in a short window is large, it moves at once by the least of
// them (never more than the lag: that least figure belongs to a request made nearly on time).
#pragma once

#include <array>
#include <cstdint>

namespace platform {

// A lag or lead smaller than this is left alone: well under what an ear notices against a
// picture, and every move is a small audible cut.
inline constexpr int kMusicToleranceMilliseconds = 8;
// A lag this large after a stall is taken at once; the late requests of a busy machine, 10 to
// 25 ms, stay below it.
inline constexpr int kMusicLargeLagMilliseconds = 30;
// The short window, in blocks: it holds at least one request made at the device's pace once a
// stall is over. The steady window is about a second, and its figure the quantile below.
inline constexpr double kMusicShortWindowBlocks = 2.5;
inline constexpr double kMusicSteadyWindowBlocks = 21.5;
inline constexpr int kMusicSteadyQuantilePercent = 25;
// The steady figure needs this many requests (the music's first half second).
inline constexpr int kMusicSteadyLeastRequests = 10;
// Requests kept: more than the steady window holds even while a drained queue is refilled.
inline constexpr int kMusicRequestsKept = 64;

struct MusicRequest {
  std::uint32_t tick = 0;
  std::int64_t lateFrames = 0;  // the clock at the request minus the music the block starts with
  bool paced = false;           // came about one block after the one before it
};

struct MusicStep {
  std::uint32_t originTick = 0;   // the show clock's zero, in platform ticks
  int rate = 44100;               // frames per second
  std::int64_t framesHanded = 0;  // music position after the last block, moves included
  std::array<MusicRequest, kMusicRequestsKept> requests{};  // the latest, as a ring
  int requestCount = 0;                                     // handed so far (ring index source)
  int firstTrusted = 0;  // requests before this one describe the device before its last stall
};

// Records a block of `frames` frames of music handed to the device at `tick`. Returns true when
// the music must move; the step then already holds the position to move it to.
bool musicBlockHanded(MusicStep& step, std::uint32_t tick, int frames);

// The music position after the last block, in seconds.
double musicSeconds(const MusicStep& step);

// Smooths a cut: fades interleaved 16-bit samples to silence over their last `fadeFrames`
// frames (`fadingIn` false) or up from silence over their first (`fadingIn` true), so a move
// is heard as a short dip rather than a click.
void fadeMusicEdge(std::int16_t* samples, int frames, int channels, int fadeFrames, bool fadingIn);

}  // namespace platform
