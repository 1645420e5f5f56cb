// Show time: the clock's seconds and beats, the float times nearest a request, and the grid of
// a 60 fps player.
#include "player/show_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "player/curves.h"
#include "show/timeline.h"

namespace {

TEST(ShowTime, SecondsAndBeatsAreSinglePrecisionFromRoundedSeconds) {
  for (std::uint32_t ms : {0u, 1u, 999u, 10500u, 158572u, 158571u, 4000000000u}) {
    const auto t = player::showTimeAt(ms);
    const float seconds = static_cast<float>(ms) * 0.001f;
    EXPECT_EQ(t.seconds, seconds);
    EXPECT_EQ(t.beats, seconds * 1.4f);
  }
  // The last frame before the end: 222 beats is reached at 158572 ms in single precision.
  EXPECT_LT(player::showTimeAt(158571).beats, 222.0f);
  EXPECT_GE(player::showTimeAt(158572).beats, 222.0f);
}

TEST(ShowTime, BeatsArePlayerBeatsNearestTheRequest) {
  for (double beat : {0.0, 1.0, 14.7, 15.7, 24.0, 122.0, 144.0, 221.9}) {
    const player::ShowTime time = player::timeNearestBeat(beat);
    EXPECT_EQ(time.beats, time.seconds * player::kBeatsPerSecond) << beat;
    // Nothing reachable lies closer: the neighbouring seconds give beats at least as far.
    const float wanted = static_cast<float>(beat);
    for (float neighbour : {std::nextafter(time.seconds, 0.0f), std::nextafter(time.seconds, 1e9f)}) {
      EXPECT_GE(std::fabs(neighbour * player::kBeatsPerSecond - wanted), std::fabs(time.beats - wanted))
          << beat;
    }
  }
  // Scene starts stay in the scene they name.
  EXPECT_EQ(player::findScene(player::timeNearestBeat(14.7).beats), 1);
  EXPECT_EQ(player::findScene(player::timeNearestBeat(144.0).beats), 13);
}

TEST(ShowTime, GridFramesAreTheClockMillisecondsOfA60HzPlayer) {
  EXPECT_EQ(player::gridFrameTime(1).seconds, player::showTimeAt(16).seconds);
  EXPECT_EQ(player::gridFrameTime(3).seconds, player::showTimeAt(50).seconds);
  for (int scene = 0; scene < show::kSceneCount; ++scene) {
    const int last = player::lastGridFrameOfScene(scene);
    ASSERT_GE(last, 0) << scene;
    EXPECT_EQ(player::findScene(player::gridFrameTime(last).beats), scene);
    EXPECT_EQ(player::findScene(player::gridFrameTime(last + 1).beats), scene + 1 < 17 ? scene + 1 : -1);
  }
}

}  // namespace
