// The page's still and test mode: the frame of one beat, drawn as showtool's still draws it
// (the uniform state of a run from the start at 60 frames per second, then the frame), and
// variants only a test asks for, which show that a frame comparison notices a change.
//
//   web::StillRenderer stills(gpu);                 // after the loading sequence
//   stills.render({.beats = 122.0f});               // in show order
//   stills.render({.beats = 122.0f, .turn = 0.05f});
#pragma once

#include <cstdint>
#include <vector>

#include "player/gpu_state.h"

namespace web {

// Passes a test may drop, as bits of StillRequest::dropped.
enum DroppedPass : unsigned {
  kDropCopy = 1,          // the copy back into the G-buffer is not drawn
  kDropDepthOfField = 2,  // the rest: the pass's first input goes through unchanged
  kDropBloom = 4,
  kDropChromaticAberration = 8,
  kDropAntiAliasing = 16,
};

struct StillRequest {
  double beats = 0;
  float turn = 0;        // radians added to the camera's heading
  int nudge = 0;         // 1, 2: the heading one float step up, down; 3, 4: the pitch
  unsigned dropped = 0;  // DroppedPass bits
};

class StillRenderer {
 public:
  explicit StillRenderer(player::GpuState& gpu) : gpu_(gpu) {}

  // Draws the frame to the screen and returns its pixels, RGBA rows from the top. Times must
  // not go back to an earlier scene.
  std::vector<std::uint8_t> render(const StillRequest& request);

 private:
  player::GpuState& gpu_;
  int nextSceneToReplay_ = 0;
};

// The screen's pixels, RGBA rows from the top; read before control goes back to the browser,
// or from a context that keeps its picture.
std::vector<std::uint8_t> readScreen(int width, int height);

}  // namespace web
