// showtool's arithmetic of show time and its argument parsers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "player/curves.h"
#include "show/timeline.h"
#include "tools/showtool/core/args.h"
#include "tools/showtool/core/error.h"
#include "tools/showtool/core/show_time.h"
#include "tools/showtool/plan/span.h"

namespace {

TEST(ShowtoolTime, TimesOutsideTheShowAreRefused) {
  for (double beat : {-0.001, 222.0, 300.0, std::nan("")})
    EXPECT_THROW(showtool::timeAtBeat(beat), showtool::ToolError);
  for (double seconds : {-1.0, 158.6, 1e9}) {
    EXPECT_THROW(showtool::timeAtSeconds(seconds), showtool::ToolError) << seconds;
  }
  EXPECT_NO_THROW(showtool::timeAtSeconds(158.5));
}

TEST(ShowtoolTime, EveryTimeBelowTheEndIsAccepted) {
  // The float seconds nearest these requests give beats of exactly 222.0f, outside the show:
  // they take the last float time inside it instead of being refused.
  const float lastInside = 158.5714111328125f;
  ASSERT_TRUE(player::isInShow({lastInside, lastInside * player::kBeatsPerSecond}));
  for (double beat : {221.99999, 221.999999999, 222.0 - 1e-12}) {
    EXPECT_EQ(showtool::timeAtBeat(beat).seconds, lastInside) << beat;
  }
  for (double seconds : {158.57142, 158.571428, 158.5714285714285}) {
    EXPECT_EQ(showtool::timeAtSeconds(seconds).seconds, lastInside) << seconds;
  }
  // Every float beat in the last hundredth of a beat lands inside the show.
  for (float beat = std::nextafter(222.0f, 0.0f); beat > 221.99f; beat = std::nextafter(beat, 0.0f)) {
    EXPECT_TRUE(player::isInShow(showtool::timeAtBeat(beat))) << beat;
  }
  // -0 is time 0, not "-0 s".
  EXPECT_FALSE(std::signbit(showtool::timeAtBeat(-0.0).seconds));
  EXPECT_FALSE(std::signbit(showtool::timeAtSeconds(-0.0).beats));
}

TEST(ShowtoolTime, RefusalsShowEnoughDigitsToSeeWhy) {
  EXPECT_EQ(showtool::timeText(158.57142), "158.57142");
  EXPECT_EQ(showtool::timeText(160.0), "160");
  EXPECT_EQ(showtool::timeText(-0.0), "0");
  const std::pair<double, std::vector<std::string>> cases[] = {
      {158.5714286, {"--seconds 158.5714286:", "up to 158.57142857 s"}},
      {158.57142857142858, {"--seconds 158.57142857142858:", "up to 158.57142857142858 s"}},
      {-0.25, {"--seconds -0.25:"}},
  };
  for (const auto& [seconds, expected] : cases) {
    try {
      showtool::timeAtSeconds(seconds);
      ADD_FAILURE() << seconds << " was accepted";
    } catch (const showtool::ToolError& e) {
      for (const std::string& part : expected)
        EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
    }
  }
}

TEST(ShowtoolTime, SpansHoldTheFramesFromFromUpToTo) {
  const showtool::FrameRate thirty{30, 1};
  const showtool::CaptureSpan second = showtool::spanOf(1.0, 2.0, thirty);
  EXPECT_EQ(second.firstFrame, 30);
  EXPECT_EQ(second.frameCount, 30);
  const showtool::CaptureSpan ntsc = showtool::spanOf(1.0, 2.0, {60000, 1001});
  EXPECT_EQ(ntsc.firstFrame, 60);  // 60 * 1001 / 60000 = 1.001 s is the first at or after 1 s
  EXPECT_EQ(ntsc.frameCount, 60);
  // The whole show ends before beat 222 in float beats as well.
  const showtool::CaptureSpan whole = showtool::spanOf(0.0, player::kShowEndSeconds, thirty);
  const long long last = whole.firstFrame + whole.frameCount - 1;
  EXPECT_TRUE(player::isInShow(player::timeOfFrame(last, 30, 1)));
  EXPECT_FALSE(player::isInShow(player::timeOfFrame(last + 1, 30, 1)));
  for (auto [from, to] :
       {std::pair{2.0, 2.0}, {3.0, 2.0}, {-1.0, 2.0}, {0.0, 200.0}, {158.6, 159.0}, {1.001, 1.002}}) {
    EXPECT_THROW(showtool::spanOf(from, to, thirty), showtool::ToolError) << from << " " << to;
  }
}

// --seconds S names the player's millisecond tick: the frame is exactly the one a player
// shows at that tick, whose seconds are float(ms) x 0.001 in single precision (the float
// nearest S is a step away for some of these).
TEST(ShowtoolTime, SecondsOfWholeMillisecondsAreThePlayersTick) {
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"0", 0},        {"0.001", 1},    {"0.1", 100},        {"0.875", 875},  {"1.005", 1005},
      {"2.5", 2500},   {"10.5", 10500}, {"48.857", 48857},   {"48.8575", 0},  {"87.143", 87143},
      {"100.0005", 0}, {"122.4999", 0}, {"158.571", 158571}, {"+3.25", 3250}, {"7.", 7000},
      {".5", 500}};
  int differFromNearest = 0;
  for (const auto& [text, tick] : cases) {
    const player::ShowTime time = showtool::timeAtSecondsText(text);
    const player::ShowTime nearest = showtool::timeAtSeconds(std::stod(text));
    if (tick == 0 && std::string(text) != "0") {
      // No whole millisecond: the float nearest S, as before.
      EXPECT_EQ(time.seconds, nearest.seconds) << text;
      continue;
    }
    const player::ShowTime player = player::showTimeAt(tick);
    EXPECT_EQ(time.seconds, player.seconds) << text;
    EXPECT_EQ(time.beats, player.beats) << text;
    differFromNearest += time.seconds != nearest.seconds;
  }
  EXPECT_GT(differFromNearest, 0) << "the table holds no case where the tick and the nearest float differ";
  // What inspect prints reads back as the same time, even a short decimal that is not a tick.
  for (const char* text : {"0.875", "1.005", "48.857", "158.571", "12.3456"}) {
    const float seconds = showtool::timeAtSecondsText(text).seconds;
    EXPECT_EQ(showtool::timeAtSecondsText(showtool::secondsText(seconds)).seconds, seconds) << text;
  }
  const float shortDecimal = 0.875f;  // as --beat 1.225 reaches it
  EXPECT_EQ(showtool::timeAtSecondsText(showtool::secondsText(shortDecimal)).seconds, shortDecimal);
}

