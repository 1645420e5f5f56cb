/*
 * Draws one still frame on a GpuState shared with the loading sequence, first bringing its uniform
 * state forward scene by scene. render replays the last grid frame of every scene it has not yet
 * passed. It then swaps the programs of dropped passes for the copy program, draws either the
 * normal frame or a variant, restores the programs and reads the screen back top row first.
 */
#include "web/still_frame.h"

#include <cmath>
#include <utility>

#include "player/curves.h"
#include "player/frame_renderer.h"
#include "player/show_time.h"
#include "show/passes.h"
#include "show/string_table.h"
#include "show/timeline.h"

namespace web {
namespace {

// Program indices of the passes a test may drop.
constexpr int kCityCopyProgram = 9;
constexpr int kWaterCopyProgram = 24;
// Each drop bit names up to two programs to replace; -1 marks an unused slot.
constexpr struct {
  unsigned bit;
  int programs[2];
} kPassThrough[] = {
    {kDropDepthOfField, {10, 11}},
    {kDropBloom, {17, -1}},
    {kDropChromaticAberration, {18, -1}},
    {kDropAntiAliasing, {20, -1}},
};

bool isCopy(int pass) {
  const int program = show::PassTable[pass].programIndex;
  return program == kCityCopyProgram || program == kWaterCopyProgram;
}

// The normal frame is player::renderFrame itself; a variant turns the camera after the curves
// set it, and skips the dropped copy.
void drawVariant(player::GpuState& gpu, const StillRequest& request, player::ShowTime time) {
  const int scene = player::findScene(time.beats);
  player::evaluateScene(gpu.frame, scene, player::sceneLocalTime(scene, time.beats), gpu.screenWidth,
                        gpu.screenHeight);
  const show::SceneCurves& curves = show::SceneCurveTable[scene];
  const int first = show::firstCurve(curves);
  for (int i = 0; i < curves.curveCount; ++i) {
    if (show::CurveTable[first + i].nameIndex != show::kUniformAngles) continue;
    // Uniform values are indexed by the curve's position within the scene, so i is used here
    // rather than first + i.
    const float* angles = gpu.frame.uniformValues[i];
    float pitch = angles[0];
    float heading = angles[1] + request.turn;
    // std::nextafter moves the angle by one representable float; a heading of 1.0f becomes about
    // 1.00000012f for nudge 1.
    if (request.nudge == 1 || request.nudge == 2)
      heading = std::nextafter(heading, request.nudge == 1 ? INFINITY : -INFINITY);
    if (request.nudge == 3 || request.nudge == 4)
      pitch = std::nextafter(pitch, request.nudge == 3 ? INFINITY : -INFINITY);
    player::setCameraAngles(gpu.frame, pitch, heading, angles[2]);
  }
  for (const int pass : show::passList(scene)) {
    if (show::drawsStaticTarget(pass) || ((request.dropped & kDropCopy) && isCopy(pass))) continue;
    player::setPassUniforms(gpu, pass, scene, time.seconds, time.beats);
    player::drawPass(gpu, pass);
  }
}

}  // namespace

std::vector<std::uint8_t> StillRenderer::render(const StillRequest& request) {
  const player::ShowTime time = player::timeNearestBeat(request.beats);
  const int scene = player::findScene(time.beats);
  // nextSceneToReplay_ only grows, so each earlier scene is replayed once. A first call in scene 3
  // replays scenes 0 to 2, a later call in scene 5 replays only 3 and 4, and a call back in scene
  // 2 replays none. Scenes with no grid frame are skipped.
  for (; nextSceneToReplay_ < scene; ++nextSceneToReplay_) {
    const int n = player::lastGridFrameOfScene(nextSceneToReplay_);
    if (n < 0) continue;
    const player::ShowTime last = player::gridFrameTime(n);
    player::replayFrameUniforms(gpu_, last.seconds, last.beats);
  }
  // A dropped pass that passes its input through runs the copy program in its place.
  std::vector<std::pair<int, GLuint>> replaced;
  for (const auto& p : kPassThrough) {
    if (!(request.dropped & p.bit)) continue;
    for (int program : p.programs) {
      if (program < 0) continue;
      replaced.push_back({program, gpu_.programs[program]});
      gpu_.programs[program] = gpu_.programs[kCityCopyProgram];
    }
  }
  if (request.turn != 0 || request.nudge != 0 || request.dropped != 0) {
    drawVariant(gpu_, request, time);
  } else {
    player::renderFrame(gpu_, time.seconds, time.beats, player::FrameMode::kShow);
  }
  // Puts the real program names back, so that a later request without drops draws the real passes.
  for (const auto& [program, name] : replaced) gpu_.programs[program] = name;

  return readScreen(gpu_.screenWidth, gpu_.screenHeight);
}

std::vector<std::uint8_t> readScreen(int w, int h) {
  std::vector<std::uint8_t> bottomUp(static_cast<size_t>(w) * h * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  std::vector<std::uint8_t> rows(bottomUp.size());
  const size_t stride = static_cast<size_t>(w) * 4;
  // glReadPixels gives the bottom row first, so output row y takes input row h-1-y; with h = 3,
  // row 0 comes from row 2.
  for (int y = 0; y < h; ++y) {
    std::copy_n(&bottomUp[static_cast<size_t>(h - 1 - y) * stride], stride,
                &rows[static_cast<size_t>(y) * stride]);
  }
  return rows;
}

}  // namespace web
