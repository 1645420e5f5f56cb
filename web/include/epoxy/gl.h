// In the browser build the player's GL comes from WebGL2 through Emscripten's GLES3 headers, in
// place of libepoxy, and the few desktop calls it makes come from the web dialect.
#pragma once

#include <GLES3/gl3.h>

#include "web/gl_compat.h"
