// What splitting a capture into shards costs: every shard is a process that pays a fixed cost
// before and after its frames, on top of what the frames themselves cost. This measures that
// fixed cost beside the cost of one frame at 320x180 and 1280x720, and from them the smallest
// shard that keeps the fixed cost under 5 % of the shard, and the speed-up to expect for the
// whole show (30 fps) on 8 and 32 machines.
//
// BM_ShardFixedCost takes the fixed cost apart inside this process (times in seconds):
//   window_s     SDL and the GL context (measured once, at the first size run)
//   identity_s   hashing the executable for the segment's build identity
//   startup_s    programs, render targets and the warm-up frame that generates the textures
//   replay_s     replaying the uniforms of every earlier scene before a shard starting in the
//                last scene, the longest replay
//   compile_s    the first frame of a scene minus the next one: llvmpipe compiles a program at
//                its first draw (Mesa's shader cache on disk cuts that on later runs; run with
//                MESA_SHADER_CACHE_DISABLE=true for a node's first run)
//   segment_s    ffmpeg's start and finish for a one-frame segment, its hash and tagging
//   fixed_s      their sum
//   frame_s      one frame as a capture renders and reads it back, the mean over the show
//                at 30 fps, each scene's frames costing what a frame in it measured (after
//                a first frame there, so no compiling)
//   min_shard_frames  the fewest frames for which fixed_s stays under 5 % of a shard
//   speedup_8, speedup_32  one machine's time for the whole show at 30 fps over the time of
//                M machines with one shard each: scenes differ in cost, so the slowest shard
//                sets the pace; _4x_shards: with four shards per machine, each machine taking
//                the next shard when free. The join (a few seconds) is left out
// BM_ShardProcess checks the sum from outside: it runs `showtool capture --shard 0/1` for one
// frame and for a few frames starting in the last scene, and fits time = fixed + n x frame.
// The cpu_ counters of both repeat the figures in CPU time (of the process with llvmpipe's
// threads, and of the ffmpeg children): on a machine shared with other work they move far
// less than wall time does, and they show the work a machine of its own would do.
//
//   SDL_VIDEODRIVER=offscreen ./bench/shard_bench
//   SDL_VIDEODRIVER=offscreen MESA_SHADER_CACHE_DISABLE=true ./bench/shard_bench
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <queue>
#include <string>
#include <vector>

#include "player/curves.h"
#include "show/timeline.h"
#include "tools/showtool/core/build_identity.h"
#include "tools/showtool/core/show_time.h"
#include "tools/showtool/media/encoder.h"
#include "tools/showtool/media/segment_file.h"
#include "tools/showtool/render/capture_pipeline.h"
#include "tools/showtool/render/renderer.h"

namespace {

const showtool::FrameRate kRate{30, 1};
constexpr showtool::Size kLargest{1280, 720};
constexpr int kLastScene = show::kSceneCount - 1;

double secondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double sceneStartSeconds(int scene) {
  return show::SceneTable[scene].startBeat / 1.4 + 0.05;  // a little inside, clear of rounding
}

double childrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

double ownCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);  // every thread, llvmpipe's rasterisers included
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// Wall time, and CPU time of this process and the children it waited for (ffmpeg).
struct Cost {
  double wall = 0, cpu = 0;
  Cost operator+(const Cost& other) const { return {wall + other.wall, cpu + other.cpu}; }
  Cost operator-(const Cost& other) const { return {wall - other.wall, cpu - other.cpu}; }
};

Cost costOf(const std::function<void()>& work) {
  const double cpuBefore = ownCpuSeconds() + childrenCpuSeconds();
  const double wall = secondsOf(work);
  return {wall, ownCpuSeconds() + childrenCpuSeconds() - cpuBefore};
}

void reportShardFigures(benchmark::State& state, const std::string& prefix, double fixed, double frame) {
  state.counters[prefix + "fixed_s"] = fixed;
  state.counters[prefix + "frame_s"] = frame;
  state.counters[prefix + "min_shard_frames"] = std::ceil(19.0 * fixed / frame);
}

