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
// How it estimates: a block asked for as the device drained is asked for the moment its queue
// has drained to its level, so the clock at that moment minus the music the block starts with is
// the device's lag less its queue. A late request (the thread woke late, or refills the queue
// after a stall, or the device took two blocks at once) shows a larger figure; a sound server
// taking sound in chunks of its own now and then shows a smaller one, by up to 15 ms. So the
// music is held to about the least figure of the last second (the third least, past those few
// small ones); and right after a stall, when every figure of the last blocks is large, it
// moves at once by the least of them, which is never more than the lag.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

// A lag smaller than this is left alone: well under what an ear notices against a picture, and
// every move is a small audible cut.
inline constexpr int kMusicToleranceMilliseconds = 10;
// A lead is left alone up to this. The music gets ahead only when the few early requests of a
// sound server's chunks crowd into one second, and moving it back then is taken again at once.
inline constexpr int kMusicLeadToleranceMilliseconds = 20;
// A lag this large after a stall is taken at once; the late requests of a busy machine, 10 to
// 30 ms, stay below it.
inline constexpr int kMusicLargeLagMilliseconds = 40;
// The short window, in blocks: once it reaches a block back past a stall it holds a request made
// as the device drained. The steady window is about a second, and its figure the one of this rank
// from the least.
inline constexpr double kMusicShortWindowBlocks = 2.5;
// A request this many blocks after the one before came once the device had drained again.
inline constexpr double kMusicDrainedBlocks = 0.75;
inline constexpr double kMusicSteadyWindowBlocks = 21.5;
inline constexpr int kMusicSteadyRank = 3;
// The steady figure needs this many requests (the music's first half second), and this many
// of them made once the device had drained: a long refill alone tells nothing.
inline constexpr int kMusicSteadyLeastRequests = 10;
inline constexpr int kMusicSteadyLeastDrained = 5;
// Requests kept: more than the steady window holds even while a drained queue is refilled.
inline constexpr int kMusicRequestsKept = 64;

struct MusicRequest {
  std::uint32_t tick = 0;
  std::int64_t lateFrames = 0;  // the clock at the request minus the music the block starts with
  bool drained = false;         // came once the device had drained again (see kMusicDrainedBlocks)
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
