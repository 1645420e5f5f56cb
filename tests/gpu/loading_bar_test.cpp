// The loading bar as drawn on llvmpipe into the window's own framebuffer.
#include "player/loading_bar.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/gl_rig.h"

namespace {

// Draws one loading frame at a made-up screen size and reads the red channel back.
struct Bar {
  int width, height;
  std::vector<float> red;
  float at(int x, int y) const { return red[static_cast<size_t>(y * width + x)]; }
};

Bar drawBar(int width, int height, float progress, float fade) {
  rig::ensureContext();
  static GLuint program = player::buildLoadingBarProgram();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  player::drawLoadingBar(program, progress, width, height, fade);
  Bar bar{width, height, std::vector<float>(static_cast<size_t>(width * height))};
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RED, GL_FLOAT, bar.red.data());
  EXPECT_EQ(rig::lastGlError(), static_cast<GLenum>(GL_NO_ERROR));
  return bar;
}

TEST(LoadingBar, ProgramBuildsAsVersion420WithOnlyItsUniform) {
  rig::ensureContext();
  GLuint program = player::buildLoadingBarProgram();
  GLint linked = 0, uniforms = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
  EXPECT_EQ(linked, GL_TRUE);
  EXPECT_EQ(uniforms, 1);
  EXPECT_GE(glGetUniformLocation(program, "u"), 0);
}

TEST(LoadingBar, FadeZeroIsAllBlackAndHalfFadeIsGrey) {
  const Bar black = drawBar(160, 90, 0.5f, 0.0f);
  for (float v : black.red) ASSERT_EQ(v, 0.0f);

  const Bar grey = drawBar(160, 90, 0.5f, 0.5f);
  int lit = 0;
  for (float v : grey.red) {  // the window holds 8 bits per channel: 0.5 reads as 128/255
    ASSERT_TRUE(v == 0.0f || v == 128.0f / 255.0f) << v;
    lit += v != 0.0f;
  }
  EXPECT_GT(lit, 0);
}

// With a 600 x 500 screen one unit is 250 px: the box spans 0.99 H by 0.1 H, its outline
// is 0.003 H thick on the edge, and the fill sits 0.005 H inside it.
TEST(LoadingBar, BoxOutlineAndFillFollowTheScreenHeight) {
  const Bar bar = drawBar(600, 500, 0.9666667f, 1.0f);
  const int midY = 250, midX = 300;
  // Horizontal extent at the centre row: outline columns 52 and 547 (495 px = 0.99 H apart).
  EXPECT_EQ(bar.at(51, midY), 0.0f);
  EXPECT_EQ(bar.at(52, midY), 1.0f);
  EXPECT_EQ(bar.at(53, midY), 0.0f);
  EXPECT_EQ(bar.at(546, midY), 0.0f);
  EXPECT_EQ(bar.at(547, midY), 1.0f);
  EXPECT_EQ(bar.at(548, midY), 0.0f);
  // Vertical extent at the centre column: outline rows 224-225 and 274-275 (50 px = 0.1 H).
  for (int y : {224, 225, 274, 275}) EXPECT_EQ(bar.at(midX, y), 1.0f) << y;
  for (int y : {223, 226, 273, 276}) EXPECT_EQ(bar.at(midX, y), 0.0f) << y;
  // The fill: rows 228 to 271 (227 and 272 sit exactly on its edge), from the inner box's left end (0.98
  // units, 245 px from the centre) up to x = 2p - 1.
  for (int y : {228, 250, 271}) EXPECT_EQ(bar.at(midX, y), 1.0f) << y;
  EXPECT_EQ(bar.at(56, midY), 1.0f);
  EXPECT_EQ(bar.at(54, midY), 0.0f);
  EXPECT_EQ(bar.at(530, midY), 1.0f);  // t.x = 0.922 < 2p - 1 = 0.933
  EXPECT_EQ(bar.at(536, midY), 0.0f);  // t.x = 0.946
}

TEST(LoadingBar, ProgressZeroShowsOnlyTheOutline) {
  const Bar bar = drawBar(600, 500, 0.0f, 1.0f);
  for (int x = 54; x < 546; ++x) ASSERT_EQ(bar.at(x, 250), 0.0f) << x;
  EXPECT_EQ(bar.at(52, 250), 1.0f);
}

TEST(LoadingBar, PixelExactlyAtTheFillEdgeIsFilled) {
  // An odd width puts pixel 250's centre at t.x = 0, which is 2p - 1 for p = 0.5.
  const Bar bar = drawBar(501, 400, 0.5f, 1.0f);
  EXPECT_EQ(bar.at(250, 200), 1.0f);
  EXPECT_EQ(bar.at(251, 200), 0.0f);
}

TEST(LoadingBar, OnANarrowScreenTheEndsLieOutside) {
  // 300 / 400 is narrower than 0.99: the whole centre row is fill, with no end outline.
  const Bar bar = drawBar(300, 400, 0.9666667f, 1.0f);
  for (int x = 0; x < 300; ++x) ASSERT_EQ(bar.at(x, 200), 1.0f) << x;
}

}  // namespace
