// The show in a page. The page's script (web/page.js) calls these, asynchronously: the show's
// code waits for animation frames in between (platform::present), so a call spans many frames.
//
//   nightshow_play(fromMilliseconds)  loading bar, then the show until its end or Escape
//   nightshow_still(beats, w, h, ...) loads at w x h and draws one frame; again for later frames
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/web_canvas.h"
#include "player/curves.h"
#include "player/show_sequence.h"
#include "player/show_time.h"
#include "show/passes.h"
#include "show/timeline.h"
#include "web/still_frame.h"
#include "web/web_runtime.h"

namespace {

EM_JS(void, pageFailure, (const char* message), { Module.onFailure(UTF8ToString(message)); });
EM_JS(void, pageShowClock, (double originMilliseconds), { Module.onShowClock(originMilliseconds); });
// clang-format off
EM_JS(void, pageStill, (const std::uint8_t* pixels, int width, int height, int water), {
  Module.onStill(HEAPU8.slice(pixels, pixels + width * height * 4), width, height, water != 0);
});
// clang-format on

web::WebRuntime runtime;
std::unique_ptr<web::StillRenderer> stills;
int stillWidth = 0, stillHeight = 0;

bool open(const platform::CanvasRequest& request) {
  platform::Display display;
  std::string failure;
  if (!platform::openCanvas(request, display, &failure)) {
    pageFailure(failure.c_str());
    return false;
  }
  runtime.setScreen(display.width, display.height);
  return true;
}

}  // namespace

extern "C" {

// Makes the context and checks the extensions before the page offers to start: 0, or -1 with
// the reason gone to Module.onFailure.
EMSCRIPTEN_KEEPALIVE int nightshow_check() { return open({}) ? 0 : -1; }

// Returns 0 at the show's end, 1 when Escape (or leaving fullscreen) ended it, -1 when the page
// cannot show it (the reason went to Module.onFailure). The show's clock starts
// `fromMilliseconds` in, for a test of the end.
EMSCRIPTEN_KEEPALIVE int nightshow_play(double fromMilliseconds) {
  if (!open({})) return -1;
  platform::clearStopRequest();
  runtime.setMusic(true);
  float progress = 0.0f;
  const std::optional<std::uint32_t> startTick = player::runLoadingSequence(runtime, progress);
  if (!startTick) {
    platform::stopMusic();
    return 1;
  }
  const std::uint32_t origin = *startTick - static_cast<std::uint32_t>(fromMilliseconds);
  pageShowClock(static_cast<double>(origin));
  const player::ShowEnd end = player::runFrameLoop(runtime, origin);
  platform::stopMusic();
  return end == player::ShowEnd::kTimelineOver ? 0 : 1;
}

// The first call loads at width x height; later calls draw later (or equal) beats at that size.
// Returns 0, the pixels going to Module.onStill, or -1 (the reason to Module.onFailure).
EMSCRIPTEN_KEEPALIVE int nightshow_still(double beats, int width, int height, double turn, int nudge,
                                         int dropped) {
  if (!stills) {
    if (!open({.width = width, .height = height, .keepPicture = true})) return -1;
    runtime.setMusic(false);
    float progress = 0.0f;
    if (!player::runLoadingSequence(runtime, progress)) return -1;
    stills = std::make_unique<web::StillRenderer>(runtime.gpu());
    stillWidth = width;
    stillHeight = height;
  } else if (width != stillWidth || height != stillHeight) {
    pageFailure("A page draws its stills at one size; reload it for another.");
    return -1;
  }
  const std::vector<std::uint8_t> pixels = stills->render({.beats = beats,
                                                           .turn = static_cast<float>(turn),
                                                           .nudge = nudge,
                                                           .dropped = static_cast<unsigned>(dropped)});
  const int scene = player::findScene(player::timeNearestBeat(beats).beats);
  pageStill(pixels.data(), width, height, show::ScenePassList[scene] == show::kWaterPassList);
  return 0;
}

}  // extern "C"

int main() { return 0; }