// Wall time of a whole-show capture split into `shards` shards and run on `machines`
// machines that each take the next shard when free, as Slurm starts array tasks: every
// shard costs `fixed` plus its frames, each frame its scene's cost.
double clusterRunSeconds(const std::vector<double>& sceneFrameSeconds, double fixed, int machines,
                         int shards) {
  const showtool::CaptureSpan show = showtool::spanOf(0.0, showtool::kShowEndSeconds, kRate);
  std::priority_queue<double, std::vector<double>, std::greater<>> freeAt;
  for (int m = 0; m < machines; ++m) freeAt.push(0.0);
  double end = 0.0;
  for (int k = 0; k < shards; ++k) {
    const showtool::CaptureSpan part = showtool::shardOf(show, {k, shards});
    double cost = fixed;
    for (long long n = part.firstFrame; n < part.firstFrame + part.frameCount; ++n) {
      cost += sceneFrameSeconds[player::findScene(showtool::timeOfFrame(n, kRate.num, kRate.den).beats)];
    }
    const double start = freeAt.top();
    freeAt.pop();
    freeAt.push(start + cost);
    end = std::max(end, start + cost);
  }
  return end;
}

// Speed-ups over one machine for the whole show at 30 fps: one shard per machine, and four
// per machine (the slowest shard weighs less when machines pick up shards as they finish).
void reportSpeedups(benchmark::State& state, const std::string& prefix,
                    const std::vector<double>& sceneFrameSeconds, double fixed) {
  const double oneMachine = clusterRunSeconds(sceneFrameSeconds, fixed, 1, 1);
  for (int machines : {8, 32}) {
    const std::string name = prefix + "speedup_" + std::to_string(machines);
    state.counters[name] = oneMachine / clusterRunSeconds(sceneFrameSeconds, fixed, machines, machines);
    state.counters[name + "_4x_shards"] =
        oneMachine / clusterRunSeconds(sceneFrameSeconds, fixed, machines, 4 * machines);
  }
}

void BM_ShardFixedCost(benchmark::State& state) {
  const showtool::Size size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
  static const Cost window = costOf([] { showtool::openRenderWindow(kLargest); });
  static const Cost identity = costOf([] { showtool::buildIdentity(); });
  const std::string video = "/tmp/shard_bench_" + std::to_string(getpid()) + ".mp4";
  const std::string segment = "/tmp/shard_bench_" + std::to_string(getpid()) + "_tagged.mp4";

  Cost startup, replay, compile, segmentCost;
  std::vector<Cost> sceneFrame(show::kSceneCount);
  for (auto _ : state) {
    std::optional<showtool::ShowRenderer> renderer;
    startup = costOf([&] {
      renderer.emplace(showtool::RendererSettings{.screen = size});
      glFinish();
    });
    const showtool::CaptureSpan last =
        showtool::spanOf(sceneStartSeconds(kLastScene), sceneStartSeconds(kLastScene) + 0.1, kRate);
    const player::ShowTime firstTime = showtool::timeOfFrame(last.firstFrame, kRate.num, kRate.den);
    replay = costOf([&] { renderer->catchUpTo(firstTime); });
    const auto renderOne = [&](long long n) {
      return costOf([&] {
        showtool::CaptureSpan one = last;
        one.firstFrame = n;
        one.frameCount = 1;
        showtool::captureFrames(*renderer, one, [](long long, const std::vector<std::uint8_t>&) {}, {});
      });
    };
    const Cost firstFrame = renderOne(last.firstFrame);
    compile = firstFrame - renderOne(last.firstFrame + 1);

    segmentCost = costOf([&] {
      showtool::Encoder encoder({size, kRate, video, "", 0.0, 1.0 / 30.0, 18});
      const std::vector<std::uint8_t> black(static_cast<std::size_t>(size.width) * size.height * 3);
      encoder.write(black.data(), black.size());
      encoder.finish();
      showtool::SegmentInfo info;
      info.size = size;
      info.span = last;
      info.frames = last;
      showtool::writeTaggedSegment(video, segment, info);
    });

    // A fresh renderer (no replay state) walks the scenes in order: a first frame in each,
    // then the timed one.
    renderer.emplace(showtool::RendererSettings{.screen = size});
    for (int scene = 0; scene < show::kSceneCount; ++scene) {
      const long long n =
          showtool::spanOf(sceneStartSeconds(scene), sceneStartSeconds(scene) + 0.1, kRate).firstFrame;
      renderOne(n);
      sceneFrame[scene] = renderOne(n + 1);
    }
  }
  std::remove(video.c_str());
  std::remove(segment.c_str());
  state.counters["window_s"] = window.wall;
  state.counters["identity_s"] = identity.wall;
  state.counters["startup_s"] = startup.wall;
  state.counters["replay_s"] = replay.wall;
  state.counters["compile_s"] = compile.wall;
  state.counters["segment_s"] = segmentCost.wall;
  const Cost fixed = window + identity + startup + replay + compile + segmentCost;
  const double showFrames =
      static_cast<double>(showtool::spanOf(0.0, showtool::kShowEndSeconds, kRate).frameCount);
  for (const auto& [prefix, pick] :
       {std::pair{std::string(""), &Cost::wall}, {std::string("cpu_"), &Cost::cpu}}) {
    std::vector<double> perScene;
    for (const Cost& cost : sceneFrame) perScene.push_back(cost.*pick);
    reportShardFigures(state, prefix, fixed.*pick, clusterRunSeconds(perScene, 0.0, 1, 1) / showFrames);
    reportSpeedups(state, prefix, perScene, fixed.*pick);
  }
}

