#include "player/first_draws.h"

#include "player/frame_renderer.h"
#include "player/gl_dialect.h"
#include "show/passes.h"

namespace player {

void drawEveryPassOnce(GpuState& gpu) {
  bool drawn[show::kPassCount] = {};
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 1, 1);
  for (const int list : show::kPassListStarts) {
    for (const int pass : show::passesOfList(list)) {
      if (drawn[pass]) continue;
      drawn[pass] = true;
      beginDebugGroup(show::PassName[pass]);
      useProgramAndInputs(gpu, pass);
      drawPass(gpu, pass);
      endDebugGroup();
    }
  }
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, gpu.screenWidth, gpu.screenHeight);
  // The driver may generate code when the draws run, not when they are queued: done here,
  // that work falls within the caller's watch, not in the next loading frame.
  glFinish();
}

}  // namespace player
