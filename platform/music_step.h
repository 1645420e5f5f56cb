// Keeps the music in step with the show's clock. The audio device asks for sound a block at a
// time; when its thread is starved (a busy machine), the device runs dry, plays silence, and
// every later block reaches it that much late, for good. Told when each block of music is handed
// over, this says when the music has fallen behind the clock and how far to move it forward.
// Plain arithmetic on ticks and frames: the audio layer calls it from its mixing thread.
//
//   platform::MusicStep step{.originTick = clockZero, .rate = 44100};
//   // for every block of `frames` frames, handed over at `tick`:
//   if (platform::musicBlockHanded(step, tick, frames)) seekMusicTo(platform::musicSeconds(step));
#pragma once

#include <cstdint>

namespace platform {

// A block counts as late when it is handed over more than this after the clock reached its
// music: well under what an ear notices against a picture.
inline constexpr int kMusicLateMilliseconds = 10;
// On a busy machine single requests come 10 to 20 ms late while the device still has sound
// queued; that is no underrun, and moving the music for it would put it ahead of the clock for
// good. So the music is moved only when this many blocks in a row were late (an underrun
// delays every later block), and only by the least lateness among them.
inline constexpr int kMusicLateBlocks = 4;

struct MusicStep {
  std::uint32_t originTick = 0;   // the show clock's zero, in platform ticks
  int rate = 44100;               // frames per second
  std::int64_t framesHanded = 0;  // music position after the last block, moves included
  int lateBlocks = 0;             // late blocks in a row so far
  int leastLateMs = 0;            // the smallest lateness among them
};

// Records a block of `frames` frames of music handed to the device at `tick`. Returns true when
// the music must move forward; the step then already holds the position to move it to.
bool musicBlockHanded(MusicStep& step, std::uint32_t tick, int frames);

// The music position after the last block, in seconds.
double musicSeconds(const MusicStep& step);

}  // namespace platform
