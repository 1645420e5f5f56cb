// The platform seam in a browser: the page's canvas and WebGL2 context through html5.h, the
// clock from performance.now(), Escape and the end of fullscreen as the request to stop, the
// music handed to the page's script, and presentation as a wait for the next animation frame.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/web_canvas.h"

namespace platform {
namespace {

constexpr const char* kCanvas = "#canvas";
constexpr const char* kRequiredExtensions[] = {"EXT_color_buffer_float", "OES_texture_float_linear"};

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
bool stopRequested = false;
bool wasFullscreen = false;

EM_JS(int, pretendsMissing, (const char* name),
      { return Module.pretendMissingExtension == UTF8ToString(name) ? 1 : 0; });

// The frame is shown when control goes back to the browser; the show's code goes on in the
// next animation frame, so the loading sequence and the frame loop run as they do on the
// desktop while the page stays responsive.
// clang-format off
EM_ASYNC_JS(void, waitForAnimationFrame, (), {
  await new Promise(function(resolve) {
    requestAnimationFrame(function(time) { if (Module.onFrame) Module.onFrame(time); resolve(); });
  });
});
// clang-format on

EM_JS(void, pageStartMusic, (), {
  if (Module.onStartMusic) Module.onStartMusic();
});

EM_JS(void, pageStopMusic, (), {
  if (Module.onStopMusic) Module.onStopMusic();
});

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
  if (std::strcmp(event->key, "Escape") == 0) stopRequested = true;
  return EM_FALSE;  // the page's own keys (F for fullscreen) still see it
}

// A browser leaves fullscreen on Escape itself and does not pass the key on: leaving
// fullscreen while the show runs is the same request.
EM_BOOL onFullscreenChange(int, const EmscriptenFullscreenChangeEvent* event, void*) {
  if (wasFullscreen && !event->isFullscreen) stopRequested = true;
  wasFullscreen = event->isFullscreen;
  return EM_FALSE;
}

bool createContext(const CanvasRequest& request, std::string* failure) {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = EM_FALSE;  // the desktop's window is RGB with no alpha
  attributes.depth = EM_FALSE;  // no pass tests depth
  attributes.stencil = EM_FALSE;
  attributes.antialias = EM_FALSE;
  attributes.preserveDrawingBuffer = request.keepPicture ? EM_TRUE : EM_FALSE;
  attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  attributes.enableExtensionsByDefault = EM_FALSE;
  context = emscripten_webgl_create_context(kCanvas, &attributes);
  if (context <= 0) {
    *failure = "This browser gives the page no WebGL2, which the show needs.";
    return false;
  }
  emscripten_webgl_make_context_current(context);
  std::string missing;
  for (const char* name : kRequiredExtensions) {
    if (pretendsMissing(name) || !emscripten_webgl_enable_extension(context, name)) {
      missing += missing.empty() ? name : std::string(" and ") + name;
    }
  }
  if (!missing.empty()) {
    *failure =
        "This browser's WebGL2 lacks " + missing + ", which the show needs for its floating-point pictures.";
    return false;
  }
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKeyDown);
  emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE,
                                           onFullscreenChange);
  return true;
}

}  // namespace

bool openCanvas(const CanvasRequest& request, Display& display, std::string* failure) {
  if (context <= 0 && !createContext(request, failure)) return false;
  int width = request.width;
  int height = request.height;
  if (width <= 0 || height <= 0) {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
    const double ratio = emscripten_get_device_pixel_ratio();
    width = static_cast<int>(std::lround(cssWidth * ratio));
    height = static_cast<int>(std::lround(cssHeight * ratio));
  }
  if (width <= 0 || height <= 0) {
    *failure = "The page's canvas has no size.";
    return false;
  }
  if (request.refuseSize) {
    *failure = request.refuseSize(width, height);
    if (!failure->empty()) return false;
  }
  emscripten_set_canvas_element_size(kCanvas, width, height);
  // A browser short of memory gives a smaller drawing buffer than asked for, and says nothing.
  int bufferWidth = 0, bufferHeight = 0;
  emscripten_webgl_get_drawing_buffer_size(context, &bufferWidth, &bufferHeight);
  if (bufferWidth != width || bufferHeight != height) {
    *failure = "This browser gave the page a " + std::to_string(bufferWidth) + "x" +
               std::to_string(bufferHeight) + " picture where the show needs " + std::to_string(width) + "x" +
               std::to_string(height) + ".";
    return false;
  }
  display.width = width;
  display.height = height;
  return true;
}

bool openDisplay(const DisplayRequest&, Display& display) {
  std::string failure;
  if (openCanvas({}, display, &failure)) return true;
  std::fprintf(stderr, "%s\n", failure.c_str());
  return false;
}

void clearStopRequest() {
  stopRequested = false;
  EmscriptenFullscreenChangeEvent state;
  wasFullscreen = emscripten_get_fullscreen_status(&state) == EMSCRIPTEN_RESULT_SUCCESS && state.isFullscreen;
}

// The same clock as the page's performance.now(), in whole milliseconds.
std::uint32_t ticks() { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(emscripten_get_now())); }

// The browser delivers the page's events between animation frames.
void drainMessages() {}

void present() { waitForAnimationFrame(); }

bool escapePressed() {
  const bool pressed = stopRequested;
  stopRequested = false;
  return pressed;
}

int stopSignal() { return 0; }

// The page fetched and decoded the music beforehand; it starts it now and holds it to this
// clock (see the page's script).
void startMusic(const char*) { pageStartMusic(); }

void stopMusic() { pageStopMusic(); }

// A page cannot block: nothing watches while the driver works, and the browser stays
// responsive in its own process.
LongDriverWork::LongDriverWork() {}
LongDriverWork::~LongDriverWork() {}

}  // namespace platform
