// Keeps the music heard in step with the show's clock where the sound server says what it is
// playing: it knows how much sound is queued between the player and the ear, so the music
// position heard at any moment is measured, not guessed from when blocks are asked for. The
// output keeps its own stream of frames (silence before the music, then the music with any
// moves); this maps that stream to the music and says when and how far to move the music.
// Plain arithmetic on frames: the output calls it from the one thread that feeds the server.
//
//   platform::MusicHeard heard{.rate = 44100};
//   platform::musicStartsNext(heard);                  // the music follows what is queued
//   // whenever the server has just reported the stream frame it is playing:
//   if (const auto move = platform::musicHeardAt(heard, clockMs, streamFramePlaying, uncertainMs))
//     seekDecoderBy(move);                             // takes effect with the next frame written
//   platform::musicWritten(heard, frames);             // after each write
//
// Nothing moves while the music heard keeps within the tolerance of the clock, however the
// server asks for sound or reports its position. When the server ran dry (the feeding thread
// was starved), the music heard is late by the silence played, and one move takes back exactly
// that, once two reports a little apart agree that it is more than the tolerance. Where the
// server lets queued sound be written over, the move is heard at once, not after the queue.
#pragma once

#include <cstdint>

namespace platform {

// A difference smaller than this is left alone (see also music_step.h).
inline constexpr int kMusicHeardToleranceMilliseconds = 8;
// A difference is acted on once seen for this long: a report taken while the server was
// restarting after running dry may be a few ms off, the next is not.
inline constexpr int kMusicHeardConfirmMilliseconds = 15;

struct MusicHeard {
  int rate = 44100;                        // frames per second
  std::int64_t streamWritten = 0;          // frames handed to the server, silence included
  std::int64_t musicStartsAt = INT64_MAX;  // stream frame of the music's first frame
  std::int64_t musicFromStream = 0;        // music frame minus stream frame, for what is written next
  std::int64_t lastMoveAt = -1;            // stream frame from which the last move is heard
  std::int64_t musicFromStreamBefore = 0;  // that mapping before the last move
  double differentSinceMs = -1;            // clock when the current difference was first seen
  int differentSign = 0;                   // +1 late, -1 early
};

// The music frame at a stream frame (negative: the silence before the music).
std::int64_t musicFrameAt(const MusicHeard& heard, std::int64_t streamFrame);

// Given the show's clock and the stream frame being heard now, known to within `uncertainMs`
// either way, returns how far to move the music (in frames, positive forward; 0: leave it).
// The move is already recorded: it takes effect from stream frame `movableFrom` (by default the
// next frame written; earlier where the server lets sound already queued be written over),
// which is where the caller must seek the decoder to (musicFrameAt(heard, movableFrom)).
std::int64_t musicHeardAt(MusicHeard& heard, double clockMs, std::int64_t streamFramePlaying,
                          double uncertainMs = 0, std::int64_t movableFrom = -1);

// The music starts with the next frame written.
void musicStartsNext(MusicHeard& heard);

// Records `frames` more frames handed to the server.
void musicWritten(MusicHeard& heard, std::int64_t frames);

}  // namespace platform
