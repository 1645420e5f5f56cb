// The soundtrack played through a PulseAudio server (or PipeWire's, which speaks the same
// protocol), decoded by libmpg123. The server says which frame of the stream it is playing, so
// the music heard is measured against the show's clock and moved only when it really slipped
// (see music_heard.h); a move writes over what the server holds queued, so it is heard at
// once. SDL's audio cannot say how much sound its device holds queued.
//
//   switch (platform::connectPulseMusic()) {
//     case platform::SoundServer::kConnected: platform::playPulseMusic(file, "Vantorel.mp3"); break;
//     case platform::SoundServer::kAbsent: ... another way to play, or silence ...
//     case platform::SoundServer::kNotAnswering: break;  // said so: silence
//   }
//
// Every wait for the server while the music starts, from the connection on, ends within one
// timeout of 3 s together; the caller reads Escape and the signals meanwhile, if it must (see
// platform::LongDriverWork). Once the music plays nothing waits for the server: one that goes
// away then is said in one line, and the show goes on in silence.
#pragma once

#include <SDL_rwops.h>

namespace platform {

enum class SoundServer {
  kConnected,
  kAbsent,        // none to connect to, or it refused: nothing printed
  kNotAnswering,  // one is there but did not answer in time: one line printed; try no other
};

// Connects to the user's sound server.
SoundServer connectPulseMusic();

// Plays `file` (an open mp3, taken over) once from the start, after connectPulseMusic. Returns
// once the music's first frame is being heard, when the show's clock starts. A file that cannot
// be decoded, a stream the server refuses, or a server that stops answering before the music
// starts, prints one line on stderr and plays nothing.
void playPulseMusic(SDL_RWops* file, const char* fileName);

}  // namespace platform
