// Keeping the music heard in step, two ways. Through SDL, against a fake audio device: it plays
// in real time from a queue, asks for a block whenever the queue has drained to its level (so it
// mixes ahead by that queue), and plays silence when a stalled mixing thread leaves it dry. What
// is checked is what a listener hears: the music against the clock, less the device's own fixed
// queue. Through a sound server that says what it plays, against a fake server (further down).
#include "platform/music_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "platform/music_heard.h"

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 2048;  // frames
constexpr double kBlockMs = 1000.0 * kBlock / kRate;
constexpr double kStepMs = 0.25;
constexpr double kTolerance = platform::kMusicToleranceMilliseconds;

// The lag farthest from zero among `lags` ({at, lag} in ms) taken in [fromMs, toMs), with its sign.
double worstLagOf(const std::vector<std::pair<double, double>>& lags, double fromMs, double toMs) {
  double worst = 0;
  for (const auto& [atMs, lagMs] : lags)
    if (atMs >= fromMs && atMs < toMs && std::abs(lagMs) > std::abs(worst)) worst = lagMs;
  return worst;
}

struct Stall {
  double atMs, lengthMs;  // the first request due from `at` on waits this long for the thread
};

struct DeviceSetup {
  double queueMs = kBlockMs;        // sound still queued when the device asks for a block
  double firstRequestMs = 0;        // the device's phase against the clock's zero
  bool waitsForRefill = true;       // once dry, plays again only when refilled to its level
  double jitterMs = 0;              // requests served up to this late, sound still queued
  int blocksPerReport = 1;          // the thread learns what was played this many blocks at a time
  double mixMs = 0;                 // the thread's time to mix one block
  std::uint32_t originTick = 1000;  // the clock's zero, in ticks
};

class FakeDevice {
 public:
  explicit FakeDevice(const DeviceSetup& setup)
      : setup_(setup), step_{.originTick = setup.originTick, .rate = kRate} {
    // Silence queued from before the music, drained to the device's level at the first request.
    queue_.push_back({-1, (setup.queueMs + setup.firstRequestMs) * kRate / 1000});
    handed_ = queue_.back().frames;
  }

  void run(double untilMs, const std::vector<Stall>& stalls = {}) {
    for (; nowMs_ < untilMs; nowMs_ += kStepMs) {
      serveRequests(stalls);
      play();
    }
  }

  // Heard lag less the device's queue at each moment of music heard in [fromMs, toMs).
  double worstLag(double fromMs, double toMs) const { return worstLagOf(lags_, fromMs, toMs); }
  int movesWithin(double fromMs, double toMs) const {
    return static_cast<int>(
        std::count_if(moves_.begin(), moves_.end(), [&](double at) { return at >= fromMs && at < toMs; }));
  }
  int moves() const { return static_cast<int>(moves_.size()); }
  double silentMs() const { return silentMs_; }
  std::int64_t framesHanded() const { return step_.framesHanded; }

 private:
  struct Segment {
    double musicFrame;  // of the segment's first frame still queued; negative for silence
    double frames;
  };

  double queued() const {
    double total = 0;
    for (const Segment& s : queue_) total += s.frames;
    return total;
  }
  // What the mixing thread believes is queued: a sound server tells it what was played only a
  // chunk at a time, so it then asks for several blocks at once.
  double queuedAsReported() const {
    if (setup_.blocksPerReport == 1) return queued();
    const double chunk = static_cast<double>(kBlock) * setup_.blocksPerReport;
    return handed_ - std::floor((handed_ - queued()) / chunk) * chunk;
  }
  void serveRequests(const std::vector<Stall>& stalls) {
    const double level = setup_.queueMs * kRate / 1000 + 0.5;
    while (queuedAsReported() <= level) {
      if (dueSinceMs_ < 0) {
        dueSinceMs_ = nowMs_;
        // A fixed pseudo-random sequence: the same run every time. A thread that has just served
        // a request is still awake for the next.
        const bool awake = lastServedMs_ >= 0 && nowMs_ <= lastServedMs_ + setup_.mixMs;
        delayMs_ = awake ? lastServedMs_ + setup_.mixMs - nowMs_
                         : setup_.jitterMs * static_cast<double>(random_() % 1000) / 1000.0;
        while (nextStall_ < stalls.size() && stalls[nextStall_].atMs <= nowMs_)
          delayMs_ = std::max(delayMs_, stalls[nextStall_++].lengthMs);
      }
      if (nowMs_ < dueSinceMs_ + delayMs_) return;
      const auto tick =
          setup_.originTick + static_cast<std::uint32_t>(static_cast<std::int64_t>(std::floor(nowMs_)));
      queue_.push_back({static_cast<double>(step_.framesHanded), kBlock});
      handed_ += kBlock;
      if (platform::musicBlockHanded(step_, tick, kBlock)) moves_.push_back(nowMs_);
      dueSinceMs_ = -1;
      lastServedMs_ = nowMs_;
    }
  }