TEST(ShowtoolArgs, NumbersAreDecimalOnly) {
  const std::pair<const char*, double> good[] = {{"16", 16},       {"-0.5", -0.5}, {"+2", 2}, {"1e3", 1000},
                                                 {"2.5E-1", 0.25}, {".5", 0.5},    {"7.", 7}};
  for (const auto& [text, value] : good) EXPECT_EQ(showtool::parseNumber(text, "--beat"), value) << text;
  for (const char* bad : {"0x10", "0X1p4", "inf", "nan", "-infinity", " 5", "5 ", "", ".", "e5", "1e", "1e+",
                          "--1", "1.2.3", "1e999", "١٢"}) {
    EXPECT_THROW(showtool::parseNumber(bad, "--beat"), showtool::ToolError) << bad;
  }
  try {
    showtool::parseNumber("0x10", "--beat");
  } catch (const showtool::ToolError& e) {
    EXPECT_STREQ(e.what(), "--beat \"0x10\": expected a decimal number");
  }
  EXPECT_EQ(showtool::parseCount("64", "--per-scene", 1, 64), 64);
  for (const char* bad : {"0", "65", "0x10", "1.0", "-1", "", "99999999999999"}) {
    EXPECT_THROW(showtool::parseCount(bad, "--per-scene", 1, 64), showtool::ToolError) << bad;
  }
}

TEST(ShowtoolArgs, SizesAndRates) {
  EXPECT_EQ(showtool::parseSize("7x3", "--size").width, 7);
  EXPECT_EQ(showtool::parseSize("3840x2160", "--size").height, 2160);
  for (const char* bad : {"0x10", "10x0", "16385x1", "x", "10", "10x", "-1x5", "1.5x2", "10x10x10", ""}) {
    EXPECT_THROW(showtool::parseSize(bad, "--size"), showtool::ToolError) << bad;
  }
  const showtool::FrameRate ntsc = showtool::parseFrameRate("60000/1001", "--fps");
  EXPECT_EQ(ntsc.num, 60000);
  EXPECT_EQ(ntsc.den, 1001);
  const showtool::FrameRate decimal = showtool::parseFrameRate("29.97", "--fps");
  EXPECT_EQ(decimal.num, 2997);
  EXPECT_EQ(decimal.den, 100);
  EXPECT_EQ(showtool::parseFrameRate("60/2", "--fps").num, 30);
  for (const char* bad : {"0", "0/1", "1/0", "-30", "abc", "1001", "30fps", "", "."}) {
    EXPECT_THROW(showtool::parseFrameRate(bad, "--fps"), showtool::ToolError) << bad;
  }
}

}  // namespace
