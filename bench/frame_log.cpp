// Preloaded into a player (LD_PRELOAD) by bench/frame_pacing.sh, so that frame times come from
// outside the shipped program: one line per event, "<event> <monotonic ns> <process CPU ns>",
// appended to the file named by FRAME_LOG as it happens (the players end with _Exit, so nothing waits
// for exit). Events:
//   load   this library was loaded: the process has just started
//   swap   a buffer swap returned (a loading frame or a show frame was presented)
//   check  the request to end the show was read (the player reads the keyboard state once a
//          check: between passes and loading steps, and every 20 ms from its watch thread
//          while a program is built or the drawing step of loading runs)
//   start  the show clock's origin: the first clock read on the player's thread after the
//          audio subsystem was started
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

int gLog = -1;
std::atomic<bool> gAudioStarted{false};  // the mixer's thread reads the clock too
bool gStartLogged = false;
pthread_t gAudioThread;

void logEvent(const char* event) {
  if (gLog < 0) return;
  // The CPU time of every thread (the rasteriser's included) moves far less than the wall time
  // on a machine shared with other work.
  timespec now{}, cpu{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
  char line[96];
  const int n = std::snprintf(line, sizeof line, "%s %lld %lld\n", event,
                              static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                              static_cast<long long>(cpu.tv_sec) * 1000000000LL + cpu.tv_nsec);
  if (write(gLog, line, static_cast<size_t>(n)) != n) {
    // A short write loses one event; the report then sees a gap, nothing worse.
  }
}

template <typename Function>
Function real(const char* name) {
  void* symbol = dlsym(RTLD_NEXT, name);
  if (!symbol) {
    std::fprintf(stderr, "frame_log: %s not found\n", name);
    std::abort();
  }
  return reinterpret_cast<Function>(symbol);
}

__attribute__((constructor)) void openLog() {
  const char* path = std::getenv("FRAME_LOG");
  if (!path) return;
  gLog = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  // Only the player logs, not a process it starts.
  unsetenv("FRAME_LOG");
  unsetenv("LD_PRELOAD");
  logEvent("load");
}

}  // namespace

extern "C" {

void SDL_GL_SwapWindow(SDL_Window* window) {
  static const auto swap = real<void (*)(SDL_Window*)>("SDL_GL_SwapWindow");
  swap(window);
  logEvent("swap");
}

const Uint8* SDL_GetKeyboardState(int* count) {
  static const auto state = real<const Uint8* (*)(int*)>("SDL_GetKeyboardState");
  logEvent("check");
  return state(count);
}

int SDL_InitSubSystem(Uint32 flags) {
  static const auto init = real<int (*)(Uint32)>("SDL_InitSubSystem");
  if (flags & SDL_INIT_AUDIO) {
    gAudioThread = pthread_self();
    gAudioStarted = true;
  }
  return init(flags);
}

Uint32 SDL_GetTicks(void) {
  static const auto ticks = real<Uint32 (*)()>("SDL_GetTicks");
  const Uint32 now = ticks();
  if (gAudioStarted && !gStartLogged && pthread_equal(pthread_self(), gAudioThread)) {
    gStartLogged = true;
    logEvent("start");
  }
  return now;
}

}  // extern "C"
