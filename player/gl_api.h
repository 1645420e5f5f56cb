// The GL declarations the player's shared code is written against: libepoxy on the desktop,
// the GLES 3.0 headers in the browser build. Include this, never either header directly, in
// code that both builds compile.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
