#include "web/size_limits.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>

#include "player/gl_api.h"
#include "show/render_targets.h"
#include "tools/showtool/render/memory_budget.h"

namespace web {
namespace {

// The memory the browser says the device has (navigator.deviceMemory, rounded and capped by
// the browser, 8 GB in Chromium), or 0 where it does not say.
EM_JS(double, deviceMemoryBytes, (), { return (navigator.deviceMemory || 0) * 1024 * 1024 * 1024; });

// The share of the device's memory the page's pictures may take, as showtool allows a render.
constexpr double kMemoryShare = 0.75;

struct Limits {
  GLint texture = 0;
  GLint renderbuffer = 0;
  GLint viewport[2] = {};
};

Limits contextLimits() {
  Limits limits;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limits.texture);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &limits.renderbuffer);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, limits.viewport);
  return limits;
}

bool fits(const Limits& limits, int width, int height) {
  const int side = std::min<int>(limits.texture, limits.renderbuffer);
  return width <= std::min<int>(side, limits.viewport[0]) &&
         height <= std::min<int>(side, limits.viewport[1]);
}

}  // namespace

std::string sizeProblem(int width, int height) {
  const Limits limits = contextLimits();
  // The canvas's drawing buffer and the screen-sized targets take the size itself; the fixed
  // targets have sizes of their own.
  bool within = fits(limits, width, height);
  for (int k = 0; k < show::kRenderTargetCount && within; ++k) {
    const show::TargetSize target = show::renderTargetSize(k, width, height);
    within = fits(limits, target.width, target.height);
  }
  char line[300];
  if (!within) {
    std::snprintf(line, sizeof line,
                  "The size %dx%d is more than this browser's WebGL2 holds (textures %d, drawing buffers "
                  "%d and viewports %dx%d at most).",
                  width, height, limits.texture, limits.renderbuffer, limits.viewport[0], limits.viewport[1]);
    return line;
  }
  const double needed = showtool::renderBytesFor({.width = width, .height = height});
  const double memory = deviceMemoryBytes();
  if (memory > 0 && needed > kMemoryShare * memory) {
    std::snprintf(line, sizeof line,
                  "The size %dx%d needs about %.2f GB for its render targets; this device reports %.2f GB "
                  "of memory.",
                  width, height, needed / 1e9, memory / 1e9);
    return line;
  }
  return "";
}

}  // namespace web
