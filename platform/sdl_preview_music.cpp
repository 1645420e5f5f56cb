// The preview's music over SDL2's audio and SDL2_mixer: loaded once, played from any point,
// paused, and asked where it is, so that the picture can follow the sound.
#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/preview.h"

namespace platform::preview {
namespace {

Mix_Music* gMusic = nullptr;
bool gDeviceOpen = false;

// Loads the music with stderr silenced: the mp3 decoder prints its own notes while it probes a
// file that is not mp3, and the caller's one line says what matters.
Mix_Music* loadQuietly(const char* fileName) {
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  Mix_Music* music = Mix_LoadMUS(fileName);
  if (saved >= 0) {
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
  if (null >= 0) close(null);
  return music;
}

}  // namespace

MusicStatus openMusic(const std::string& fileName, std::string& why) {
  // A small buffer keeps the sound close behind a seek.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    why = std::string("no audio device: ") + SDL_GetError();
    return MusicStatus::kNoDevice;
  }
  gDeviceOpen = true;
  Mix_Init(MIX_INIT_MP3);
  gMusic = loadQuietly(fileName.c_str());  // streamed from the file while it plays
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
