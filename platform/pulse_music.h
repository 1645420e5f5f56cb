// The soundtrack played through a PulseAudio server (or PipeWire's, which speaks the same
// protocol), decoded by libmpg123. The server says which frame of the stream it is playing, so
// the music heard is measured against the show's clock and moved only when it really slipped
// (see music_heard.h); a move writes over what the server holds queued, so it is heard at
// once. SDL's audio cannot say how much sound its device holds queued.
//
//   if (platform::connectPulseMusic()) platform::playPulseMusic(file, "Vantorel.mp3");
//   else ... another way to play, or silence ...
#pragma once

#include <SDL_rwops.h>

namespace platform {

// Connects to the user's sound server. False, with nothing printed, when none answers.
bool connectPulseMusic();

// Plays `file` (an open mp3, taken over) once from the start, after connectPulseMusic. Returns
// once the music's first frame is being heard, when the show's clock starts. A file that cannot
// be decoded, or a stream the server refuses, prints one line on stderr and plays nothing.
void playPulseMusic(SDL_RWops* file, const char* fileName);

}  // namespace platform
