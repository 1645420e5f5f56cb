// Keeping the music in step, against a model of an audio device: it asks for a block every
// block's length, a starved mixing thread leaves it dry (and every later block late), and a
// request may come late now and then while it still has sound queued.
#include "platform/music_step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 2048;  // frames; 46.4 ms

struct Device {
  platform::MusicStep step;
  std::uint32_t nextTick;  // when the device asks for the next block
  double nextMs;           // the same without rounding to whole ticks
  int moves = 0;
  std::vector<int> lateness;  // per block: tick minus where its music starts, in ms

  Device(std::uint32_t origin, double firstBlockMs)
      : step{.originTick = origin, .rate = kRate}, nextTick(0), nextMs(firstBlockMs) {}

  // Hands over one block `extraMs` after its regular time. A starved thread delays every later
  // request too (stall = true); otherwise the device had sound queued and the next one is
  // on time again.
  void handBlock(double extraMs = 0, bool stall = false) {
    const double at = nextMs + extraMs;
    const auto tick = step.originTick + static_cast<std::uint32_t>(static_cast<std::int64_t>(std::floor(at)));
    const double musicMs = static_cast<double>(step.framesHanded) * 1000 / kRate;
    lateness.push_back(static_cast<int>(at - musicMs));
    if (platform::musicBlockHanded(step, tick, kBlock)) ++moves;
    nextMs = (stall ? at : nextMs) + 1000.0 * kBlock / kRate;
  }
  void handBlocks(int n) {
    for (int i = 0; i < n; ++i) handBlock();
  }
  int lastLateness() const { return lateness.back(); }
};

TEST(MusicStep, BlocksHandedOnTimeNeverMoveTheMusic) {
  for (double first : {0.0, 5.0, double{platform::kMusicLateMilliseconds}}) {
    Device device(1000, first);
    device.handBlocks(2000);  // over a minute and a half
    EXPECT_EQ(device.moves, 0) << first;
    EXPECT_EQ(device.step.framesHanded, 2000 * kBlock);
  }
}

TEST(MusicStep, MusicStartedLateIsBroughtOntoTheClockAndStaysThere) {
  Device device(1000, 62.0);  // the first block was mixed 62 ms after the clock's zero
  device.handBlocks(platform::kMusicLateBlocks);
  EXPECT_EQ(device.moves, 1);
  device.handBlocks(200);
  EXPECT_EQ(device.moves, 1);
  EXPECT_GE(device.lastLateness(), 0);
  EXPECT_LE(device.lastLateness(), 1);
}

TEST(MusicStep, EachUnderrunIsTakenBackWithinAFewBlocks) {
  Device device(1000, 0.0);
  device.handBlocks(50);
  int moves = 0;
  for (double stallMs : {17.0, 46.0, 120.0, 700.0}) {
    device.handBlock(stallMs, /*stall=*/true);
    device.handBlocks(platform::kMusicLateBlocks - 1);
    EXPECT_EQ(device.moves, ++moves) << stallMs;
    device.handBlock();  // the first block after the move
    EXPECT_GE(device.lastLateness(), 0) << stallMs;
    EXPECT_LE(device.lastLateness(), 1) << stallMs;
    device.handBlocks(50);
    EXPECT_LE(device.lastLateness(), 1) << stallMs;
  }
}

TEST(MusicStep, AnUnderrunWithALateRequestAmongItsBlocksNeverPutsTheMusicAhead) {
  Device device(1000, 0.0);
  device.handBlocks(20);
  device.handBlock(40.0, /*stall=*/true);
  device.handBlock(25.0);  // 65 ms late, the rest 40
  device.handBlocks(platform::kMusicLateBlocks - 2);
  EXPECT_EQ(device.moves, 1);
  device.handBlocks(20);
  EXPECT_GE(device.lastLateness(), 0);
  EXPECT_LE(device.lastLateness(), 1);
}

TEST(MusicStep, StallsTooSmallToMatterAddUpUntilTheyDo) {
  Device device(1000, 0.0);
  const double stallMs = 0.6 * platform::kMusicLateMilliseconds;
  for (int i = 0; i < 3; ++i) {
    device.handBlock(stallMs, /*stall=*/true);
    device.handBlocks(20);
    EXPECT_EQ(device.moves, i == 0 ? 0 : 1);  // the second stall takes it over the line
  }
  EXPECT_LE(device.lastLateness(), platform::kMusicLateMilliseconds);
}

TEST(MusicStep, AOneOffLateRequestWithSoundStillQueuedMovesNothing) {
  Device device(1000, 0.0);
  device.handBlocks(20);
  for (int i = 0; i < 20; ++i) {
    device.handBlock(30.0);  // late, but the device catches up with the next request
    device.handBlocks(platform::kMusicLateBlocks - 1 - i % 3);
  }
  EXPECT_EQ(device.moves, 0);
  EXPECT_EQ(device.step.framesHanded, static_cast<std::int64_t>(device.lateness.size()) * kBlock);
}

TEST(MusicStep, ABlockHandedBeforeTheClocksZeroIsNotLate) {
  Device device(1000, -3.0);
  device.handBlocks(100);
  EXPECT_EQ(device.moves, 0);
}

TEST(MusicStep, TheClockWrappingDuringTheShowIsHarmless) {
  Device device(std::numeric_limits<std::uint32_t>::max() - 1000, 0.0);
  device.handBlocks(100);  // across the wrap
  EXPECT_EQ(device.moves, 0);
  device.handBlock(50.0, /*stall=*/true);
  device.handBlocks(platform::kMusicLateBlocks);
  EXPECT_EQ(device.moves, 1);
  EXPECT_GE(device.lastLateness(), 0);
  EXPECT_LE(device.lastLateness(), 1);
}

TEST(MusicStep, PositionIsTheFramesHandedOver) {
  platform::MusicStep step{.originTick = 0, .rate = kRate};
  for (int i = 0; i < 10; ++i) platform::musicBlockHanded(step, static_cast<std::uint32_t>(i * 46), kBlock);
  EXPECT_DOUBLE_EQ(platform::musicSeconds(step), 10.0 * kBlock / kRate);
}

}  // namespace