  void play() {
    if (!playing_) {
      const double level = setup_.waitsForRefill ? setup_.queueMs * kRate / 1000 : 0;
      playing_ = queued() > level;
    }
    if (!playing_ || queue_.empty()) {
      playing_ = false;
      silentMs_ += kStepMs;
      return;
    }
    Segment& front = queue_.front();
    if (front.musicFrame >= 0)
      lags_.push_back({nowMs_, nowMs_ - front.musicFrame * 1000 / kRate - setup_.queueMs});
    double take = kStepMs * kRate / 1000;
    while (take > 0 && !queue_.empty()) {
      Segment& s = queue_.front();
      const double n = std::min(take, s.frames);
      s.frames -= n;
      if (s.musicFrame >= 0) s.musicFrame += n;
      take -= n;
      if (s.frames <= 1e-9) queue_.pop_front();
    }
  }

  DeviceSetup setup_;
  platform::MusicStep step_;
  std::deque<Segment> queue_;
  double handed_ = 0;  // frames put in the queue, silence from before the music included
  double nowMs_ = 0;
  bool playing_ = true;
  double dueSinceMs_ = -1, delayMs_ = 0, lastServedMs_ = -1;
  std::size_t nextStall_ = 0;
  std::mt19937 random_{1};
  std::vector<double> moves_;
  std::vector<std::pair<double, double>> lags_;
  double silentMs_ = 0;
};

TEST(MusicStep, MusicStartedOffTheBlockIsMovedOnceAndThenStaysOnTheClock) {
  for (double queueMs : {10.0, kBlockMs, 2 * kBlockMs}) {
    for (double firstRequestMs : {0.0, 5.0, 15.0, 30.0, 45.0}) {
      FakeDevice device({.queueMs = queueMs, .firstRequestMs = firstRequestMs});
      device.run(20000);
      const auto where = ::testing::Message()
                         << "queue " << queueMs << " ms, first request at " << firstRequestMs;
      EXPECT_EQ(device.moves(), firstRequestMs > kTolerance + 1 ? 1 : 0) << where;
      EXPECT_EQ(device.movesWithin(800, 20000), 0) << where;
      EXPECT_LE(std::abs(device.worstLag(800, 20000)), kTolerance + 1) << where;
      EXPECT_EQ(device.silentMs(), 0) << where;
    }
  }
}

TEST(MusicStep, RequestsLateOrInBurstsWithSoundStillQueuedMoveNothing) {
  // A busy machine: every request served up to 15 ms late, but the device never runs dry; and a
  // device that asks for two blocks at once, whose second request looks a block early.
  for (int blocksPerReport : {1, 2}) {
    FakeDevice device({.queueMs = 2 * kBlockMs, .jitterMs = 15, .blocksPerReport = blocksPerReport});
    device.run(60000);
    EXPECT_EQ(device.silentMs(), 0) << blocksPerReport;
    // Where the start leaves the music depends on how the device asks; it must stay there.
    EXPECT_LE(device.movesWithin(0, 800), 1) << blocksPerReport;
    EXPECT_EQ(device.movesWithin(800, 60000), 0) << blocksPerReport;
    const double settled = device.worstLag(800, 900);
    EXPECT_LE(std::abs(settled), kTolerance + 1) << blocksPerReport;
    EXPECT_LE(std::abs(device.worstLag(800, 60000) - settled), 1) << blocksPerReport;
  }
}

