// The platform seam's music over SDL2's audio and SDL2_mixer.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>

#include "platform/platform.h"

namespace platform {

void startMusic(const char* fileName) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
    std::fprintf(stderr, "no audio device, playing in silence: %s\n", SDL_GetError());
    return;
  }
  Mix_Init(MIX_INIT_MP3);
  Mix_Music* music = Mix_LoadMUS(fileName);  // streamed from the file while it plays
  if (!music) {
    std::fprintf(stderr, "cannot play %s, playing in silence: %s\n", fileName, Mix_GetError());
    return;
  }
  if (Mix_PlayMusic(music, 1) != 0) {
    std::fprintf(stderr, "cannot play %s, playing in silence: %s\n", fileName, Mix_GetError());
  }
}

}  // namespace platform
