// What capturing costs on top of rendering: the same frames rendered alone (each finished
// with glFinish) and captured through the pixel-buffer read-back, the writer thread and
// ffmpeg's libx264. Reports frames per second of both and their ratio (goal: at most 1.1).
// The capture time runs from the first frame to ffmpeg's exit; starting ffmpeg is a fixed cost
// of a whole capture and stays out. readback_over_render is the same capture with a writer
// that drops the frames: the cost of the read-back and the hand-over alone.
//
//   SDL_VIDEODRIVER=offscreen ./capture_bench
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "tools/showtool/render/capture_pipeline.h"
#include "tools/showtool/media/encoder.h"
#include "tools/showtool/render/renderer.h"
#include "tools/showtool/cli/show_time.h"

namespace {

constexpr showtool::Size kLargest{640, 360};
constexpr double kFrom = 30.0;  // seconds: scene 5, a city scene with lights and bloom
const showtool::FrameRate kRate{30, 1};

double secondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CaptureVersusRender(benchmark::State& state) {
  const showtool::Size size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
  showtool::openRenderWindow(kLargest);  // one window; smaller screens use its lower-left corner
  showtool::ShowRenderer renderer(size);
  const showtool::CaptureSpan span = showtool::spanOf(kFrom, kFrom + state.range(2) / 30.0, kRate);
  const std::string video = "/tmp/capture_bench_" + std::to_string(getpid()) + ".mp4";

  double renderSeconds = 0.0, readBackSeconds = 0.0, captureSeconds = 0.0;
  long long frames = 0;
  for (auto _ : state) {
    renderSeconds += secondsOf([&] {
      for (long long i = 0; i < span.frameCount; ++i) {
        renderer.render(showtool::timeOfFrame(span.firstFrame + i, kRate.num, kRate.den));
        glFinish();
      }
    });
    readBackSeconds += secondsOf([&] {
      showtool::captureFrames(renderer, span, [](long long, const std::vector<std::uint8_t>&) {}, {});
    });
    showtool::Encoder encoder({size, kRate, video, "", span.firstSeconds(), span.durationSeconds()});
    captureSeconds += secondsOf([&] {
      showtool::captureFrames(
          renderer, span,
          [&](long long, const std::vector<std::uint8_t>& rgb) { encoder.write(rgb.data(), rgb.size()); },
          {});
      encoder.finish();
    });
    frames += span.frameCount;
  }
  std::remove(video.c_str());
  state.counters["render_fps"] = frames / renderSeconds;
  state.counters["capture_fps"] = frames / captureSeconds;
  state.counters["capture_over_render"] = captureSeconds / renderSeconds;
  state.counters["readback_over_render"] = readBackSeconds / renderSeconds;
}

BENCHMARK(BM_CaptureVersusRender)
    ->Args({320, 180, 12})  // width, height, frames
    ->Args({640, 360, 6})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
