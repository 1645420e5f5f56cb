#include "player/first_draws.h"

#include "player/frame_renderer.h"
#include "show/passes.h"

namespace player {

FrameResult drawEveryPassOnce(GpuState& gpu, const std::function<bool()>& stopRequested) {
  bool drawn[show::kPassCount] = {};
  FrameResult result = FrameResult::kDrawn;
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 1, 1);
  for (int list : {show::kCityPassList, show::kWaterPassList}) {
    for (int n = 0; n < show::PassLists[list] && result == FrameResult::kDrawn; ++n) {
      const int pass = show::PassLists[list + 1 + n];
      if (drawn[pass]) continue;
      drawn[pass] = true;
      useProgramAndInputs(gpu, pass);
      drawPass(gpu, pass);
      // The driver may generate code when the draw runs, not when it is queued.
      glFinish();
      if (stopRequested()) result = FrameResult::kStopped;
    }
  }
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, gpu.screenWidth, gpu.screenHeight);
  return result;
}

}  // namespace player
