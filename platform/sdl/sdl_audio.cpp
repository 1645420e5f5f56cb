// The platform seam's music: through the user's sound server where one answers (it says what
// it plays, see pulse_music.h), else over SDL2's audio and SDL2_mixer. The device and the
// soundtrack opened without the libraries' own lines, the soundtrack only when it is a regular
// file, and on SDL's path the music kept in step with the show's clock from the mixing thread.
#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/music_step.h"
#include "platform/platform.h"
#include "platform/regular_file.h"
#include "platform/sdl/held_stderr.h"
#include "platform/sdl/pulse_music.h"

namespace platform {
namespace {

constexpr int kRate = 44100;
constexpr int kBlockFrames = 2048;

// A move's cut is smoothed by fading out before it and in after it, each over about 2 ms.
constexpr int kFadeFrames = 96;

// Set before the music plays, then touched only by the mixing thread.
MusicStep musicStep;
int channelCount = 2;     // of the mixed output: 16-bit samples, as many channels as the device took
bool fadeInNext = false;  // the block before moved the music
bool clockSeen = false;   // the step holds the clock's zero
// The clock's zero, published by the main thread once the music has started.
std::atomic<bool> clockStarted{false};
std::atomic<std::uint32_t> clockZero{0};

// Opens fileName for SDL only if it is a regular file: the show must start whatever lies there.
SDL_RWops* openRegularRWops(const char* fileName) {
  std::string problem;
  std::FILE* file = openRegularStream(fileName, problem);
  if (!file) {
    SDL_SetError("%s", problem.c_str());
    return nullptr;
  }
  return SDL_RWFromFP(file, SDL_TRUE);
}

// Runs on the mixing thread after every block, just before SDL hands it to the device.
void afterBlockMixed(void*, Uint8* stream, int bytes) {
  if (!Mix_PlayingMusic()) return;
  auto* samples = reinterpret_cast<Sint16*>(stream);
  const int frames = bytes / static_cast<int>(sizeof(Sint16)) / channelCount;
  if (!clockSeen) {
    // A block mixed in the moment between the music's start and the clock's is music all the
    // same; the clock's zero comes right after it.
    if (!clockStarted.load(std::memory_order_acquire)) {
      musicStep.framesHanded += frames;
      return;
    }
    musicStep.originTick = clockZero.load(std::memory_order_relaxed);
    clockSeen = true;
  }
  if (fadeInNext) fadeMusicEdge(samples, frames, channelCount, kFadeFrames, /*fadingIn=*/true);
  fadeInNext = musicBlockHanded(musicStep, SDL_GetTicks(), frames);
  if (fadeInNext) {
    // The new position takes effect with the next block.
    fadeMusicEdge(samples, frames, channelCount, kFadeFrames, /*fadingIn=*/false);
    Mix_SetMusicPosition(musicSeconds(musicStep));
  }
}

// A sound server is tried first unless SDL is asked for another audio driver (as tests ask for
// the dummy or the disk driver).
bool soundServerWanted() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return !driver || !*driver || std::strncmp(driver, "pulseaudio", std::strlen("pulseaudio")) == 0;
}

}  // namespace

void startMusic(const char* fileName) {
  const SoundServer server = soundServerWanted() ? connectPulseMusic() : SoundServer::kAbsent;
  // A server that is there but does not answer would hold SDL's own attempt at it as long.
  if (server == SoundServer::kNotAnswering) return;
  if (server == SoundServer::kConnected) {
    if (SDL_RWops* file = openRegularRWops(fileName)) {
      playPulseMusic(file, fileName);
    } else {
      std::fprintf(stderr, "cannot play %s, playing in silence: %s\n", fileName, SDL_GetError());
    }
    return;
  }
  // With no sound server and no sound card, ALSA (or PipeWire, when asked for) prints lines of
  // its own before SDL gives up.
  const bool opened = quietUnlessItWorks([] {
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
           Mix_OpenAudio(kRate, MIX_DEFAULT_FORMAT, 2, kBlockFrames) == 0;
  });
  if (!opened) {
    std::fprintf(stderr, "no audio device, playing in silence: %s\n", SDL_GetError());
    return;
  }
  Mix_Init(MIX_INIT_MP3);
  SDL_RWops* file = openRegularRWops(fileName);
  // Streamed from the file while it plays; SDL_mixer closes the file with the music.
  Mix_Music* music = nullptr;
  if (file) {
    // The decoder's lines say nothing a viewer needs, even when it can play the file (a
    // truncated file's "Xing stream size" warning): what cannot play says so below.
    HeldStderr hold = holdStderr();
    music = Mix_LoadMUSType_RW(file, MUS_MP3, SDL_TRUE);
    releaseStderr(hold, /*passOn=*/false);
  }
  if (!music) {
    std::fprintf(stderr, "cannot play %s, playing in silence: %s\n", fileName, SDL_GetError());
    return;
  }
  // SDL_mixer keeps the 16-bit samples asked for and may change only the rate and channels.
  int frequency = kRate;
  Uint16 format = MIX_DEFAULT_FORMAT;
  Mix_QuerySpec(&frequency, &format, &channelCount);
  // The mixing lock, held while SDL_mixer installs the hook, hands the step over to the mixing
  // thread; the clock's zero follows once the music has started.
  musicStep = {.rate = frequency};
  Mix_SetPostMix(afterBlockMixed, nullptr);
  const int playing = Mix_PlayMusic(music, 1);
  // The show's clock starts as this returns (the player reads it next), and the music is held
  // to it. Taken before the start instead, its zero would be early by however long the start
  // waited for the block being mixed: a tenth of a second and more on a busy machine.
  clockZero.store(SDL_GetTicks(), std::memory_order_relaxed);
  clockStarted.store(true, std::memory_order_release);
  if (playing != 0) {
    std::fprintf(stderr, "cannot play %s, playing in silence: %s\n", fileName, Mix_GetError());
  }
}

}  // namespace platform
