// What capturing costs on top of rendering: the same frames rendered alone (each finished
// with glFinish) and captured through the pixel-buffer read-back, the writer thread and
// ffmpeg's libx264 (goal: at most 1.1 per frame).
//
// A capture also has costs that do not grow with its length: starting ffmpeg, and at the end
// x264 encoding the frames it held back for its look-ahead and ffmpeg writing the file. Over a
// short span they weigh on the ratio (12 frames at 320x180 read 1.20 where 120 read 1.07 on a
// faster machine), so each size runs a short and a long span and the per-frame figures come
// from the difference between them:
//   capture_over_render   per-frame capture time over per-frame render time
//   short_span_ratio      the whole short capture over its rendering, fixed costs included
//   readback_over_render  per-frame, with a writer that drops the frames: the read-back and
//                         hand-over alone
//   capture_fixed_ms      what a capture costs beyond its frames (the fit's intercept)
//   ffmpeg_start_ms       starting ffmpeg (the spawn; its set-up overlaps rendering)
//   ffmpeg_finish_ms      from the last frame handed over to ffmpeg's exit
//
//   SDL_VIDEODRIVER=offscreen ./capture_bench
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "player/show_time.h"
#include "tools/showtool/media/encoder.h"
#include "tools/showtool/render/capture_pipeline.h"
#include "tools/showtool/render/renderer.h"

namespace {

constexpr showtool::Size kLargest{640, 360};
constexpr double kFrom = 30.0;  // seconds: scene 5, a city scene with lights and bloom
const showtool::FrameRate kRate{30, 1};

double secondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct SpanTimes {
  double render = 0, readBack = 0, capture = 0, start = 0, finish = 0;
};

SpanTimes timeSpan(showtool::ShowRenderer& renderer, showtool::Size size, const showtool::CaptureSpan& span,
                   const std::string& video) {
  SpanTimes times;
  times.render = secondsOf([&] {
    for (long long i = 0; i < span.frameCount; ++i) {
      renderer.render(player::timeOfFrame(span.firstFrame + i, kRate.num, kRate.den));
      glFinish();
    }
  });
  times.readBack = secondsOf([&] {
    showtool::captureFrames(renderer, span, [](long long, const std::vector<std::uint8_t>&) {}, {});
  });
  std::optional<showtool::Encoder> encoder;
  times.capture = secondsOf([&] {
    times.start = secondsOf([&] {
      encoder.emplace(
          showtool::EncoderRequest{size, kRate, video, "", span.firstSeconds(), span.durationSeconds()});
    });
    showtool::captureFrames(
        renderer, span,
        [&](long long, const std::vector<std::uint8_t>& rgb) { encoder->write(rgb.data(), rgb.size()); }, {});
    times.finish = secondsOf([&] { encoder->finish(); });
  });
  return times;
}

void BM_CaptureVersusRender(benchmark::State& state) {
  const showtool::Size size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
  showtool::openRenderWindow(kLargest);  // one window; smaller screens use its lower-left corner
  showtool::ShowRenderer renderer({.screen = size});
  const showtool::CaptureSpan shortSpan = showtool::spanOf(kFrom, kFrom + state.range(2) / 30.0, kRate);
  const showtool::CaptureSpan longSpan = showtool::spanOf(kFrom, kFrom + state.range(3) / 30.0, kRate);
  const std::string video = "/tmp/capture_bench_" + std::to_string(getpid()) + ".mp4";
  renderer.render(player::timeOfFrame(shortSpan.firstFrame, kRate.num, kRate.den));  // compiles the scene
  glFinish();

  SpanTimes shortTimes, longTimes;
  for (auto _ : state) {
    const SpanTimes s = timeSpan(renderer, size, shortSpan, video);
    const SpanTimes l = timeSpan(renderer, size, longSpan, video);
    for (auto [sum, add] : {std::pair{&shortTimes, &s}, {&longTimes, &l}}) {
      sum->render += add->render;
      sum->readBack += add->readBack;
      sum->capture += add->capture;
      sum->start += add->start;
      sum->finish += add->finish;
    }
  }
  std::remove(video.c_str());
  const double runs = static_cast<double>(state.iterations());
  const double extraFrames = static_cast<double>(longSpan.frameCount - shortSpan.frameCount) * runs;
  const double renderPerFrame = (longTimes.render - shortTimes.render) / extraFrames;
  const double capturePerFrame = (longTimes.capture - shortTimes.capture) / extraFrames;
  const double readBackPerFrame = (longTimes.readBack - shortTimes.readBack) / extraFrames;
  state.counters["render_fps"] = 1.0 / renderPerFrame;
  state.counters["capture_fps"] = 1.0 / capturePerFrame;
  state.counters["capture_over_render"] = capturePerFrame / renderPerFrame;
  state.counters["readback_over_render"] = readBackPerFrame / renderPerFrame;
  state.counters["short_span_ratio"] = shortTimes.capture / shortTimes.render;
  state.counters["capture_fixed_ms"] =
      1e3 * (longTimes.capture / runs - static_cast<double>(longSpan.frameCount) * capturePerFrame);
  state.counters["ffmpeg_start_ms"] = 1e3 * (shortTimes.start + longTimes.start) / (2 * runs);
  state.counters["ffmpeg_finish_ms"] = 1e3 * (shortTimes.finish + longTimes.finish) / (2 * runs);
}

BENCHMARK(BM_CaptureVersusRender)
    ->Args({320, 180, 12, 120})  // width, height, frames of a short and a long span (in scene 5)
    ->Args({640, 360, 6, 46})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
