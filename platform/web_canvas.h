// The browser's side of the platform seam: the page's canvas and its WebGL2 context. The
// operations of platform.h that the player uses (ticks, present, Escape, music) are implemented
// for the browser in web_platform.cpp; this header adds what only a page needs.
//
//   platform::Display display;
//   std::string why;
//   if (!platform::openCanvas({}, display, &why)) showOnPage(why);   // over the window
//   platform::openCanvas({.width = 160, .height = 90}, display, &why);  // a still of that size
#pragma once

#include <functional>
#include <string>

#include "platform/platform.h"

namespace platform {

struct CanvasRequest {
  int width = 0;  // 0: the window's CSS size times the device's pixel ratio
  int height = 0;
  bool keepPicture = false;  // the drawing buffer survives presentation (stills read it back)
  // Asked with the context current, before the canvas takes the size: "" or why the caller
  // cannot draw at that size.
  std::function<std::string(int width, int height)> refuseSize;
};

// Sizes the page's canvas and makes its WebGL2 context current, created with no extension
// enabled by default and then exactly the two the show needs: float colour targets
// (EXT_color_buffer_float) and their linear filtering (OES_texture_float_linear). Without either,
// every float target would be incomplete and the show would draw black with no error, so a
// missing one fails here, naming it. The page may ask to treat one as missing
// (Module.pretendMissingExtension), which is how its message is tested.
bool openCanvas(const CanvasRequest& request, Display& display, std::string* failure);

// Forgets an Escape press or a fullscreen exit seen before the show started.
void clearStopRequest();

// Stops the music started by startMusic, if any.
void stopMusic();

}  // namespace platform
