// Whether the show can be drawn at a size in the current WebGL2 context: the picture and every
// render target within the context's limits (MAX_TEXTURE_SIZE, MAX_RENDERBUFFER_SIZE,
// MAX_VIEWPORT_DIMS), and their memory within what the device reports. Asked before the canvas
// takes the size, so that a size the browser cannot hold is refused in one line rather than
// drawn black (textures it will not allocate) or ending the module.
//
//   if (std::string why = web::sizeProblem(width, height); !why.empty()) showOnPage(why);
#pragma once

#include <string>

namespace web {

// "" when the size fits; otherwise the line that says why not.
std::string sizeProblem(int width, int height);

}  // namespace web
