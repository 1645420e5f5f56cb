// showtool preview's frames: the uniform state after jumps back and forth and after programs
// are rebuilt from a shader folder must leave every frame equal to the still of its time.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "player/frame_renderer.h"
#include "tests/support/test_files.h"
#include "tools/showtool/core/error.h"
#include "tools/showtool/core/show_time.h"
#include "tools/showtool/preview/live_shaders.h"
#include "tools/showtool/preview/navigation.h"
#include "tools/showtool/render/renderer.h"

namespace {

namespace fs = std::filesystem;
using player::ShowTime;
using namespace testsupport;  // files and folders

// A 16 x 9 screen drawn to framebuffer 0 of the offscreen window.
constexpr showtool::Size kSize{16, 9};
using Pixels = std::vector<std::uint8_t>;

Pixels still(ShowTime time) {
  showtool::ShowRenderer renderer({.screen = kSize});
  renderer.render(time);
  return showtool::readScreenRgb(kSize);
}

class PreviewGpu : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("LP_NUM_THREADS", "0", 1);  // a 16 x 9 frame is all per-pass overhead
    showtool::openRenderWindow(kSize);
  }

  // The preview's start-up on the screen, with programs from `shaders` when given.
  void start(showtool::LiveShaders* shaders = nullptr) {
    showtool::RendererSettings settings{.screen = kSize};
    if (shaders) settings.buildPrograms = [shaders](player::GpuState& gpu) { shaders->buildAll(gpu); };
    renderer_.emplace(settings);
  }

  Pixels frame(ShowTime time) {
    renderer_->render(time);
    return showtool::readScreenRgb(kSize);
  }

  player::GpuState& gpu() { return renderer_->gpu(); }

  std::optional<showtool::ShowRenderer> renderer_;
};

TEST_F(PreviewGpu, FramesAfterJumpsBackAndForthEqualStills) {
  // Scene 13 carries scene 10's last uEgg; the first water scene, 6, has the programs' own.
  const ShowTime late = showtool::timeAtBeat(150.0);
  const ShowTime early = showtool::sceneStart(6);
  const ShowTime middle = showtool::timeAtBeat(122.0);
  const Pixels lateStill = still(late), earlyStill = still(early), middleStill = still(middle);
  start();
  EXPECT_EQ(frame(middle), middleStill);
  EXPECT_EQ(frame(late), lateStill);
  EXPECT_EQ(frame(early), earlyStill);
  EXPECT_EQ(frame(late), lateStill);
  EXPECT_EQ(frame(middle), middleStill);
  // The comparison sees left-over state: drawn straight after scene 13, scene 6 keeps its uEgg.
  frame(late);
  player::renderFrame(gpu(), early.seconds, early.beats, player::FrameMode::kShow);
  EXPECT_NE(showtool::readScreenRgb(kSize), earlyStill);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PreviewGpu, ProgramsRebuiltFromAFolderReplaceOnlyWhenTheyBuild) {
  TempFolder folder;
  fs::copy(sourceShaders(), folder.path, fs::copy_options::recursive);
  showtool::LiveShaders shaders(folder.path.string());
  const ShowTime late = showtool::timeAtBeat(150.0);
  const Pixels lateStill = still(late);
  start(&shaders);
  EXPECT_EQ(frame(late), lateStill);

  // A rebuilt program starts from its declared values; the replay brings back scene 10's uEgg.
  const fs::path water = folder.path / "scenes/water.glsl";
  const std::string waterText = readFile(water);
  std::vector<int> replaced = shaders.reload(gpu(), {"scenes/water.glsl"});
  EXPECT_EQ(replaced, (std::vector<int>{21, 22}));
  renderer_->programsReplaced(replaced);
  EXPECT_EQ(frame(late), lateStill);

  // Only the programs made with a changed fragment are rebuilt.
  writeFile(folder.path / "post/blur_main.glsl", readFile(folder.path / "post/blur_main.glsl") + "// note\n");
  EXPECT_EQ(shaders.reload(gpu(), {"post/blur_main.glsl", "lib/unknown.glsl"}),
            (std::vector<int>{4, 5, 6, 7, 13, 14, 15, 16}));

  // A syntax error on the water fragment's line 3: reported there, and the programs stay.
  std::istringstream lines(waterText);
  std::string broken, line;
  for (int n = 1; std::getline(lines, line); ++n) broken += line + (n == 3 ? " @@@\n" : "\n");
  writeFile(water, broken);
  const GLuint before = gpu().programs[21];
  testing::internal::CaptureStderr();
  replaced = shaders.reload(gpu(), {"scenes/water.glsl"});
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(replaced.empty());
  EXPECT_EQ(gpu().programs[21], before);
  EXPECT_NE(report.find(water.string() + ":3:"), std::string::npos) << report;
  EXPECT_NE(
      report.find("these programs do not build: gbuffer_main (water_constants, water_fog_remap, water); "
                  "reflection_main (water_constants, water_fog_remap, water); the last good ones stay"),
      std::string::npos)
      << report;
  EXPECT_EQ(frame(late), lateStill);

  // Fixed: built and used again.
  writeFile(water, waterText);
  testing::internal::CaptureStderr();
  replaced = shaders.reload(gpu(), {"scenes/water.glsl"});
  EXPECT_EQ(replaced, (std::vector<int>{21, 22}));
  renderer_->programsReplaced(replaced);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "showtool: these programs build again: gbuffer_main (water_constants, water_fog_remap, water); "
            "reflection_main (water_constants, water_fog_remap, water)\n");

  // A file that is no source (here a FIFO, which would block a plain read) is one line at its
  // path, and the programs stay as they were.
  fs::remove(water);
  ASSERT_EQ(mkfifo(water.c_str(), 0600), 0);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(shaders.reload(gpu(), {"scenes/water.glsl"}).empty());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "showtool: " + water.string() + ": a FIFO, not a file; the last good program stays\n");
  fs::remove(water);
  writeFile(water, "");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(shaders.reload(gpu(), {"scenes/water.glsl"}).empty());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            water.string() + ":1:1: error: the file is empty; the last good program stays\n");
  EXPECT_EQ(frame(late), lateStill);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(PreviewShaderFolder, AFolderWithoutTheShowsFilesIsRefused) {
  TempFolder folder;
  EXPECT_THROW(showtool::LiveShaders{folder.path.string()}, showtool::ToolError);
}

}  // namespace