TEST(MusicStep, EachStallThatEmptiesTheDeviceIsTakenBackByOneMoveSoonAfter) {
  const std::vector<double> stallLengths{5, 20, 40, 60, 100, 250, 700, 1500};
  for (double queueMs : {20.0, kBlockMs, 2 * kBlockMs}) {
    for (bool waitsForRefill : {true, false}) {
      FakeDevice device({.queueMs = queueMs, .waitsForRefill = waitsForRefill, .jitterMs = 3});
      std::vector<Stall> stalls;
      for (std::size_t i = 0; i < stallLengths.size(); ++i)
        stalls.push_back({3000.0 * (i + 1), stallLengths[i]});
      device.run(3000.0 * (stalls.size() + 1), stalls);
      const auto where = ::testing::Message()
                         << "queue " << queueMs << " ms, waits for refill " << waitsForRefill;
      EXPECT_GT(device.silentMs(), 2000) << where;
      for (const Stall& stall : stalls) {
        // The music moved is heard once the device has played what it held queued.
        const double heardAfterMs = stall.atMs + kBlockMs + stall.lengthMs + queueMs;
        const double nextMs = stall.atMs + 3000;
        EXPECT_LE(device.movesWithin(stall.atMs, nextMs), 1) << where << ", stall " << stall.lengthMs;
        // A lag that matters at once is gone a tenth of a second after the stall, any other
        // within about a second; neither comes back.
        EXPECT_LE(std::abs(device.worstLag(heardAfterMs + 150, heardAfterMs + 1000)),
                  platform::kMusicLargeLagMilliseconds + 1)
            << where << ", stall " << stall.lengthMs;
        EXPECT_LE(std::abs(device.worstLag(heardAfterMs + 1000, nextMs)), kTolerance + 4)
            << where << ", stall " << stall.lengthMs;
      }
    }
  }
}

TEST(MusicStep, ManyStallsTooSmallToMatterAloneAreTakenBackTogether) {
  // Each stall outlasts the queue by 2 to 4 ms: a few ms of silence every 0.4 s, 150 times.
  for (bool waitsForRefill : {true, false}) {
    FakeDevice device({.queueMs = kBlockMs, .waitsForRefill = waitsForRefill});
    std::vector<Stall> stalls;
    for (int i = 0; i < 150; ++i) stalls.push_back({1000.0 + 400.0 * i, kBlockMs + 2 + i % 3});
    device.run(1000.0 + 400.0 * 150 + 1500, stalls);
    const auto where = ::testing::Message() << "waits for refill " << waitsForRefill;
    EXPECT_GT(device.silentMs(), 300) << where;
    // The lag grows on through the second the window needs to see it (7.5 ms a second here).
    EXPECT_LE(std::abs(device.worstLag(1000, 62500)), 2 * kTolerance + 1) << where;
    EXPECT_LE(std::abs(device.worstLag(62000, 62500)), kTolerance + 1) << where;
    EXPECT_GE(device.moves(), 30) << where;
    EXPECT_LE(device.moves(), 150 / 2) << where;
  }
}

TEST(MusicStep, ADeviceHoldingASecondRidesOutAStallAndItsSlowRefillMovesNothing) {
  // The refill of half a second of sound, 20 ms a block on a busy machine, spans many blocks.
  FakeDevice device({.queueMs = 1000, .mixMs = 20});
  device.run(12000, {{3000, 500}, {7000, 900}});
  EXPECT_EQ(device.silentMs(), 0);
  EXPECT_EQ(device.moves(), 0);
  EXPECT_LE(std::abs(device.worstLag(0, 12000)), 1);
}

TEST(MusicStep, TheClockWrappingDuringTheShowIsHarmless) {
  FakeDevice device({.firstRequestMs = 30, .originTick = std::numeric_limits<std::uint32_t>::max() - 3000});
  device.run(12000, {{6000, 150}});
  EXPECT_EQ(device.moves(), 2);
  EXPECT_LE(std::abs(device.worstLag(800, 6000)), kTolerance + 1);
  EXPECT_LE(std::abs(device.worstLag(6400, 12000)), kTolerance + 1);
}

TEST(MusicStep, PositionIsTheFramesHandedOverWithTheMoves) {
  platform::MusicStep step{.originTick = 0, .rate = kRate};
  for (int i = 0; i < 10; ++i) platform::musicBlockHanded(step, static_cast<std::uint32_t>(i * 46), kBlock);
  EXPECT_DOUBLE_EQ(platform::musicSeconds(step), 10.0 * kBlock / kRate);
}

