// The preview's music over SDL2's audio and SDL2_mixer: loaded once, played from any point,
// paused, and asked where it is, so that the picture can follow the sound.
#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/preview.h"
#include "platform/sdl/held_stderr.h"

namespace platform::preview {
namespace {

Mix_Music* gMusic = nullptr;
bool gDeviceOpen = false;

}  // namespace

MusicStatus openMusic(const std::string& fileName, std::string& why) {
  // The audio libraries' own lines on a failure (ALSA's and PipeWire's when no sound device
  // exists, the mp3 decoder's on a file that is not mp3) are held back: the caller's one line
  // says what matters. A small buffer keeps the sound close behind a seek.
  const bool opened = quietUnlessItWorks([] {
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
  });
  if (!opened) {
    why = std::string("no audio device: ") + SDL_GetError();
    return MusicStatus::kNoDevice;
  }
  gDeviceOpen = true;
  Mix_Init(MIX_INIT_MP3);
  // Streamed from the file while it plays.
  quietUnlessItWorks([&] { return (gMusic = Mix_LoadMUS(fileName.c_str())) != nullptr; });
  if (!gMusic) {
    why = fileName + ": cannot be played: " + Mix_GetError();
    return MusicStatus::kUnreadable;
  }
  return MusicStatus::kReady;
}

bool playMusicFrom(double seconds) {
  if (!gMusic) return false;
  const double duration = Mix_MusicDuration(gMusic);
  if (seconds < 0.0 || (duration >= 0.0 && seconds >= duration)) {
    Mix_HaltMusic();
    return false;
  }
  // Starting at the position in one call avoids a moment of sound from the file's start.
  if (Mix_FadeInMusicPos(gMusic, 1, 0, seconds) != 0) return false;
  return true;
}

void pauseMusic() {
  if (gMusic && Mix_PlayingMusic()) Mix_PauseMusic();
}

double musicPosition() {
  if (!gMusic || !Mix_PlayingMusic() || Mix_PausedMusic()) return -1.0;
  return Mix_GetMusicPosition(gMusic);
}

void closeMusic() {
  if (gMusic) {
    Mix_HaltMusic();
    Mix_FreeMusic(gMusic);
    gMusic = nullptr;
  }
  if (gDeviceOpen) Mix_CloseAudio();
  gDeviceOpen = false;
}

}  // namespace platform::preview
