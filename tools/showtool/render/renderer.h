// Rendering show frames through the player's own start-up and frame renderer: showtool's one
// start-up (programs, render targets, warm-up frame) and one replay of earlier scenes' uniforms,
// for still, capture, sheet, textures and the preview.
//
// A frame also depends on uniform values that earlier frames left in the programs (the water
// program keeps scene 10's last uEgg through scenes 13 to 16). ShowRenderer reproduces what a
// player that ran the show from its start at 60 frames per second would have left, in whatever
// order frames are asked for (see uniform_replay.h).
//
//   showtool::openRenderWindow({320, 180});
//   showtool::ShowRenderer renderer({.screen = {320, 180}});  // programs, targets, warm-up frame
//   showtool::ShowRenderer loaded({.screen = {320, 180}, .generated = &textures});  // textures from files
//   renderer.render(showtool::timeAtBeat(122.0));
//   std::vector<std::uint8_t> rgb = showtool::readScreenRgb({320, 180});
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "player/gpu_state.h"
#include "player/show_time.h"
#include "tools/showtool/core/args.h"
#include "tools/showtool/render/uniform_replay.h"

namespace showtool {

// Opens the hidden window whose framebuffer 0 is the screen, once per process; the window
// must be at least as large as every renderer's screen. Throws ToolError on failure.
void openRenderWindow(Size size);

// Throws ToolError ("SIZE_NAME WxH exceeds what the GL driver renders (N per side)") when the
// current GL context cannot render `size`.
void refuseSizesBeyondTheDriver(Size size, const char* sizeName);

struct GeneratedTextures;

struct RendererSettings {
  Size screen;
  // Builds every program into the state; empty: the player's own, from the embedded shaders.
  // The preview builds them from its shader folder with --watch.
  std::function<void(player::GpuState&)> buildPrograms = {};
  // When set, the noise and lens dirt are uploaded from it (read for this screen size) instead
  // of being drawn by their generators, which dominate the start-up.
  const GeneratedTextures* generated = nullptr;
};

class ShowRenderer {
 public:
  // Builds the programs, notes their uniforms as built, creates the render targets and draws
  // the warm-up frame (which generates the noise and lens-dirt textures), or uploads the
  // textures given in the settings.
  explicit ShowRenderer(const RendererSettings& settings);

  // Draws the frame at `time` to the screen slot (framebuffer 0 unless redirected). Throws
  // ToolError on a GL error or a time outside the show.
  void render(player::ShowTime time);

  // Only the uniform state that render(time) starts from.
  void catchUpTo(player::ShowTime time);

  // After programs were rebuilt: their uniforms as built, and a full replay before the next
  // frame. Where one of them draws a generated texture (a pass into a static render target),
  // the textures are drawn again by a warm-up frame.
  void programsReplaced(const std::vector<int>& programs);

  player::GpuState& gpu() { return gpu_; }
  Size screen() const { return {gpu_.screenWidth, gpu_.screenHeight}; }

 private:
  player::GpuState gpu_;
  std::optional<UniformReplay> replay_;  // made once the programs are built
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