TEST(MusicStep, ACutFadesToSilenceAndBackOnBothSides) {
  constexpr int kFrames = 64, kChannels = 2, kFade = 16;
  for (bool fadingIn : {false, true}) {
    std::vector<std::int16_t> samples(kFrames * kChannels, -20000);
    platform::fadeMusicEdge(samples.data(), kFrames, kChannels, kFade, fadingIn);
    const int cut = fadingIn ? 0 : kFrames - 1;  // the frame next to the cut
    const int far = fadingIn ? kFade : kFrames - 1 - kFade;
    for (int c = 0; c < kChannels; ++c) {
      EXPECT_EQ(samples[cut * kChannels + c], 0) << fadingIn;
      EXPECT_EQ(samples[far * kChannels + c], -20000) << fadingIn;  // untouched beyond the fade
    }
    for (int i = 1; i < kFade; ++i) {  // the gain grows steadily away from the cut
      const int a = fadingIn ? i - 1 : kFrames - i, b = fadingIn ? i : kFrames - 1 - i;
      EXPECT_GT(std::abs(samples[b * kChannels]), std::abs(samples[a * kChannels])) << fadingIn << " " << i;
    }
  }
}

// Against a fake sound server that says which frame it plays (as PulseAudio does): it holds a
// queue of a quarter second, takes sound from it `blocksPerReport` blocks at a time from a start
// phase of its own and so asks for sound as many blocks at a time, and, once dry, plays again
// only when refilled. The feeding thread wakes up late by a random time, or stalls; after every
// write the server reports the frame being heard a moment later. What is checked is what a
// listener hears: the music against the clock.
namespace heard {

struct ServerSetup {
  double phaseMs = 0;          // the server's chunks against the moment the stream starts
  int blocksPerReport = 1;     // the server takes and reports sound this many blocks at a time
  double wakeMinMs = 0;        // the feeding thread serves each request this late, at least
  double wakeMaxMs = 0;        // and at most
  double queueMs = 250;        // what the server holds queued, and waits for once dry
  double startLateMs = 0;      // the clock's zero taken this late after the music is first heard
  double reportErrorMs = 0.5;  // a report is off by up to this either way (and says so)
  bool writesOver = true;      // a move may write over what the sink has not yet taken
};

class FakeServer {
 public:
  explicit FakeServer(const ServerSetup& setup) : setup_(setup) {}

  void run(double untilMs, const std::vector<Stall>& stalls = {}) {
    for (; nowMs_ < untilMs; nowMs_ += kStepMs) {
      serve(stalls);
      report();
      start();
      play();
    }
  }

  double worstLag(double fromMs, double toMs) const { return worstLagOf(lags_, fromMs, toMs); }
  const std::vector<std::pair<double, double>>& moves() const { return moves_; }  // at, ms
  double silentMs() const { return silentMs_; }
  double silentMsWithin(double fromMs, double toMs) const {
    return kStepMs * static_cast<double>(std::count_if(silentAt_.begin(), silentAt_.end(),
                                                       [&](double at) { return at >= fromMs && at < toMs; }));
  }
  bool started() const { return originMs_ >= 0; }

 private:
  static constexpr double kFramesPerMs = kRate / 1000.0;

  double queued() const { return static_cast<double>(heard_.streamWritten) - heardFrame_; }
  // The server's own queue: what its sink has not yet taken. The sink takes sound a chunk at a
  // time from its phase on, so the server asks for a chunk's worth at once.
  double takenFrame() const {
    const double chunk = static_cast<double>(kBlock) * setup_.blocksPerReport;
    const double phase = setup_.phaseMs * kFramesPerMs;
    const double taken =
        heardFrame_ < phase ? heardFrame_ : (std::floor((heardFrame_ - phase) / chunk) + 1) * chunk + phase;
    return std::min(taken, static_cast<double>(heard_.streamWritten));
  }
  double queuedInServer() const { return static_cast<double>(heard_.streamWritten) - takenFrame(); }

