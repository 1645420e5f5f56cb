/*
 * Builds the loading bar's program from one embedded GLSL source and draws it as a full-screen
 * pass into the default framebuffer, with progress, screen size and fade packed into one vec4
 * uniform.
 */
#include "player/loading_bar.h"

#include "player/gl_dialect.h"
#include "player/program_builder.h"
#include "player/program_diagnostics.h"

extern const char glsl_player_loading_bar[];

namespace player {

GLuint buildLoadingBarProgram() {
  const char* const source[] = {glsl_player_loading_bar};
  const GLuint program = buildFragmentProgram(source);
  reportProgramFailure(program, "the loading bar");
  return program;
}

void drawLoadingBar(GLuint program, float progress, int screenWidth, int screenHeight, float fade) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glUseProgram(program);
  // The location is looked up by name on every draw, so nothing is kept between calls.
  glUniform4f(glGetUniformLocation(program, "u"), progress, static_cast<float>(screenWidth),
              static_cast<float>(screenHeight), fade);
  drawFullScreen();
}

}  // namespace player
