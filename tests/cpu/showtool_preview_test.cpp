// showtool preview's pieces below its window that draw nothing: where the keys and the clock
// take the show, the play clock against the music, the frame meter, the title, the picture's
// place in the window, the shader files behind the embedded strings, the compile log at each
// file's own line and the file watch. Frames after jumps and rebuilds are in
// tests/gpu/showtool_preview_frames_test.cpp; the window, keys and music are tested end to end
// (tests/e2e/showtool_preview_test.sh).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "player/curves.h"
#include "player/show_time.h"
#include "show/string_table.h"
#include "show/timeline.h"
#include "tests/support/test_files.h"
#include "tools/showtool/core/error.h"
#include "tools/showtool/core/show_time.h"
#include "tools/showtool/preview/file_watch.h"
#include "tools/showtool/preview/frame_meter.h"
#include "tools/showtool/preview/navigation.h"
#include "tools/showtool/preview/picture_fit.h"
#include "tools/showtool/preview/play_clock.h"
#include "tools/showtool/preview/shader_files.h"
#include "tools/showtool/preview/shader_log.h"

namespace {

namespace fs = std::filesystem;
using player::ShowTime;
using namespace testsupport;  // files and folders

// Compares both fields with exact float equality, so a navigation result passes only if it is the
// very time the player functions give, not a nearby one.
bool sameTime(ShowTime a, ShowTime b) { return a.seconds == b.seconds && a.beats == b.beats; }

// Walks the grid upward from frame 0 and returns the frame whose seconds equal `t` exactly, or -1
// once the grid has passed `t`, meaning `t` lies between two grid frames; this relies on grid
// times rising with the frame number.
int gridFrameOf(ShowTime t) {
  for (int n = 0;; ++n) {
    if (player::gridFrameTime(n).seconds == t.seconds) return n;
    if (player::gridFrameTime(n).seconds > t.seconds) return -1;
  }
}

// One beat each way from beat 122. A step that would cross an end gives that end: beat 0.5 minus
// one gives the show's start, and beat 221.5 plus one gives its end.
TEST(PreviewNavigation, BeatsStepFromWhereTheShowIsAndStayInsideIt) {
  const ShowTime at122 = showtool::timeAtBeat(122.0);
  EXPECT_TRUE(sameTime(showtool::stepBeats(at122, 1), showtool::timeAtBeat(123.0)));
  EXPECT_TRUE(sameTime(showtool::stepBeats(at122, -1), showtool::timeAtBeat(121.0)));
  EXPECT_TRUE(sameTime(showtool::stepBeats(showtool::timeAtBeat(0.5), -1), showtool::showStart()));
  EXPECT_TRUE(sameTime(showtool::stepBeats(showtool::timeAtBeat(221.5), 1), showtool::showEnd()));
  // The end is the last frame a 60 fps player shows.
  EXPECT_TRUE(sameTime(showtool::showEnd(), player::gridFrameTime(player::lastGridFrameOfScene(16))));
}

TEST(PreviewNavigation, FramesStepOnThePlayersGrid) {
  const ShowTime on = player::gridFrameTime(5000);
  EXPECT_TRUE(sameTime(showtool::stepGridFrames(on, 1), player::gridFrameTime(5001)));
  EXPECT_TRUE(sameTime(showtool::stepGridFrames(on, -1), player::gridFrameTime(4999)));
  // Between two grid frames, one step goes to the neighbour on that side.
  const ShowTime between = showtool::timeAtBeat(122.0);
  const int next = gridFrameOf(showtool::stepGridFrames(between, 1));
  ASSERT_GE(next, 1);
  EXPECT_GT(player::gridFrameTime(next).seconds, between.seconds);
  EXPECT_LT(player::gridFrameTime(next - 1).seconds, between.seconds);
  EXPECT_TRUE(sameTime(showtool::stepGridFrames(between, -1), player::gridFrameTime(next - 1)));
  // Ends.
  EXPECT_TRUE(sameTime(showtool::stepGridFrames(showtool::showStart(), -1), showtool::showStart()));
  EXPECT_TRUE(sameTime(showtool::stepGridFrames(showtool::showEnd(), 1), showtool::showEnd()));
}

TEST(PreviewNavigation, SceneStartsAreTheFirstTimesInEachScene) {
  // For each scene, its start must fall in that scene and keep beats equal to seconds times
  // `kBeatsPerSecond`. The largest float just below that start must belong to the scene before, so
  // no earlier time would also be in the scene.
  for (int scene = 0; scene < show::kSceneCount; ++scene) {
    const ShowTime start = showtool::sceneStart(scene);
    EXPECT_EQ(player::findScene(start.beats), scene);
    EXPECT_EQ(start.beats, start.seconds * player::kBeatsPerSecond);
    if (scene > 0) {
      const float before = std::nextafter(start.seconds, 0.0f);
      EXPECT_EQ(player::findScene(before * player::kBeatsPerSecond), scene - 1) << scene;
    }
  }
  // Indexes outside the range are clamped: -1 gives the show's start, and 17 gives scene 16's
  // start.
  EXPECT_TRUE(sameTime(showtool::sceneStart(-1), showtool::showStart()));
  EXPECT_TRUE(sameTime(showtool::sceneStart(17), showtool::sceneStart(16)));
}

// Each case gives the time shown, the time the clock reached next and the loop flag. Leaving scene
// 10 while looping jumps back to scene 10's start. At the end, playing stops, or with looping on
// it jumps to scene 16's start.
TEST(PreviewNavigation, PlayingGoesOnLoopsTheShownSceneAndStopsAtTheEnd) {
  const ShowTime inTen = showtool::timeAtBeat(117.0);
  const ShowTime laterInTen = showtool::timeAtBeat(118.0);
  const ShowTime inEleven = showtool::sceneStart(11);
  struct Case {
    const char* what;
    ShowTime shown, next;
    bool loop;
    ShowTime expected;
    bool jumped, ended;
  } cases[] = {
      {"on", inTen, laterInTen, false, laterInTen, false, false},
      {"on, looping", inTen, laterInTen, true, laterInTen, false, false},
      {"into the next scene", inTen, inEleven, false, inEleven, false, false},
      {"looping back", inTen, inEleven, true, showtool::sceneStart(10), true, false},
      {"past the end", showtool::showEnd(), showtool::timeAtClock(159.0), false, showtool::showEnd(), false,
       true},
      {"last scene, looping", showtool::showEnd(), showtool::timeAtClock(159.0), true,
       showtool::sceneStart(16), true, false},
  };
  for (const Case& c : cases) {
    const showtool::PlayStep step = showtool::advancePlay(c.shown, c.next, c.loop);
    EXPECT_TRUE(sameTime(step.time, c.expected)) << c.what << ": " << step.time.beats;
    EXPECT_EQ(step.jumped, c.jumped) << c.what;
    EXPECT_EQ(step.ended, c.ended) << c.what;
  }
}

// 85.7149 s must match the player's time at 85714 ms, so the fraction of a millisecond is dropped
// rather than rounded up to 85715. A negative clock gives the show's start.
TEST(PreviewNavigation, TheClockGivesThePlayersMillisecondTimes) {
  EXPECT_TRUE(sameTime(showtool::timeAtClock(85.7149), player::showTimeAt(85714)));
  EXPECT_TRUE(sameTime(showtool::timeAtClock(-0.2), showtool::showStart()));
}

TEST(PreviewNavigation, KeysJumpPauseAndLoopAsTheHelpSays) {
  using platform::preview::Key;
  const ShowTime at122 = showtool::timeAtBeat(122.0);  // scene 10
  // A time with negative seconds marks a row where the key must not jump; the assertion at the
  // loop's top reads it that way.
  const ShowTime none{-1.0f, -1.0f};
  struct Case {
    Key key;
    bool shift, paused;
    ShowTime from, jump;  // `none`: no jump
    bool togglePause, toggleLoop;
  } cases[] = {
      {Key::kRight, false, false, at122, showtool::timeAtBeat(123.0), false, false},
      {Key::kLeft, false, true, at122, showtool::timeAtBeat(121.0), false, false},
      {Key::kRight, true, true, at122, showtool::stepGridFrames(at122, 1), false, false},
      {Key::kLeft, true, false, at122, none, false, false},  // frame steps only while paused
      {Key::kUp, false, false, at122, showtool::sceneStart(9), false, false},
      {Key::kDown, false, false, at122, showtool::sceneStart(11), false, false},
      {Key::kDown, false, false, showtool::showEnd(), none, false, false},  // no scene after the last
      {Key::kHome, false, false, at122, showtool::showStart(), false, false},
      {Key::kSpace, false, false, at122, none, true, false},
      {Key::kL, false, true, at122, none, false, true},
      {Key::kOther, false, false, at122, none, false, false},
  };
  for (const Case& c : cases) {
    const showtool::KeyEffect effect = showtool::keyEffect(c.key, c.shift, c.from, c.paused);
    // The row's index comes from its address in the array, so a failing message names which row
    // failed.
    const int row = static_cast<int>(&c - cases);
    ASSERT_EQ(effect.jump.has_value(), c.jump.seconds >= 0.0f) << "row " << row;
    if (effect.jump) {
      EXPECT_TRUE(sameTime(*effect.jump, c.jump)) << "row " << row;
    }
    EXPECT_EQ(effect.togglePause, c.togglePause) << "row " << row;
    EXPECT_EQ(effect.toggleLoop, c.toggleLoop) << "row " << row;
  }
}

// The music position, when it is not -1, wins over the wall clock. Traced: start at 10 s when the
// wall reads 1000, so at 1002.5 the clock reads 12.5. At 1003 the music reports 12.8. Once the
// music is gone, 1004 gives 12.8 + 1.0 = 13.8, counted from the music's last position. `startAt`
// sets a new starting point.
TEST(PreviewPlayClock, FollowsTheMusicAndGoesOnFromItWhenTheMusicEnds) {
  showtool::PlayClock clock;
  clock.startAt(10.0, 1000.0);
  EXPECT_DOUBLE_EQ(clock.now(1002.5, -1.0), 12.5);  // no music: the wall clock
  EXPECT_DOUBLE_EQ(clock.now(1003.0, 12.8), 12.8);  // the music's position wins, even behind
  EXPECT_DOUBLE_EQ(clock.now(1004.0, -1.0), 13.8);  // the music ended: on from where it was
  clock.startAt(50.0, 2000.0);                      // a jump
  EXPECT_DOUBLE_EQ(clock.now(2000.5, -1.0), 50.5);
}

// With no frames the rate is 0. One 0.5 s frame gives 2 per second. After ten 0.1 s frames, only
// those ten are counted: 10 frames over 1.0 s gives 10.
TEST(PreviewFrameMeter, RateOfTheLastTenFrames) {
  showtool::FrameMeter meter;
  EXPECT_EQ(meter.perSecond(), 0.0);
  meter.add(0.5);
  EXPECT_DOUBLE_EQ(meter.perSecond(), 2.0);
  for (int i = 0; i < 10; ++i) meter.add(0.1);  // the slow first frame has dropped out
  EXPECT_DOUBLE_EQ(meter.perSecond(), 10.0);
}

TEST(PreviewNavigation, TitleSaysWhereTheShowIs) {
  // Beat 120 is in scene 10 at 85.71 s. The title shows beats to two decimals and the rate to one
  // (9.84 shows as 9.8), then "paused" and "loop" only when their flags are set.
  const ShowTime t = showtool::timeAtBeat(120.0);
  EXPECT_EQ(showtool::windowTitle(t, 9.84, true, false), "S10 B120.00 85.71s 9.8 fps paused");
  EXPECT_EQ(showtool::windowTitle(t, 9.84, true, true), "S10 B120.00 85.71s 9.8 fps paused loop");
  EXPECT_EQ(showtool::windowTitle(showtool::showStart(), 60.0, false, true), "S0 B0.00 0.00s 60.0 fps loop");
}

TEST(PreviewPicture, ScaledToTheWindowKeepingItsAspect) {
  struct Case {
    showtool::Size picture, drawable;
    int x, y, width, height;
  } cases[] = {
      {{64, 36}, {192, 108}, 0, 0, 192, 108},   // a whole multiple fills the window
      {{64, 36}, {200, 108}, 4, 0, 192, 108},   // wider: bars left and right
      {{64, 36}, {192, 200}, 0, 46, 192, 108},  // taller: bars above and below
      {{480, 270}, {1000, 1000}, 0, 219, 1000, 562}, {{480, 270}, {0, 0}, 0, 0, 0, 0},  // minimised
  };
  // Traced: 64x36 in 200x108 is scaled to fit the height, 192x108, with x = (200 - 192) / 2 = 4.
  // In 192x200, y = (200 - 108) / 2 = 46. 480x270 in 1000x1000 gives 1000 x 562 (562.5 cut down)
  // at y = (1000 - 562) / 2 = 219. A 0x0 drawable gives an empty rectangle.
  for (const Case& c : cases) {
    const showtool::Rect r = showtool::letterbox(c.picture, c.drawable);
    EXPECT_EQ(r.x, c.x) << c.drawable.width << "x" << c.drawable.height;
    EXPECT_EQ(r.y, c.y) << c.drawable.width << "x" << c.drawable.height;
    EXPECT_EQ(r.width, c.width) << c.drawable.width << "x" << c.drawable.height;
    EXPECT_EQ(r.height, c.height) << c.drawable.width << "x" << c.drawable.height;
  }
  // A 480x270 picture on a 1920x1080 screen opens at three times its size, 1440x810. An unknown
  // 0x0 screen leaves it at 480 wide. A 1280x720 picture on a screen of the same size stays
  // 1280x720.
  const showtool::Size big = showtool::initialWindowSize({480, 270}, {1920, 1080});
  EXPECT_EQ(big.width, 1440);
  EXPECT_EQ(big.height, 810);
  const showtool::Size unknown = showtool::initialWindowSize({480, 270}, {0, 0});
  EXPECT_EQ(unknown.width, 480);
  const showtool::Size tooLarge = showtool::initialWindowSize({1280, 720}, {1280, 720});
  EXPECT_EQ(tooLarge.width, 1280);
  EXPECT_EQ(tooLarge.height, 720);
}

TEST(PreviewShaderFiles, EveryFragmentIsTheFileTheBuildEmbeds) {
  int fragments = 0;
  // Each string index either has a fragment file or is a uniform name, never both. Each fragment
  // file's text must equal the embedded string, and looking its path up must give back the same
  // index.
  for (int i = 0; i < show::kStringCount; ++i) {
    const char* path = show::FragmentFile[i];
    EXPECT_EQ(path == nullptr, show::isUniformName(i)) << i;
    if (!path) continue;
    ++fragments;
    EXPECT_EQ(readFile(sourceShaders() / path), show::StringTable[i]) << path;
    EXPECT_EQ(showtool::stringOfShaderFile(path), i);
  }
  EXPECT_EQ(fragments, 33);
  EXPECT_EQ(showtool::allShaderFiles().size(), 33u);
  // And no .glsl file of the folder is left out.
  for (const auto& entry : fs::recursive_directory_iterator(sourceShaders())) {
    if (entry.path().extension() != ".glsl") continue;
    const std::string relative = fs::relative(entry.path(), sourceShaders()).string();
    EXPECT_GE(showtool::stringOfShaderFile(relative), 0) << relative;
  }
  EXPECT_EQ(showtool::stringOfShaderFile("lib/nothing.glsl"), -1);
}

TEST(PreviewShaderLog, MessagesPointAtTheFragmentsOwnLines) {
  const std::vector<showtool::FragmentLines> parts =
      showtool::fragmentLines({"A", "B", "C"}, {"a\nb\n", "c\n", "d\ne\nf\n"});
  const std::string log =
      "0:3(7): error: x\n"
      "0:5(1): warning: y\n"
      "0(4) : error C0000: z\n"
      "ERROR: 0:2: 'w' : undeclared identifier\n"
      "\n"
      "some other line\n";
  const std::vector<std::string> expected = {"B:1:7: error: x", "C:2:1: warning: y", "C:1: error C0000: z",
                                             "A:2: error: 'w' : undeclared identifier", "some other line"};
  EXPECT_EQ(showtool::locateLog(log, parts), expected);
  // A fragment without a final line break shares its last line with the next one, which owns it.
  const std::vector<showtool::FragmentLines> joined = showtool::fragmentLines({"A", "B"}, {"a\nb", "c\n"});
  EXPECT_EQ(showtool::locateLog("0:2(1): error: e", joined), std::vector<std::string>{"B:1:1: error: e"});
}

TEST(PreviewFileWatch, SeesSavesInPlaceAndRenamesOverOfItsFilesOnly) {
  TempFolder folder;
  fs::create_directories(folder.path / "lib");
  fs::create_directories(folder.path / "post");
  writeFile(folder.path / "lib/x.glsl", "x\n");
  writeFile(folder.path / "post/y.glsl", "y\n");
  // Paths are given relative to the watched folder. `changed()` reports what changed since its
  // last call and then starts empty again.
  showtool::FileWatch watch(folder.path.string(), {"lib/x.glsl", "post/y.glsl"});
  EXPECT_TRUE(watch.changed().empty());

  // Two saves of one file before a single `changed()` call are reported as one entry.
  writeFile(folder.path / "lib/x.glsl", "x2\n");
  writeFile(folder.path / "lib/x.glsl", "x3\n");
  EXPECT_EQ(watch.changed(), std::vector<std::string>{"lib/x.glsl"});  // once for two saves
  EXPECT_TRUE(watch.changed().empty());

  // A file written under another name and renamed over a watched file counts as a change of the
  // watched file. The swap file and `lib/other.glsl`, which are not watched, are not reported.
  writeFile(folder.path / "post/.y.glsl.swp", "y2\n");
  fs::rename(folder.path / "post/.y.glsl.swp", folder.path / "post/y.glsl");
  writeFile(folder.path / "lib/other.glsl", "o\n");
  EXPECT_EQ(watch.changed(), std::vector<std::string>{"post/y.glsl"});

  // A folder that does not exist gives a watch that reports nothing, with no exception thrown.
  showtool::FileWatch nowhere((folder.path / "missing").string(), {"lib/x.glsl"});
  EXPECT_TRUE(nowhere.changed().empty());
}

}  // namespace