  void serve(const std::vector<Stall>& stalls) {
    const double target = setup_.queueMs * kFramesPerMs;
    if (dueSinceMs_ < 0) {
      if (queuedInServer() > target - kBlock + 0.5) return;
      dueSinceMs_ = nowMs_;
      delayMs_ = setup_.wakeMinMs +
                 (setup_.wakeMaxMs - setup_.wakeMinMs) * static_cast<double>(random_() % 1000) / 1000.0;
      while (nextStall_ < stalls.size() && stalls[nextStall_].atMs <= nowMs_)
        delayMs_ = std::max(delayMs_, stalls[nextStall_++].lengthMs);
    }
    if (nowMs_ < dueSinceMs_ + delayMs_) return;
    const auto frames = static_cast<std::int64_t>(std::max(0.0, target - queuedInServer()));
    dueSinceMs_ = -1;
    if (frames == 0) return;
    // What the feeding thread writes: silence before the music, then the decoder's frames.
    if (heard_.streamWritten >= heard_.musicStartsAt)
      segments_.push_back({heard_.streamWritten, decoderFrame_});
    if (heard_.streamWritten < heard_.musicStartsAt && heard_.streamWritten + frames > heard_.musicStartsAt)
      segments_.push_back({heard_.musicStartsAt, 0});
    const std::int64_t musicFrames = std::min(
        frames, heard_.streamWritten + frames - std::max(heard_.streamWritten, heard_.musicStartsAt));
    if (heard_.musicStartsAt != INT64_MAX) decoderFrame_ += std::max<std::int64_t>(0, musicFrames);
    platform::musicWritten(heard_, frames);
    reportAtMs_ = nowMs_ + 0.5;
  }

  void report() {
    if (reportAtMs_ < 0 || nowMs_ < reportAtMs_) return;
    reportAtMs_ = -1;
    if (!started()) return;
    const double error = setup_.reportErrorMs * (static_cast<double>(random_() % 2001) / 1000.0 - 1.0);
    const auto reported = static_cast<std::int64_t>(heardFrame_ + (playing_ ? error * kFramesPerMs : 0));
    const double clockMs = std::floor(nowMs_) - std::floor(originMs_);
    // The clock is read in whole ms.
    // What the sink has not yet taken may be written over, from 10 ms past it.
    const auto from = static_cast<std::int64_t>(std::ceil(takenFrame())) + kRate / 100;
    const bool over = setup_.writesOver && from < heard_.streamWritten;
    const std::int64_t move =
        platform::musicHeardAt(heard_, clockMs, reported, setup_.reportErrorMs + 1, over ? from : -1);
    if (move == 0) return;
    moves_.push_back({nowMs_, 1000.0 * static_cast<double>(move) / kRate});
    if (over) {
      while (!segments_.empty() && segments_.back().stream >= from) segments_.pop_back();
      segments_.push_back({from, platform::musicFrameAt(heard_, from)});
    }
    decoderFrame_ = platform::musicFrameAt(heard_, heard_.streamWritten);  // the decoder seeks
  }

  // The main thread: once the server plays, the music follows what is queued, and the clock
  // starts as its first frame is heard.
  void start() {
    if (playing_ && heard_.musicStartsAt == INT64_MAX) platform::musicStartsNext(heard_);
    if (originMs_ < 0 && heard_.musicStartsAt != INT64_MAX && heardFrame_ >= heard_.musicStartsAt) {
      if (firstHeardMs_ < 0) firstHeardMs_ = nowMs_;
      if (nowMs_ >= firstHeardMs_ + setup_.startLateMs) originMs_ = nowMs_;
    }
  }

  void play() {
    if (!playing_) playing_ = queued() >= setup_.queueMs * kFramesPerMs - 0.5;
    if (!playing_ || queued() <= 0) {
      playing_ = false;
      if (started()) {
        silentMs_ += kStepMs;
        silentAt_.push_back(nowMs_);
      }
      return;
    }
    heardFrame_ = std::min(heardFrame_ + kStepMs * kFramesPerMs, static_cast<double>(heard_.streamWritten));
    if (!started() || heardFrame_ < static_cast<double>(heard_.musicStartsAt)) return;
    // The music frame heard now, from what was written where.
    auto segment =
        std::upper_bound(segments_.begin(), segments_.end(), heardFrame_,
                         [](double f, const Segment& s) { return f < static_cast<double>(s.stream); });
    if (segment == segments_.begin()) return;
    --segment;
    const double musicMs =
        (static_cast<double>(segment->music) + heardFrame_ - static_cast<double>(segment->stream)) /
        kFramesPerMs;
    lags_.push_back({nowMs_, nowMs_ - originMs_ - musicMs});
  }

  struct Segment {
    std::int64_t stream, music;
  };