struct ProcessCost {
  double seconds = 0, cpuSeconds = 0;
};

// `showtool capture --shard 0/1` of `frames` frames from the start of the last scene.
ProcessCost shardProcessCost(showtool::Size size, int frames) {
  const std::string out = "/tmp/shard_bench_process_" + std::to_string(getpid()) + ".mp4";
  char from[32], to[32], sizeText[32];
  std::snprintf(from, sizeof from, "%.6f", sceneStartSeconds(kLastScene));
  std::snprintf(to, sizeof to, "%.6f", sceneStartSeconds(kLastScene) + (frames - 0.5) / 30.0);
  std::snprintf(sizeText, sizeof sizeText, "%dx%d", size.width, size.height);
  const double cpuBefore = childrenCpuSeconds();
  const double seconds = secondsOf([&] {
    const pid_t child = fork();
    if (child == 0) {
      execl(SHOWTOOL_PATH, "showtool", "capture", "--shard", "0/1", "--fps", "30", "--from", from, "--to", to,
            "--size", sizeText, "--quiet", "--out", out.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "showtool capture failed\n");
  });
  std::remove(out.c_str());
  return {seconds, childrenCpuSeconds() - cpuBefore};
}

void BM_ShardProcess(benchmark::State& state) {
  const showtool::Size size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
  const int frames = static_cast<int>(state.range(2));
  ProcessCost one, many;
  for (auto _ : state) {
    one = shardProcessCost(size, 1);
    many = shardProcessCost(size, frames);
  }
  const double frame = (many.seconds - one.seconds) / (frames - 1);
  const double cpuFrame = (many.cpuSeconds - one.cpuSeconds) / (frames - 1);
  state.counters["one_frame_shard_s"] = one.seconds;
  reportShardFigures(state, "cpu_", one.cpuSeconds - cpuFrame, cpuFrame);
  reportShardFigures(state, "", one.seconds - frame, frame);
}

BENCHMARK(BM_ShardFixedCost)->Args({1280, 720})->Args({320, 180})->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ShardProcess)
    ->Args({320, 180, 31})  // width, height, frames of the longer shard
    ->Args({1280, 720, 6})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
