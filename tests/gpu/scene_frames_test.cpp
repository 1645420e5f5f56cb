// Whole frames of the show at 160 x 90, as the player makes them: every program built, the
// warm-up frame, then one beat in the middle of every scene in show order (so that uniforms
// one scene leaves behind, uEgg among them, reach the later ones). Every pixel of the finished
// scene image and of the graded image must be a finite number.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "player/frame_renderer.h"
#include "player/gpu_resources.h"
#include "show/program_table.h"
#include "show/timeline.h"
#include "tests/support/gl_rig.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 90;

struct Census {
  int nonFinite = 0;
  int nonZero = 0;
};

// What texture `index` (a screen-sized RGBA32F texture) holds.
Census census(const player::GpuState& gpu, int index) {
  std::vector<float> rgba(static_cast<size_t>(kWidth * kHeight * 4));
  glBindTexture(GL_TEXTURE_2D, gpu.textures[index]);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, rgba.data());
  Census result;
  for (float v : rgba) {
    result.nonFinite += !std::isfinite(v);
    result.nonZero += v != 0.0f;
  }
  return result;
}

TEST(SceneFrames, OneBeatOfEverySceneIsFinite) {
  player::GpuState gpu;
  rig::buildShow(gpu, kWidth, kHeight);
  ASSERT_TRUE(player::renderFrame(gpu, 0.0f, 0.0f, player::FrameMode::kWarmUp));
  for (int scene = 0; scene < show::kSceneCount; ++scene) {
    const show::SceneDesc& desc = show::SceneTable[scene];
    const float beats = 0.5f * (desc.startBeat + desc.endBeat);
    SCOPED_TRACE("scene " + std::to_string(scene) + " at beat " + std::to_string(beats));
    ASSERT_TRUE(player::renderFrame(gpu, beats / 1.4f, beats, player::FrameMode::kShow));
    const Census image = census(gpu, 2), graded = census(gpu, 6);
    EXPECT_EQ(image.nonFinite, 0) << "the scene image after chromatic aberration";
    EXPECT_EQ(graded.nonFinite, 0) << "the graded image";
    EXPECT_GT(image.nonZero, 0) << "the frame was drawn";
  }
  EXPECT_EQ(rig::lastGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