  ServerSetup setup_;
  platform::MusicHeard heard_{.rate = kRate};
  std::vector<Segment> segments_;
  std::int64_t decoderFrame_ = 0;
  double heardFrame_ = 0;
  bool playing_ = false;
  double nowMs_ = 0, dueSinceMs_ = -1, delayMs_ = 0, reportAtMs_ = -1;
  double firstHeardMs_ = -1, originMs_ = -1;
  std::size_t nextStall_ = 0;
  std::mt19937 random_{1};
  std::vector<std::pair<double, double>> moves_, lags_;
  double silentMs_ = 0;
  std::vector<double> silentAt_;
};

constexpr double kHeardTolerance = 10;

TEST(MusicHeard, NothingMovesWhileTheServerNeverRunsDryWhateverItsPhaseAndChunks) {
  // Wake-ups late by up to 15 ms, or by 25 to 45 ms on a busy machine, where the reports too come
  // back late and are that much less certain.
  struct Wake {
    double minMs, maxMs, reportErrorMs;
  };
  const Wake wakes[] = {{0, 0, 0.5}, {0, 15, 0.5}, {25, 45, 6}};
  for (double phaseMs : {0.0, 5.0, 10.0, 25.0, 45.0, kBlockMs}) {
    for (int blocksPerReport : {1, 2, 3, 4}) {
      for (const auto& [wakeMinMs, wakeMaxMs, reportErrorMs] : wakes) {
        FakeServer server({.phaseMs = phaseMs,
                           .blocksPerReport = blocksPerReport,
                           .wakeMinMs = wakeMinMs,
                           .wakeMaxMs = wakeMaxMs,
                           .startLateMs = 2,
                           .reportErrorMs = reportErrorMs});
        server.run(30000);
        const auto where = ::testing::Message() << "phase " << phaseMs << " ms, " << blocksPerReport
                                                << " blocks a report, wake-ups " << wakeMinMs << "-"
                                                << wakeMaxMs << " ms, reports off by " << reportErrorMs;
        ASSERT_TRUE(server.started()) << where;
        EXPECT_EQ(server.silentMs(), 0) << where;
        EXPECT_EQ(server.moves().size(), 0u) << where;
        EXPECT_LE(std::abs(server.worstLag(0, 30000)), kHeardTolerance) << where;
      }
    }
  }
}

TEST(MusicHeard, AStallThatLeavesTheServerDryIsTakenBackByOneMoveOfItsSize) {
  // Stalls within the server's queue move nothing; longer ones leave silence, taken back once.
  const std::vector<Stall> stalls{{3000, 120}, {6000, 300}, {9000, 450}, {12000, 800}, {15000, 1500}};
  for (double phaseMs : {0.0, 25.0, kBlockMs}) {
    for (int blocksPerReport : {1, 4}) {
      for (bool writesOver : {true, false}) {
        FakeServer server({.phaseMs = phaseMs,
                           .blocksPerReport = blocksPerReport,
                           .wakeMaxMs = 5,
                           .writesOver = writesOver});
        server.run(19000, stalls);
        const auto where = ::testing::Message() << "phase " << phaseMs << " ms, " << blocksPerReport
                                                << " blocks a report, writes over " << writesOver;
        EXPECT_GT(server.silentMs(), 1500) << where;
        EXPECT_LE(std::abs(server.worstLag(0, 3300)), kHeardTolerance) << where;
        // The first stall is ridden out; each other one leaves a silence, and one move forward
        // takes back just that.
        for (std::size_t i = 0; i < stalls.size(); ++i) {
          const double nextMs = i + 1 < stalls.size() ? stalls[i + 1].atMs : 19000;
          const auto where2 = ::testing::Message(where) << ", stall " << stalls[i].lengthMs;
          const double silentMs = server.silentMsWithin(stalls[i].atMs, nextMs);
          std::vector<std::pair<double, double>> moves;
          for (const auto& move : server.moves())
            if (move.first >= stalls[i].atMs && move.first < nextMs) moves.push_back(move);
          if (i == 0) {
            EXPECT_EQ(silentMs, 0) << where2;
            EXPECT_EQ(moves.size(), 0u) << where2;
            continue;
          }
          ASSERT_EQ(moves.size(), 1u) << where2;
          EXPECT_GT(silentMs, 0) << where2;
          EXPECT_LE(std::abs(moves[0].second - silentMs), kHeardTolerance) << where2;
          // Once the moved music is heard (past what the sink took, or past the whole queue), it is
          // on the clock again.
          const double heardAfterMs = writesOver ? kBlockMs * blocksPerReport + 20 : 500;
          EXPECT_LE(std::abs(server.worstLag(moves[0].first + heardAfterMs, nextMs)), kHeardTolerance)
              << where2;
        }
      }
    }
  }
}

}  // namespace heard

}  // namespace
