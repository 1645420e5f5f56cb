// showtool's stills against the player itself: a still at time t, made with the uniform
// replay, must equal the frame a player shows at t after playing every 60 fps grid frame from
// the start. Rendered at 16 x 9 so that playing through 13 scenes stays cheap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

#include "player/curves.h"
#include "player/frame_renderer.h"
#include "player/gpu_resources.h"
#include "player/show_time.h"
#include "tools/showtool/render/renderer.h"

namespace {

constexpr showtool::Size kSize{16, 9};
using Pixels = std::vector<std::uint8_t>;

void startLikeThePlayer(player::GpuState& gpu) {
  gpu.screenWidth = kSize.width;
  gpu.screenHeight = kSize.height;
  for (int i = 0; i < show::kProgramCount; ++i) player::buildProgram(gpu, i);
  player::createRenderTargets(gpu);
  player::renderFrame(gpu, 0.0f, 0.0f, player::FrameMode::kWarmUp);
}

Pixels stillAt(player::ShowTime time) {
  showtool::ShowRenderer renderer({.screen = kSize});
  renderer.render(time);
  return showtool::readScreenRgb(kSize);
}

int firstGridFrameOfScene(int scene) { return player::lastGridFrameOfScene(scene - 1) + 1; }

TEST(ShowtoolReplay, StillEqualsTheFrameOfAPlayerThatRanFromTheStart) {
  // At 16 x 9 a frame is all per-pass overhead; llvmpipe's worker threads only add hand-offs.
  setenv("LP_NUM_THREADS", "0", 1);
  showtool::openRenderWindow(kSize);
  // Frames that depend on state left by earlier scenes: the first water scene, the city after
  // water, and scene 13, which keeps scene 10's last uEgg, at its start and a little later.
  const int scene13 = firstGridFrameOfScene(13);
  const std::vector<int> checkpoints = {firstGridFrameOfScene(6), firstGridFrameOfScene(11), scene13,
                                        scene13 + 100};
  std::map<int, Pixels> played;
  {
    player::GpuState gpu;
    startLikeThePlayer(gpu);
    for (int n = 0; n <= checkpoints.back(); ++n) {
      const player::ShowTime time = player::gridFrameTime(n);
      ASSERT_TRUE(player::renderFrame(gpu, time.seconds, time.beats, player::FrameMode::kShow));
      if (std::find(checkpoints.begin(), checkpoints.end(), n) != checkpoints.end()) {
        played[n] = showtool::readScreenRgb(kSize);
      }
    }
  }
  for (int n : checkpoints) {
    const player::ShowTime time = player::gridFrameTime(n);
    EXPECT_EQ(stillAt(time), played[n])
        << "grid frame " << n << ", beat " << time.beats << ", scene " << player::findScene(time.beats);
  }

  // The comparison can see the carried state: without the replay, scene 13 starts with the
  // programs' initial uEgg instead of scene 10's last one and looks different.
  player::GpuState fresh;
  startLikeThePlayer(fresh);
  const player::ShowTime time = player::gridFrameTime(scene13);
  player::renderFrame(fresh, time.seconds, time.beats, player::FrameMode::kShow);
  EXPECT_NE(showtool::readScreenRgb(kSize), played[scene13]);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
