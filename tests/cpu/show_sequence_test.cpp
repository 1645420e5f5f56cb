// The loading sequence and the frame loop, driven by a fake clock and fake keys.
#include "player/show_sequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Frame {
  float seconds;
  float beats;
  player::FrameMode mode;
};

class FakeRuntime : public player::Runtime {
 public:
  std::uint32_t clock = 0;
  std::uint32_t tickStep = 0;  // added after every ticks() call
  std::vector<std::string> calls;
  std::vector<float> fades;
  std::vector<float> progresses;
  std::vector<Frame> frames;
  int presents = 0;
  int escapeAfterPresents = -1;  // Escape reads as pressed once this many frames were shown
  int stopAtPoll = -1;           // the request to end reads true from this poll (0 = first) on
  bool tracePolls = false;       // record each poll in calls: "poll", or "stop" when it said yes
  int polls = 0;
  float endBeat = 222.0f;

  std::uint32_t ticks() override {
    std::uint32_t now = clock;
    clock += tickStep;
    return now;
  }
  void buildLoadingProgram() override { calls.push_back("loadingProgram"); }
  void drawLoadingBar(float progress, float fade) override {
    fades.push_back(fade);
    progresses.push_back(progress);
    calls.push_back(fade == 1.0f ? "step" : "fade");  // fade-in frames are below 1
  }
  void buildProgram(int index) override { calls.push_back("program " + std::to_string(index)); }
  void createRenderTargets() override { calls.push_back("targets"); }
  bool renderFrame(float seconds, float beats, player::FrameMode mode) override {
    calls.push_back(mode == player::FrameMode::kWarmUp ? "warmUp" : "frame");
    frames.push_back({seconds, beats, mode});
    return beats < endBeat;
  }
  void drawEveryPassOnce() override { calls.push_back("firstDraws"); }
  void startMusic() override { calls.push_back("music"); }
  void drainMessages() override { calls.push_back("drain"); }
  void present() override { ++presents; }
  bool stopRequested() override {
    const bool stop = (stopAtPoll >= 0 && polls >= stopAtPoll) ||
                      (escapeAfterPresents >= 0 && presents >= escapeAfterPresents);
    ++polls;
    if (tracePolls) calls.push_back(stop ? "stop" : "poll");
    return stop;
  }

  std::vector<std::string> callsWithout(const std::string& name) const {
    std::vector<std::string> kept;
    for (const std::string& c : calls) {
      if (c != name) kept.push_back(c);
    }
    return kept;
  }
};

TEST(LoadingSequence, RunsTheStepsInOrderAndNeverFillsTheBar) {
  FakeRuntime runtime;
  runtime.tickStep = 50;  // the fade-in takes a handful of frames
  float progress = 0.0f;
  const std::optional<std::uint32_t> startTick = player::runLoadingSequence(runtime, progress);
  ASSERT_TRUE(startTick.has_value());

  // The bar advances once after the fade-in, after each program, after the targets, after the
  // first draw of every pass and the warm-up frame (before the clock starts), and after the
  // music has started.
  std::vector<std::string> expected = {"loadingProgram", "step"};
  for (int i = 0; i < 25; ++i) expected.insert(expected.end(), {"program " + std::to_string(i), "step"});
  expected.insert(expected.end(), {"targets", "step", "firstDraws", "warmUp", "step", "music", "step"});
  EXPECT_EQ(runtime.callsWithout("fade"), expected);

  ASSERT_EQ(runtime.frames.size(), 1u);
  EXPECT_EQ(runtime.frames[0].seconds, 0.0f);
  EXPECT_EQ(runtime.frames[0].beats, 0.0f);

  float expectedProgress = 0.0f;
  for (int i = 0; i < 29; ++i) expectedProgress += 0.033333335f;
  EXPECT_EQ(progress, expectedProgress);
  EXPECT_LT(progress, 0.97f);
  EXPECT_GT(progress, 0.96f);
  EXPECT_EQ(runtime.progresses.back(), progress);

  // The clock is read right after the music starts.
  EXPECT_EQ(*startTick, runtime.clock - runtime.tickStep);
}

TEST(LoadingSequence, LooksForARequestToEndAfterEveryLoadingFrame) {
  FakeRuntime runtime;
  runtime.tickStep = 50;
  runtime.tracePolls = true;
  float progress = 0.0f;
  ASSERT_TRUE(player::runLoadingSequence(runtime, progress).has_value());
  const std::vector<std::string>& calls = runtime.calls;
  int loadingFrames = 0;
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i] != "step" && calls[i] != "fade") continue;
    ++loadingFrames;
    ASSERT_LT(i + 1, calls.size());
    EXPECT_EQ(calls[i + 1], "poll") << "after loading frame " << loadingFrames;
  }
  EXPECT_EQ(runtime.polls, loadingFrames);
}

