// The show's music on Windows: the soundtrack decoded through the ACM and played through waveOut
// from a thread that keeps the device fed. The music heard is held to the show's clock by the
// position the device reports, with the policy of platform/music_heard.h: moved only when it is
// clearly off, and then with a short dip rather than a click.
#pragma once

namespace platform {

// Stops and closes the device, if it is open: the process must not end with it playing (Wine's
// ExitProcess crashed now and then with the device still open). Any thread may call it.
void stopWaveMusic();

// How far the music heard was from the show's clock, as the feeding thread measured it each
// time it asked the device where it is, from a second into the music on: for the tests and the
// benchmark that judge the music (a positive figure: the music was late).
struct MusicOffsets {
  int reports = 0;
  int moves = 0;
  double worstMilliseconds = 0;  // the largest difference, either way
  double meanAbsoluteMilliseconds = 0;
};
MusicOffsets waveMusicOffsets();

}  // namespace platform
