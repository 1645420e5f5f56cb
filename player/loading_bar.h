// The loading bar: a thin outlined box centred on a black screen, filled from the left by
// the loading progress and faded in from black. Its program is the only one that does not
// come from the string table.
//
//   GLuint program = player::buildLoadingBarProgram();
//   player::drawLoadingBar(program, progress, width, height, fade);  // then present
#pragma once

#include "player/gl_api.h"

namespace player {

GLuint buildLoadingBarProgram();

// Draws one loading frame into framebuffer 0 over the current viewport; it neither sets the
// viewport nor clears, since the program writes every pixel.
void drawLoadingBar(GLuint program, float progress, int screenWidth, int screenHeight, float fade);

}  // namespace player
