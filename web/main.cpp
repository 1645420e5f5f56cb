// The show in a page. The page's script (web/page.js) calls these, asynchronously: the show's
// code waits for animation frames in between (platform::present), so a call spans many frames.
//
//   nightshow_play(fromMilliseconds)  loading bar, then the show until its end or Escape
//   nightshow_parse_still(beat, size) reads ?beat= and &size= as showtool reads --beat and --size
//   nightshow_still(beats, w, h, ...) loads at w x h and draws one frame; again for later frames
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/web/web_canvas.h"
#include "player/curves.h"
#include "player/gl_runtime.h"
#include "player/show_sequence.h"
#include "player/show_time.h"
#include "show/passes.h"
#include "show/timeline.h"
#include "tools/showtool/core/args.h"
#include "tools/showtool/core/error.h"
#include "tools/showtool/core/show_time.h"
#include "web/size_limits.h"
#include "web/still_frame.h"

namespace {

EM_JS(void, pageFailure, (const char* message), { Module.onFailure(UTF8ToString(message)); });
EM_JS(void, pageShowClock, (double originMilliseconds), { Module.onShowClock(originMilliseconds); });
// clang-format off
EM_JS(void, pageStill, (const std::uint8_t* pixels, int width, int height, int water), {
  Module.onStill(HEAPU8.slice(pixels, pixels + width * height * 4), width, height, water != 0);
});
EM_JS(void, pageStillRequest, (double beats, int width, int height), {
  Module.onStillRequest(beats, width, height);
});
// clang-format on

player::GlRuntime runtime;
std::unique_ptr<web::StillRenderer> stills;
int stillWidth = 0, stillHeight = 0;

bool open(platform::CanvasRequest request) {
  request.refuseSize = web::sizeProblem;
  platform::Display display;
  std::string failure;
  if (!platform::openCanvas(request, display, &failure)) {
    pageFailure(failure.c_str());
    return false;
  }
  runtime.setScreen(display.width, display.height);
  return true;
}

// Every showing begins as the first on a fresh page: the state the last one left put back,
// then the loading sequence. Returns the clock's origin, or nothing when Escape ended loading.
std::optional<std::uint32_t> startShowing(bool music) {
  platform::clearStopRequest();
  runtime.startShowing();
  runtime.setMusic(music);
  float progress = 0.0f;
  return player::runLoadingSequence(runtime, progress);
}

bool isWater(double beats) {
  const int scene = player::findScene(player::timeNearestBeat(beats).beats);
  return scene >= 0 && show::ScenePassList[scene] == show::kWaterPassList;
}

}  // namespace

extern "C" {

// Makes the context and checks the extensions and the window's size before the page offers to
// start: 0, or -1 with the reason gone to Module.onFailure.
EMSCRIPTEN_KEEPALIVE int nightshow_check() { return open({}) ? 0 : -1; }

// Returns 0 at the show's end, 1 when Escape (or leaving fullscreen) ended it, -1 when the page
// cannot show it (the reason went to Module.onFailure). The show's clock starts
// `fromMilliseconds` in, for a test of the end.
EMSCRIPTEN_KEEPALIVE int nightshow_play(double fromMilliseconds) {
  if (!open({})) return -1;
  const std::optional<std::uint32_t> startTick = startShowing(true);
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

// Reads the still mode's ?beat= and &size= with showtool's own parsers (a decimal beat inside
// the show, "WxH"): 0 with the values gone to Module.onStillRequest, or -1 with the one-line
// reason gone to Module.onFailure. Called synchronously: it is the one function that catches.
EMSCRIPTEN_KEEPALIVE int nightshow_parse_still(const char* beat, const char* size) {
  try {
    const double beats = showtool::parseNumber(beat, "?beat");
    showtool::timeAtBeat(beats, "?beat");
    const showtool::Size parsed = showtool::parseSize(size, "&size");
    pageStillRequest(beats, parsed.width, parsed.height);
    return 0;
  } catch (const showtool::ToolError& error) {
    pageFailure(error.what());
    return -1;
  }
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
  pageStill(pixels.data(), width, height, isWater(beats));
  return 0;
}

// For the test that every showing is the first: a showing's start as nightshow_play makes it,
// in silence, whose frames then come from nightshow_rehearse_frame at chosen beats rather than
// from the clock. 0, or -1 (the reason to Module.onFailure).
EMSCRIPTEN_KEEPALIVE int nightshow_rehearse_start() {
  if (!open({})) return -1;
  return startShowing(false) ? 0 : -1;
}

// Draws the showing's frame at `beats` (inside the show) as its frame loop would and hands its
// pixels to Module.onStill. A beat outside the show is refused by throwing, which ends the
// module's call as any fault in the show's code would.
EMSCRIPTEN_KEEPALIVE int nightshow_rehearse_frame(double beats) {
  const player::ShowTime time = showtool::timeAtBeat(beats, "beat");
  runtime.renderFrame(time.seconds, time.beats, player::FrameMode::kShow);
  const player::GpuState& gpu = runtime.gpu();
  const std::vector<std::uint8_t> pixels = web::readScreen(gpu.screenWidth, gpu.screenHeight);
  pageStill(pixels.data(), gpu.screenWidth, gpu.screenHeight, isWater(beats));
  return 0;
}

}  // extern "C"

int main() { return 0; }
