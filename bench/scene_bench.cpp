// Time of the scene passes on this machine's driver: the G-buffer pass, the reflection pass,
// the four reflection blurs, the composite and the copy, for a city beat (scene 0) and a water
// beat (scene 7), at 320 x 180 and 640 x 360; and, for scale, the whole frame.
//
//   SDL_VIDEODRIVER=offscreen ./bench/scene_bench
//
// Each figure is milliseconds of wall time per frame, glFinish included, so it is what the
// GPU (here llvmpipe on the CPU) takes, not what the CPU spends submitting. The counter
// process_cpu_ms adds the CPU time of every thread of the process (llvmpipe's rasteriser
// threads included) per frame: on a machine shared with other work it moves far less than
// the wall time does.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include "player/curves.h"
#include "player/frame_renderer.h"
#include "player/gpu_resources.h"
#include "player/show_time.h"
#include "show/passes.h"
#include "show/program_table.h"
#include "show/timeline.h"
#include "tests/support/gl_rig.h"

namespace {

constexpr float kCityBeat = 7.0f;    // scene 0
constexpr float kWaterBeat = 72.0f;  // scene 7
constexpr int kFirstScenePass = 2;   // position of the G-buffer pass in either pass list
constexpr int kScenePassCount = 8;   // G-buffer, reflections, four blurs, composite, copy

// The show's GPU objects at one screen size, with the generated textures made by the warm-up
// frame, kept for the whole run.
player::GpuState& showAt(int width, int height) {
  static std::map<std::pair<int, int>, player::GpuState> states;
  auto [it, created] = states.try_emplace({width, height});
  player::GpuState& gpu = it->second;
  if (created) {
    rig::buildShow(gpu, width, height);
    player::renderFrame(gpu, 0.0f, 0.0f, player::FrameMode::kWarmUp);
  }
  return gpu;
}

double processCpuMilliseconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-3;
}

// Runs `frame` once untimed (the driver compiles a program at its first draw; that stays out
// of the figures), then in the timed loop.
template <typename Frame>
void timeFrames(benchmark::State& state, Frame frame) {
  frame();
  const double cpuBefore = processCpuMilliseconds();
  for (auto _ : state) frame();
  state.counters["process_cpu_ms"] =
      benchmark::Counter(processCpuMilliseconds() - cpuBefore, benchmark::Counter::kAvgIterations);
}

void scenePasses(benchmark::State& state, float beats) {
  player::GpuState& gpu = showAt(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const int scene = player::findScene(beats);
  const std::span<const std::int32_t> passes = show::passList(scene);
  timeFrames(state, [&] {
    // Every program then holds this beat's uniforms, exactly as a frame would leave them.
    player::replayFrameUniforms(gpu, beats / player::kBeatsPerSecond, beats);
    for (int n = 0; n < kScenePassCount; ++n) {
      const int pass = passes[kFirstScenePass + n];
      glUseProgram(gpu.programs[show::PassTable[pass].programIndex]);
      player::drawPass(gpu, pass);
    }
    glFinish();
  });
}

void wholeFrame(benchmark::State& state, float beats) {
  player::GpuState& gpu = showAt(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  timeFrames(state, [&] {
    player::renderFrame(gpu, beats / player::kBeatsPerSecond, beats, player::FrameMode::kShow);
    glFinish();
  });
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Args({320, 180})->Args({640, 360});
  b->ArgNames({"w", "h"});
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);
  b->ComputeStatistics("min",
                       [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
  b->ReportAggregatesOnly(true);
}

BENCHMARK_CAPTURE(scenePasses, city, kCityBeat)->Apply(sizes);
BENCHMARK_CAPTURE(scenePasses, water, kWaterBeat)->Apply(sizes);
BENCHMARK_CAPTURE(wholeFrame, city, kCityBeat)->Apply(sizes);
BENCHMARK_CAPTURE(wholeFrame, water, kWaterBeat)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