// A request to end (Escape or a signal) anywhere in loading ends it right there: nothing more is
// built or drawn, and the music is not started unless it already was.
TEST(LoadingSequence, ARequestToEndStopsLoadingAtOnce) {
  FakeRuntime full;
  full.tickStep = 50;
  float fullProgress = 0.0f;
  player::runLoadingSequence(full, fullProgress);
  const int pollCount = full.polls;
  for (int stopAt : {0, 1, 2, pollCount - 4, pollCount - 2, pollCount - 1}) {
    FakeRuntime runtime;
    runtime.tickStep = 50;
    runtime.tracePolls = true;
    runtime.stopAtPoll = stopAt;
    float progress = 0.0f;
    EXPECT_FALSE(player::runLoadingSequence(runtime, progress).has_value()) << "stop at poll " << stopAt;
    EXPECT_EQ(runtime.polls, stopAt + 1);
    EXPECT_EQ(runtime.calls.back(), "stop") << "stop at poll " << stopAt;
  }
}

TEST(LoadingSequence, FadeInStartsAtZeroAndNeverDrawsFullFadeInsideItsLoop) {
  for (std::uint32_t step : {0u + 1u, 7u, 50u, 249u, 250u, 1000u}) {
    FakeRuntime runtime;
    runtime.tickStep = step;
    float progress = 0.0f;
    player::runLoadingSequence(runtime, progress);
    const size_t fadeFrames = runtime.fades.size() - 29;  // the rest are loading steps at 1.0
    ASSERT_GE(fadeFrames, 1u) << "step " << step;
    EXPECT_EQ(runtime.fades[0], 0.0f) << "step " << step;
    for (size_t i = 0; i < fadeFrames; ++i) {
      EXPECT_LT(runtime.fades[i], 1.0f) << "step " << step;
      EXPECT_EQ(runtime.progresses[i], 0.0f);
      // Each later frame reads the clock once more: elapsed milliseconds times 0.004 in floats.
      if (i > 0) {
        EXPECT_EQ(runtime.fades[i], static_cast<float>(step * i) * 0.004f) << "step " << step;
      }
    }
    for (size_t i = fadeFrames; i < runtime.fades.size(); ++i) EXPECT_EQ(runtime.fades[i], 1.0f);
  }
}

TEST(FrameLoop, EndsAtBeat222WithoutPresentingThatFrame) {
  FakeRuntime runtime;
  runtime.tickStep = 1000;
  const auto end = player::runFrameLoop(runtime, 0);
  EXPECT_EQ(end, player::ShowEnd::kTimelineOver);
  ASSERT_FALSE(runtime.frames.empty());
  EXPECT_GE(runtime.frames.back().beats, 222.0f);
  EXPECT_EQ(runtime.presents, static_cast<int>(runtime.frames.size()) - 1);
  for (const Frame& f : runtime.frames) EXPECT_EQ(f.mode, player::FrameMode::kShow);
}

TEST(FrameLoop, EscapeEndsTheShowAfterPresenting) {
  FakeRuntime runtime;
  runtime.tickStep = 16;
  runtime.escapeAfterPresents = 3;
  EXPECT_EQ(player::runFrameLoop(runtime, 0), player::ShowEnd::kStopped);
  EXPECT_EQ(runtime.presents, 3);
  EXPECT_EQ(runtime.frames.size(), 3u);
}

TEST(FrameLoop, DrainsMessagesBeforeEveryFrame) {
  FakeRuntime runtime;
  runtime.tickStep = 20000;
  player::runFrameLoop(runtime, 0);
  for (size_t i = 0; i + 1 < runtime.calls.size(); i += 2) {
    EXPECT_EQ(runtime.calls[i], "drain");
    EXPECT_EQ(runtime.calls[i + 1], "frame");
  }
}

TEST(FrameLoop, ClockWrapDuringTheShowIsHarmless) {
  FakeRuntime runtime;
  const std::uint32_t startTick = std::numeric_limits<std::uint32_t>::max() - 500;
  runtime.clock = startTick;
  runtime.tickStep = 100;
  runtime.escapeAfterPresents = 20;  // runs 2 s, across the wrap
  player::runFrameLoop(runtime, startTick);
  ASSERT_EQ(runtime.frames.size(), 20u);
  for (size_t i = 0; i < runtime.frames.size(); ++i) {
    EXPECT_FLOAT_EQ(runtime.frames[i].seconds, 0.1f * static_cast<float>(i));
  }
}

}  // namespace
