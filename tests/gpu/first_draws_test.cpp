// The first draw of every pass during loading, with the show's own programs on llvmpipe: every
// program is drawn before the warm-up frame and the clock, each pass into one pixel of its own
// target with its own inputs bound, and the generated textures and the frames of the show
// that follow are the same to the bit as without it.
#include "player/first_draws.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "player/frame_renderer.h"
#include "player/gpu_resources.h"
#include "show/passes.h"
#include "show/program_table.h"
#include "show/render_targets.h"
#include "tests/support/gl_rig.h"

namespace {

// Large enough that the deepest bloom level (a 64th of the screen) has a pixel to draw into.
constexpr int kWidth = 128;
constexpr int kHeight = 72;

// What the GL state was at one glRecti.
struct Draw {
  GLint program = 0;
  GLint framebuffer = 0;
  bool scissored = false;
  GLint scissor[4] = {};
  std::vector<GLint> units;  // textures bound to units 0..7
};
std::vector<Draw>* draws = nullptr;

decltype(epoxy_glRecti) realRecti = nullptr;
void GLAPIENTRY recordRecti(GLint x0, GLint y0, GLint x1, GLint y1) {
  Draw d;
  glGetIntegerv(GL_CURRENT_PROGRAM, &d.program);
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &d.framebuffer);
  d.scissored = glIsEnabled(GL_SCISSOR_TEST);
  glGetIntegerv(GL_SCISSOR_BOX, d.scissor);
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  for (int i = 0; i < 8; ++i) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    d.units.push_back(bound);
  }
  glActiveTexture(static_cast<GLenum>(active));
  draws->push_back(d);
  // The first call goes through libepoxy's resolving stub, which rewrites the pointer.
  epoxy_glRecti = realRecti;
  epoxy_glRecti(x0, y0, x1, y1);
  realRecti = epoxy_glRecti;
  epoxy_glRecti = recordRecti;
}

// Records the state of every rectangle drawn while it lives.
class DrawRecording {
 public:
  explicit DrawRecording(std::vector<Draw>& into) {
    draws = &into;
    realRecti = epoxy_glRecti;
    epoxy_glRecti = recordRecti;
  }
  ~DrawRecording() {
    epoxy_glRecti = realRecti;
    draws = nullptr;
  }
};

// The show's programs and targets at a small size.
player::GpuState builtShow() {
  player::GpuState gpu;
  rig::buildShow(gpu, kWidth, kHeight);
  return gpu;
}

std::vector<unsigned char> screen() {
  std::vector<unsigned char> pixels(kWidth * kHeight * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

TEST(FirstDraws, EveryPassIsDrawnOnceIntoOnePixelOfItsTargetWithItsInputs) {
  std::vector<Draw> recorded;
  player::GpuState gpu = builtShow();
  {
    DrawRecording recording(recorded);
    player::drawEveryPassOnce(gpu);
  }

  // Every pass of both lists, in list order, without repeats.
  std::vector<int> passes;
  std::set<int> seen;
  for (int list : {show::kCityPassList, show::kWaterPassList}) {
    for (int n = 0; n < show::PassLists[list]; ++n) {
      const int pass = show::PassLists[list + 1 + n];
      if (seen.insert(pass).second) passes.push_back(pass);
    }
  }
  ASSERT_EQ(recorded.size(), passes.size());
  std::set<GLint> programsDrawn;
  for (size_t i = 0; i < passes.size(); ++i) {
    const int pass = passes[i];
    const Draw& d = recorded[i];
    SCOPED_TRACE("pass " + std::to_string(pass) + ", " + show::PassName[pass]);
    EXPECT_EQ(d.program, static_cast<GLint>(gpu.programs[show::PassTable[pass].programIndex]));
    EXPECT_EQ(d.framebuffer, static_cast<GLint>(gpu.framebuffers[show::PassTable[pass].targetSlot]));
    EXPECT_TRUE(d.scissored);
    EXPECT_EQ(std::vector<GLint>(d.scissor, d.scissor + 4), (std::vector<GLint>{0, 0, 1, 1}));
    const show::PassInputSet& inputs = show::PassInputs[pass];
    for (int u = 0; u < inputs.inputCount; ++u) {
      EXPECT_EQ(d.units[u], static_cast<GLint>(gpu.textures[inputs.inputs[u].textureIndex])) << "unit " << u;
    }
    programsDrawn.insert(d.program);
  }
  EXPECT_EQ(programsDrawn.size(), static_cast<size_t>(show::kProgramCount))
      << "a program is first drawn in the show";

  // The warm-up frame and the loading bar that follow draw unscissored, the bar over the
  // viewport it finds.
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, kWidth, kHeight}));
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_EQ(rig::lastGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The pixel written into each target is written again before anything reads it, and the
// uniforms the show relies on keep their values: the generated textures, and frames across the
// show (the water scenes after scene 10's egg included), equal those of a run without the
// first draws.
TEST(FirstDraws, TheGeneratedTexturesAndTheShowsFramesStayTheSame) {
  player::GpuState plain = builtShow();
  ASSERT_TRUE(player::renderFrame(plain, 0.0f, 0.0f, player::FrameMode::kWarmUp));
  player::GpuState drawn = builtShow();
  player::drawEveryPassOnce(drawn);
  ASSERT_TRUE(player::renderFrame(drawn, 0.0f, 0.0f, player::FrameMode::kWarmUp));
  for (int generated : {0, 1}) {  // both 1024 x 1024 at most
    std::vector<float> expected(1024 * 1024 * 4), actual(1024 * 1024 * 4);
    glBindTexture(GL_TEXTURE_2D, plain.textures[generated]);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, expected.data());
    glBindTexture(GL_TEXTURE_2D, drawn.textures[generated]);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, actual.data());
    EXPECT_EQ(std::memcmp(expected.data(), actual.data(), expected.size() * sizeof(float)), 0)
        << "texture " << generated;
  }
  for (float beats : {0.0f, 7.0f, 49.0f, 121.8f, 133.0f, 147.0f, 221.0f}) {
    ASSERT_TRUE(player::renderFrame(plain, beats / 1.4f, beats, player::FrameMode::kShow));
    const std::vector<unsigned char> expected = screen();
    ASSERT_TRUE(player::renderFrame(drawn, beats / 1.4f, beats, player::FrameMode::kShow));
    EXPECT_EQ(screen(), expected) << "beat " << beats;
  }
}

}  // namespace
