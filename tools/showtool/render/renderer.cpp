/*
 * Sets up showtool's GL rendering. openRenderWindow opens the one offscreen context and checks its
 * size against memory and the driver. ShowRenderer builds programs and render targets, then keeps
 * uniforms consistent through a UniformReplay before each frame. The read-back helpers copy the
 * screen or a texture to client memory. throwOnGlError turns the first recorded GL error into a
 * ToolError.
 */
#include "tools/showtool/render/renderer.h"

#include <epoxy/gl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/platform.h"
#include "player/curves.h"
#include "player/frame_renderer.h"
#include "player/gpu_resources.h"
#include "show/render_targets.h"
#include "tools/showtool/core/error.h"
#include "tools/showtool/render/generated_textures.h"
#include "tools/showtool/render/memory_budget.h"

namespace showtool {
namespace {

// Width 0 means no window is open yet. It is set only after every check in openRenderWindow has
// passed.
Size gWindowSize;

}  // namespace

void openRenderWindow(Size size) {
  // A later call that fits inside the open window returns without reopening, so one process can
  // serve several smaller renderers.
  if (gWindowSize.width > 0) {
    if (size.width > gWindowSize.width || size.height > gWindowSize.height) {
      throw ToolError("the render window is already open at a smaller size");
    }
    return;
  }
  // Checked twice: before opening, with the driver's larger pending cost, and again once the
  // driver has mapped its own memory.
  refuseSizesBeyondMemory(size, kDriverBytesBeforeOpening);
  platform::Display display;
  std::string failure;
  if (!platform::openOffscreen(size.width, size.height, display, &failure)) {
    throw ToolError("cannot open an offscreen OpenGL window: " + failure);
  }
  if (display.width < size.width || display.height < size.height) {
    char line[160];
    std::snprintf(line, sizeof line, "the driver gave a %dx%d window for %dx%d", display.width,
                  display.height, size.width, size.height);
    throw ToolError(line);
  }
  // Must come after opening, because the limits are queried from the current context. For example,
  // a GL_MAX_TEXTURE_SIZE of 16384 refuses a width of 16385.
  refuseSizesBeyondTheDriver(size, "size");
  refuseSizesBeyondMemory(size, kDriverBytesAfterOpening);
  gWindowSize = size;
}

void refuseSizesBeyondTheDriver(Size size, const char* sizeName) {
  GLint maxTexture = 0, maxViewport[2] = {};
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
  if (size.width > maxTexture || size.height > maxTexture || size.width > maxViewport[0] ||
      size.height > maxViewport[1]) {
    throw ToolError(std::string(sizeName) + " " + std::to_string(size.width) + "x" +
                    std::to_string(size.height) + " exceeds what the GL driver renders (" +
                    std::to_string(maxTexture) + " per side)");
  }
}

namespace {

void uploadGeneratedTextures(const player::GpuState& gpu, const GeneratedTextures& generated, Size screen) {
  // Unbinding the unpack buffer makes the data pointer below client memory instead of an offset.
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  for (int t = 0; t < kGeneratedTextureCount; ++t) {
    const Size size = generatedTextureSize(kGeneratedTextures[t], screen);
    // The textures already exist, because createRenderTargets runs first, so only their contents
    // are replaced.
    glBindTexture(GL_TEXTURE_2D, gpu.textures[show::firstTexture(kGeneratedTextures[t].target)]);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size.width, size.height, GL_RGBA, GL_FLOAT,
                    generated.rgba[t].data());
  }
  throwOnGlError("uploading the generated textures");
}

}  // namespace

ShowRenderer::ShowRenderer(const RendererSettings& settings) {
  gpu_.screenWidth = settings.screen.width;
  gpu_.screenHeight = settings.screen.height;
  if (settings.buildPrograms) {
    settings.buildPrograms(gpu_);
  } else {
    for (int i = 0; i < show::kProgramCount; ++i) player::buildProgram(gpu_, i);
  }
  // The replay records uniforms as built. It must come before the warm-up frame, which would
  // otherwise be recorded as the built values.
  replay_.emplace(gpu_);
  player::createRenderTargets(gpu_);
  if (settings.generated) {
    // Without the generators nothing of the warm-up frame is needed: every pass writes its
    // target before a later pass of the frame reads it, and every uniform it sets is set again
    // before the first frame (by that frame, or by the replay of the scenes before it). Leaving
    // it out saves a whole frame of a shard's fixed cost.
    uploadGeneratedTextures(gpu_, *settings.generated, settings.screen);
  } else {
    player::renderFrame(gpu_, 0.0f, 0.0f,
                        player::FrameMode::kWarmUp);  // fills the noise and lens-dirt textures
    throwOnGlError("the warm-up frame");
  }
}

void ShowRenderer::programsReplaced(const std::vector<int>& programs) {
  bool generators = false;
  for (int program : programs) {
    replay_->programReplaced(program);
    generators = generators || drawsGeneratedTexture(program);
  }
  // The warm-up frame also sets uniforms. programReplaced has already forced a full restore and
  // replay before the next frame, so those values do not leak into it.
  if (generators) {
    player::renderFrame(gpu_, 0.0f, 0.0f, player::FrameMode::kWarmUp);
    throwOnGlError("drawing the generated textures again");
  }
}

void ShowRenderer::catchUpTo(player::ShowTime time) {
  // prepareFor alone ignores a time outside the show; here it becomes an error.
  if (player::findScene(time.beats) < 0) throw ToolError("time outside the show");
  replay_->prepareFor(time);
}

void ShowRenderer::render(player::ShowTime time) {
  catchUpTo(time);
  player::renderFrame(gpu_, time.seconds, time.beats, player::FrameMode::kShow);
  throwOnGlError("rendering a frame");
}

std::vector<std::uint8_t> readScreenRgb(Size size) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size.width) * size.height * 3);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  // Alignment 1 keeps rows tight. At width 321 a row is 963 bytes, and the default alignment of 4
  // would pad it to 964 and overrun the vector.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.width, size.height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  throwOnGlError("reading the screen back");
  return pixels;
}

// width and height must match the texture's level 0, since glGetTexImage writes the whole level
// into the vector.
std::vector<float> readTextureRgba(GLuint texture, int width, int height) {
  std::vector<float> pixels(static_cast<std::size_t>(width) * height * 4);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, pixels.data());
  throwOnGlError("reading a texture back");
  return pixels;
}

std::string driverDescription() {
  const auto text = [](GLenum name) {
    const GLubyte* value = glGetString(name);
    // glGetString returns null when no context is current, hence "unknown".
    return value ? std::string(reinterpret_cast<const char*>(value)) : std::string("unknown");
  };
  return text(GL_RENDERER) + ", " + text(GL_VERSION);
}

void throwOnGlError(const char* what) {
  const GLenum error = glGetError();
  if (error == GL_NO_ERROR) return;
  // Drains the remaining errors so a later check does not report them. Only the first is named,
  // for example GL_OUT_OF_MEMORY as 0x0505.
  while (glGetError() != GL_NO_ERROR) {
  }
  char line[120];
  std::snprintf(line, sizeof line, "GL error 0x%04x while %s", error, what);
  throw ToolError(line);
}

}  // namespace showtool
