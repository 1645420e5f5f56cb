// The Windows player as the end-to-end test drives it under Wine, from the player's own code:
//   show_under_test near-end windowed|fullscreen
//       the player with its clock moved on to 157.5 s: it ends by itself a second or so in.
//   show_under_test frames MS...
//       the windowed player's loading, then the frame a player running at 60 frames per second
//       shows at each of those clock ticks (the uniforms of earlier scenes replayed as showtool
//       still does), presented and held: "shown-I" is written in the working directory once
//       frame I is on screen, and the next follows when "next-I" appears there.
//   show_under_test music
//       the windowed player, which on Escape writes music-offsets.txt: how far the music heard
//       was from the clock (reports, moves, worst and mean absolute milliseconds).
//   show_under_test music-exit MS
//       no window: the music alone, started as the player starts it, and the process ended as
//       the player ends it MS milliseconds later, with the device playing.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/win32/wave_music.h"
#include "player/curves.h"
#include "player/frame_renderer.h"
#include "player/gl_runtime.h"
#include "player/player_main.h"
#include "player/show_sequence.h"
#include "player/show_time.h"

namespace {

void writeFile(const std::string& name, const std::string& text) {
  if (FILE* file = std::fopen((name + ".tmp").c_str(), "wb")) {
    std::fputs(text.c_str(), file);
    std::fclose(file);
    MoveFileExA((name + ".tmp").c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING);
  }
}

player::ShowTime gridFrameTime(int n) {
  return player::showTimeAt(static_cast<std::uint32_t>(n * 1000LL / 60));
}

// The uniforms every scene before `scene` leaves, as its last frame on the 60 fps grid sets them.
void replayEarlierScenes(player::GpuState& gpu, int scene) {
  int lastOfScene = -1;
  for (int n = 0;; ++n) {
    const int at = player::findScene(gridFrameTime(n).beats);
    if (at != lastOfScene && lastOfScene >= 0 && lastOfScene < scene) {
      const player::ShowTime last = gridFrameTime(n - 1);
      player::replayFrameUniforms(gpu, last.seconds, last.beats);
    }
    if (at < 0 || at >= scene) return;
    lastOfScene = at;
  }
}

int showFrames(int count, char** milliseconds) {
  platform::Display display;
  if (!platform::openDisplay({}, display)) platform::exitProcess(1);
  player::GlRuntime runtime;
  runtime.setScreen(display.width, display.height);
  float loadProgress = 0;
  if (!player::runLoadingSequence(runtime, loadProgress)) platform::exitProcess(0);
  int replayedUpTo = 0;
  for (int i = 0; i < count; ++i) {
    const player::ShowTime time = player::showTimeAt(static_cast<std::uint32_t>(std::atoi(milliseconds[i])));
    const int scene = player::findScene(time.beats);
    if (scene > replayedUpTo) replayEarlierScenes(runtime.gpu(), scene);
    replayedUpTo = scene;
    // The window's class paints it grey at the first message drain; the frame goes over that,
    // and is presented twice so that it is on screen whichever buffer the next swap would show.
    runtime.drainMessages();
    for (int copy = 0; copy < 2; ++copy) {
      runtime.renderFrame(time.seconds, time.beats, player::FrameMode::kShow);
      runtime.present();
    }
    glFinish();
    writeFile("shown-" + std::to_string(i), "");
    const std::string next = "next-" + std::to_string(i);
    while (GetFileAttributesA(next.c_str()) == INVALID_FILE_ATTRIBUTES) {
      if (runtime.stopRequested()) platform::exitProcess(0);
      Sleep(20);
    }
  }
  platform::exitProcess(0);
}

int playAndReportMusic() {
  platform::Display display;
  if (!platform::openDisplay({}, display)) platform::exitProcess(1);
  player::GlRuntime runtime;
  runtime.setScreen(display.width, display.height);
  float loadProgress = 0;
  if (const auto startTick = player::runLoadingSequence(runtime, loadProgress))
    player::runFrameLoop(runtime, *startTick);
  const platform::MusicOffsets offsets = platform::waveMusicOffsets();
  char line[200];
  std::snprintf(line, sizeof line, "reports %d moves %d worst %.1f mean %.1f\n", offsets.reports,
                offsets.moves, offsets.worstMilliseconds, offsets.meanAbsoluteMilliseconds);
  writeFile("music-offsets.txt", line);
  platform::exitProcess(0);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "near-end" && argc == 3)
    player::runPlayer({.switchTo720p = std::strcmp(argv[2], "fullscreen") == 0},
                      /*showStartMilliseconds=*/157500);
  if (mode == "frames" && argc > 2) return showFrames(argc - 2, argv + 2);
  if (mode == "music") return playAndReportMusic();
  if (mode == "music-exit" && argc == 3) {
    platform::startMusic(player::kSoundtrackFile);
    Sleep(static_cast<DWORD>(std::atoi(argv[2])));
    platform::exitProcess(0);
  }
  std::fprintf(
      stderr, "usage: show_under_test near-end windowed|fullscreen | frames MS... | music | music-exit MS\n");
  return 2;
}
