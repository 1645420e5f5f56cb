/*
 * Maps the output's stream frames to music frames and decides when the music heard has drifted far
 * enough from the clock to seek. musicStartsNext and musicWritten keep the stream bookkeeping,
 * musicFrameAt applies the mapping in force at a frame, and musicHeardAt records any move in the
 * shared MusicHeard.
 */
#include "platform/music_heard.h"

#include <cstdlib>

namespace platform {

std::int64_t musicFrameAt(const MusicHeard& heard, std::int64_t streamFrame) {
  // Negative distance to the music's start: with the start at 1000, frame 900 gives -100.
  if (streamFrame < heard.musicStartsAt) return streamFrame - heard.musicStartsAt;
  const bool beforeLastMove = heard.lastMoveAt >= 0 && streamFrame < heard.lastMoveAt;
  return streamFrame + (beforeLastMove ? heard.musicFromStreamBefore : heard.musicFromStream);
}

std::int64_t musicHeardAt(MusicHeard& heard, double clockMs, std::int64_t streamFramePlaying,
                          double uncertainMs, std::int64_t movableFrom) {
  // Until the last move is heard, what is heard says nothing about it.
  if (streamFramePlaying < heard.musicStartsAt ||
      (heard.lastMoveAt >= 0 && streamFramePlaying < heard.lastMoveAt))
    return 0;
  const double lateMs =
      clockMs - 1000.0 * static_cast<double>(musicFrameAt(heard, streamFramePlaying)) / heard.rate;
  // A report too uncertain to tell either way leaves things as they are.
  if (std::abs(lateMs) <= kMusicHeardToleranceMilliseconds + uncertainMs) {
    // Only a report surely within tolerance clears a pending difference: 5 ms late, uncertain by
    // 2, clears it; uncertain by 4 does not.
    if (uncertainMs <= kMusicHeardToleranceMilliseconds - std::abs(lateMs)) heard.differentSinceMs = -1;
    return 0;
  }
  const int sign = lateMs > 0 ? 1 : -1;
  // A first sighting or a flipped sign restarts the confirm wait.
  if (heard.differentSinceMs < 0 || sign != heard.differentSign) {
    heard.differentSinceMs = clockMs;
    heard.differentSign = sign;
    return 0;
  }
  if (clockMs - heard.differentSinceMs < kMusicHeardConfirmMilliseconds) return 0;
  // At 44100 Hz, 20 ms late gives 882 frames.
  const auto move = static_cast<std::int64_t>(lateMs * heard.rate / 1000.0);
  heard.differentSinceMs = -1;
  heard.musicFromStreamBefore = heard.musicFromStream;
  heard.musicFromStream += move;
  heard.lastMoveAt =
      movableFrom >= 0 && movableFrom < heard.streamWritten ? movableFrom : heard.streamWritten;
  return move;
}

void musicStartsNext(MusicHeard& heard) {
  heard.musicStartsAt = heard.streamWritten;
  // This makes stream frame streamWritten map to music frame 0.
  heard.musicFromStream = -heard.streamWritten;
}

void musicWritten(MusicHeard& heard, std::int64_t frames) { heard.streamWritten += frames; }

}  // namespace platform
