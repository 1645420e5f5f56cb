// Rendering show frames headless, through the player's own start-up and frame renderer.
//
// A frame also depends on uniform values that earlier frames left in the programs (the water
// program keeps scene 10's last uEgg through scenes 13 to 16). ShowRenderer reproduces what a
// player that ran the show from its start at 60 frames per second would have left: before the
// first frame it draws in a scene, it replays, without drawing, the last grid frame of every
// scene it has not drawn through. Frames of the drawn scene itself need nothing: each frame
// sets every uniform its scene animates before every pass.
//
//   showtool::openRenderWindow({320, 180});
//   showtool::ShowRenderer renderer({320, 180});  // programs, targets, warm-up frame
//   showtool::ShowRenderer loaded({320, 180}, &textures);  // the same, textures from files
//   renderer.render(showtool::timeAtBeat(122.0));  // times must not go back to an earlier scene
//   std::vector<std::uint8_t> rgb = showtool::readScreenRgb({320, 180});
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/gpu_state.h"
#include "player/show_sequence.h"
#include "tools/showtool/core/args.h"

namespace showtool {

// Opens the hidden window whose framebuffer 0 is the screen, once per process; the window
// must be at least as large as every renderer's screen. Throws ToolError on failure.
void openRenderWindow(Size size);

struct GeneratedTextures;

class ShowRenderer {
 public:
  // With `generated`, the noise and lens dirt are uploaded from it (read for this screen
  // size) instead of being drawn by their generators, which dominate the start-up.
  explicit ShowRenderer(Size screen, const GeneratedTextures* generated = nullptr);

  // Draws the frame at `time` to framebuffer 0. Throws ToolError on a GL error.
  void render(player::ShowTime time);

  // Only the uniform state up to (not including) `time`'s scene, as render() would leave it.
  void catchUpTo(player::ShowTime time);

  player::GpuState& gpu() { return gpu_; }
  Size screen() const { return {gpu_.screenWidth, gpu_.screenHeight}; }

 private:
  player::GpuState gpu_;
  int nextSceneToReplay_ = 0;  // scenes before this one are replayed or drawn through
};

// Reads the screen's lower-left `size` pixels as RGB bytes, rows bottom to top.
std::vector<std::uint8_t> readScreenRgb(Size size);

// Reads a texture's level 0 as RGBA floats, rows bottom to top.
std::vector<float> readTextureRgba(GLuint texture, int width, int height);

// The GL driver's renderer and version strings, e.g. "llvmpipe (LLVM 15.0.6, 256 bits), 4.5
// (Compatibility Profile) Mesa 22.3.6". Needs the render window.
std::string driverDescription();

// Throws ToolError naming `what` when GL has recorded an error.
void throwOnGlError(const char* what);

}  // namespace showtool
