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
//   startup_loaded_s  programs, render targets and the textures read from files instead
//                (capture --textures), which needs no warm-up frame
//   replay_s     replaying the uniforms of every earlier scene before a shard starting in the
//                last scene, the longest replay
//   compile_s    the first frame of a scene minus the next one: llvmpipe compiles a program at
//                its first draw (Mesa's shader cache on disk cuts that on later runs; run with
//                MESA_SHADER_CACHE_DISABLE=true for a node's first run)
//   segment_s    ffmpeg's start and finish for a one-frame segment, its hash and tagging
//   fixed_s      their sum; fixed_loaded_s with startup_loaded_s instead of startup_s;
//                fixed_frames, fixed_loaded_frames: the same in mean frames of the show
//   frame_s      one frame as a capture renders and reads it back, the mean over the show
//                at 30 fps, each frame costing what the frames measured nearest it in its
//                scene cost (eight frames timed per scene, at 1/16, 3/16 ... 15/16 of it, after
//                a first frame there, so no compiling, in two rounds over the show and
//                averaged; linear between them), a measurement of its own, apart from the
//                table that places the shards (the table's check: the measured cost of each
//                scene and of each of 8 shards over the table's estimate, on stderr)
//   min_shard_frames  the fewest frames for which fixed_s stays under 5 % of a shard
//   speedup_8, speedup_32  one machine's time for the whole show at 30 fps over the time of
//                M machines with one shard each, shards placed by estimated cost as capture
//                places them, each frame costing what was measured near it here, each shard the
//                fixed cost with loaded textures; _4x_shards, _8x_shards: with four or eight
//                shards per machine, each machine taking the next shard when free; the job
//                that makes the textures runs first; even_: shards of equal frame counts and generated
//                textures, as before. The join (a few seconds) is left out
// BM_ShardProcess checks the sum from outside: it runs `showtool capture --shard 0/1` for one
// frame and for a few frames starting in the last scene, and fits time = fixed + n x frame;
// the third argument 1 adds --textures (made once beforehand by showtool textures).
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
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <queue>
#include <string>
#include <vector>

#include "player/curves.h"
#include "player/show_time.h"
#include "show/timeline.h"
#include "tools/showtool/core/build_identity.h"
#include "tools/showtool/media/encoder.h"
#include "tools/showtool/media/segment_file.h"
#include "tools/showtool/plan/shards.h"
#include "tools/showtool/render/capture_pipeline.h"
#include "tools/showtool/render/generated_textures.h"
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
  return player::secondsAtPlace(scene, 0.0) + 0.05;  // a little inside, clear of rounding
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

// Where the frames that stand for each scene's cost are timed: eight, evenly over the scene.
constexpr int kTimedPerScene = 8;
constexpr int kTimingRounds = 2;

double timedPlace(int i) { return (i + 0.5) / kTimedPerScene; }

long long timedFrame(int scene, int i) {
  const double seconds = player::secondsAtPlace(scene, timedPlace(i));
  return showtool::spanOf(seconds, seconds + 0.1, kRate).firstFrame;
}

// Every frame of the show at 30 fps, costing what the timed frames of its scene cost: linear
// between two of them, the nearest one's before the first and after the last.
std::vector<double> measuredFrameSeconds(const std::vector<std::array<Cost, kTimedPerScene>>& sceneFrames,
                                         double Cost::*pick) {
  double places[kTimedPerScene];
  for (int i = 0; i < kTimedPerScene; ++i) places[i] = timedPlace(i);
  const showtool::CaptureSpan show = showtool::spanOf(0.0, player::kShowEndSeconds, kRate);
  std::vector<double> seconds;
  for (long long n = show.firstFrame; n < show.firstFrame + show.frameCount; ++n) {
    const float beats = player::timeOfFrame(n, kRate.num, kRate.den).beats;
    const int scene = std::max(0, player::findScene(beats));
    double timed[kTimedPerScene];
    for (int i = 0; i < kTimedPerScene; ++i) timed[i] = sceneFrames[scene][i].*pick;
    seconds.push_back(showtool::valueAtPlace(places, timed, player::placeInScene(scene, beats)));
  }
  return seconds;
}

// How well the table that places the shards matches what was measured here: for each scene,
// and for each of 8 shards of the whole show, the measured cost over the table's estimate,
// each as a share of the whole show's (1.00: the table has it right).
void printTableCheck(const std::vector<double>& frameSeconds, showtool::Size size) {
  const showtool::CaptureSpan show = showtool::spanOf(0.0, player::kShowEndSeconds, kRate);
  std::vector<double> estimated;
  double measuredTotal = 0, estimatedTotal = 0;
  for (long long n = show.firstFrame; n < show.firstFrame + show.frameCount; ++n) {
    estimated.push_back(showtool::estimatedFrameSeconds(player::timeOfFrame(n, kRate.num, kRate.den), size));
    measuredTotal += frameSeconds[static_cast<std::size_t>(n)];
    estimatedTotal += estimated.back();
  }
  const auto ratio = [&](long long first, long long count) {
    double measured = 0, estimate = 0;
    for (long long n = first; n < first + count; ++n) {
      measured += frameSeconds[static_cast<std::size_t>(n)];
      estimate += estimated[static_cast<std::size_t>(n)];
    }
    return (measured / measuredTotal) / (estimate / estimatedTotal);
  };
  std::fprintf(stderr, "%dx%d, measured over the table's estimate, per scene:", size.width, size.height);
  long long first = show.firstFrame;
  for (int scene = 0; scene < show::kSceneCount; ++scene) {
    long long end = first;
    while (end < show.firstFrame + show.frameCount &&
           player::findScene(player::timeOfFrame(end, kRate.num, kRate.den).beats) <= scene) {
      ++end;
    }
    std::fprintf(stderr, " %.2f", ratio(first, end - first));
    first = end;
  }
  std::fprintf(stderr, "\n  per shard of 8:");
  for (const showtool::ShardPlan& plan : showtool::planShards(show, 8, size)) {
    std::fprintf(stderr, " %.2f", ratio(plan.frames.firstFrame, plan.frames.frameCount));
  }
  std::fprintf(stderr, "\n");
}

void reportShardFigures(benchmark::State& state, const std::string& prefix, double fixed, double frame) {
  state.counters[prefix + "fixed_s"] = fixed;
  state.counters[prefix + "frame_s"] = frame;
  state.counters[prefix + "min_shard_frames"] = std::ceil(19.0 * fixed / frame);
}

// Wall time of a whole-show capture split into `shards` shards and run on `machines`
// machines that each take the next shard when free, as Slurm starts array tasks: every
// shard costs `fixed` plus its frames, frame n `frameSeconds[n]`.
// Shards of equal frame counts, as capture placed them before it knew what scenes cost.
showtool::CaptureSpan evenShardOf(const showtool::CaptureSpan& span, showtool::Shard shard) {
  showtool::CaptureSpan part = span;
  part.firstFrame = span.firstFrame + span.frameCount * shard.index / shard.count;
  part.frameCount =
      span.frameCount * (shard.index + 1) / shard.count - span.frameCount * shard.index / shard.count;
  return part;
}

enum class Placement { kByCost, kEven };

// `before`: what runs before any shard starts (the job that makes the textures).
double clusterRunSeconds(const std::vector<double>& frameSeconds, double fixed, int machines, int shards,
                         showtool::Size size, Placement placement = Placement::kByCost, double before = 0.0) {
  const showtool::CaptureSpan show = showtool::spanOf(0.0, player::kShowEndSeconds, kRate);
  std::priority_queue<double, std::vector<double>, std::greater<>> freeAt;
  for (int m = 0; m < machines; ++m) freeAt.push(before);
  double end = 0.0;
  for (int k = 0; k < shards; ++k) {
    const showtool::CaptureSpan part = placement == Placement::kByCost
                                           ? showtool::shardOf(show, {k, shards}, size)
                                           : evenShardOf(show, {k, shards});
    double cost = fixed;
    for (long long n = part.firstFrame; n < part.firstFrame + part.frameCount; ++n) {
      cost += frameSeconds[static_cast<std::size_t>(n)];
    }
    const double start = freeAt.top();
    freeAt.pop();
    freeAt.push(start + cost);
    end = std::max(end, start + cost);
  }
  return end;
}

// Speed-ups over one machine for the whole show at 30 fps: one shard per machine, and four or
// eight per machine (the slowest shard weighs less when machines pick up shards as they finish).
// One machine pays the fixed cost once, with the textures generated in place; a cluster first
// makes the textures (`texturesJob`), then every shard loads them.
void reportSpeedups(benchmark::State& state, const std::string& prefix,
                    const std::vector<double>& frameSeconds, double fixed, double fixedLoaded,
                    double texturesJob, showtool::Size size) {
  const double oneMachine = clusterRunSeconds(frameSeconds, fixed, 1, 1, size);
  for (int machines : {8, 32}) {
    const std::string name = prefix + "speedup_" + std::to_string(machines);
    state.counters[name] = oneMachine / clusterRunSeconds(frameSeconds, fixedLoaded, machines, machines, size,
                                                          Placement::kByCost, texturesJob);
    for (int perMachine : {4, 8}) {
      state.counters[name + "_" + std::to_string(perMachine) + "x_shards"] =
          oneMachine / clusterRunSeconds(frameSeconds, fixedLoaded, machines, perMachine * machines, size,
                                         Placement::kByCost, texturesJob);
    }
    state.counters[prefix + "even_speedup_" + std::to_string(machines)] =
        oneMachine / clusterRunSeconds(frameSeconds, fixed, machines, machines, size, Placement::kEven);
  }
}

// `showtool textures` for `size` into a fresh folder under /tmp; returns the folder.
std::string makeTextureFiles(showtool::Size size) {
  const std::string folder = "/tmp/shard_bench_textures_" + std::to_string(getpid()) + "_" +
                             std::to_string(size.width) + "x" + std::to_string(size.height);
  const std::string sizeText = std::to_string(size.width) + "x" + std::to_string(size.height);
  const pid_t child = fork();
  if (child == 0) {
    execl(SHOWTOOL_PATH, "showtool", "textures", "--size", sizeText.c_str(), "--out", folder.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "showtool textures failed\n");
  return folder;
}

void removeTextureFiles(const std::string& folder) {
  for (const showtool::GeneratedTexture& texture : showtool::kGeneratedTextures) {
    for (const char* ending : {".pfm", "-alpha.pfm", ".png", "-alpha.png"}) {
      std::remove((folder + "/" + texture.name + ending).c_str());
    }
  }
  rmdir(folder.c_str());
}

void BM_ShardFixedCost(benchmark::State& state) {
  const showtool::Size size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
  static const Cost window = costOf([] { showtool::openRenderWindow(kLargest); });
  static const Cost identity = costOf([] { showtool::buildIdentity(); });
  const std::string video = "/tmp/shard_bench_" + std::to_string(getpid()) + ".mp4";
  const std::string segment = "/tmp/shard_bench_" + std::to_string(getpid()) + "_tagged.mp4";

  const std::string textureFolder = makeTextureFiles(size);

  Cost startup, startupLoaded, replay, compile, segmentCost;
  std::vector<std::array<Cost, kTimedPerScene>> sceneFrames(show::kSceneCount);
  for (auto _ : state) {
    std::optional<showtool::ShowRenderer> renderer;
    startupLoaded = costOf([&] {
      const showtool::GeneratedTextures textures =
          showtool::readGeneratedTextures(textureFolder, size, "--textures");
      renderer.emplace(showtool::RendererSettings{.screen = size, .generated = &textures});
      glFinish();
    });
    renderer.reset();
    startup = costOf([&] {
      renderer.emplace(showtool::RendererSettings{.screen = size});
      glFinish();
    });
    const showtool::CaptureSpan last =
        showtool::spanOf(sceneStartSeconds(kLastScene), sceneStartSeconds(kLastScene) + 0.1, kRate);
    const player::ShowTime firstTime = player::timeOfFrame(last.firstFrame, kRate.num, kRate.den);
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
    // then the timed ones; twice over the whole show, each frame costing the mean of its two
    // timings, so that a slow spell of the machine does not weigh on one scene alone.
    renderer.emplace(showtool::RendererSettings{.screen = size});
    for (auto& scene : sceneFrames) scene.fill(Cost{});
    for (int round = 0; round < kTimingRounds; ++round) {
      for (int scene = 0; scene < show::kSceneCount; ++scene) {
        renderOne(
            showtool::spanOf(sceneStartSeconds(scene), sceneStartSeconds(scene) + 0.1, kRate).firstFrame);
        std::fprintf(stderr, "%dx%d round %d scene %2d, CPU ms:", size.width, size.height, round + 1, scene);
        for (int i = 0; i < kTimedPerScene; ++i) {
          const Cost cost = renderOne(timedFrame(scene, i));
          sceneFrames[scene][i].wall += cost.wall / kTimingRounds;
          sceneFrames[scene][i].cpu += cost.cpu / kTimingRounds;
          std::fprintf(stderr, " %.0f", 1e3 * cost.cpu);
        }
        std::fprintf(stderr, "\n");
      }
    }
  }
  std::remove(video.c_str());
  std::remove(segment.c_str());
  removeTextureFiles(textureFolder);
  for (const auto& [name, cost] : {std::pair{"window_s", window},
                                   {"identity_s", identity},
                                   {"startup_s", startup},
                                   {"startup_loaded_s", startupLoaded},
                                   {"replay_s", replay},
                                   {"compile_s", compile},
                                   {"segment_s", segmentCost}}) {
    state.counters[name] = cost.wall;
    state.counters[std::string("cpu_") + name] = cost.cpu;
  }
  const Cost fixed = window + identity + startup + replay + compile + segmentCost;
  const Cost fixedLoaded = fixed - startup + startupLoaded;
  const double showFrames =
      static_cast<double>(showtool::spanOf(0.0, player::kShowEndSeconds, kRate).frameCount);
  for (const auto& [prefix, pick] :
       {std::pair{std::string(""), &Cost::wall}, {std::string("cpu_"), &Cost::cpu}}) {
    const std::vector<double> perFrame = measuredFrameSeconds(sceneFrames, pick);
    const double meanFrame = clusterRunSeconds(perFrame, 0.0, 1, 1, size) / showFrames;
    reportShardFigures(state, prefix, fixed.*pick, meanFrame);
    state.counters[prefix + "fixed_loaded_s"] = fixedLoaded.*pick;
    state.counters[prefix + "fixed_frames"] = fixed.*pick / meanFrame;
    state.counters[prefix + "fixed_loaded_frames"] = fixedLoaded.*pick / meanFrame;
    reportSpeedups(state, prefix, perFrame, fixed.*pick, fixedLoaded.*pick, (window + startup).*pick, size);
    if (prefix == "cpu_") printTableCheck(perFrame, size);
  }
}

struct ProcessCost {
  double seconds = 0, cpuSeconds = 0;
};

// `showtool capture --shard 0/1` of `frames` frames from the start of the last scene.
ProcessCost shardProcessCost(showtool::Size size, int frames, const std::string& textureFolder) {
  const std::string out = "/tmp/shard_bench_process_" + std::to_string(getpid()) + ".mp4";
  char from[32], to[32], sizeText[32];
  std::snprintf(from, sizeof from, "%.6f", sceneStartSeconds(kLastScene));
  std::snprintf(to, sizeof to, "%.6f", sceneStartSeconds(kLastScene) + (frames - 0.5) / 30.0);
  std::snprintf(sizeText, sizeof sizeText, "%dx%d", size.width, size.height);
  const double cpuBefore = childrenCpuSeconds();
  const double seconds = secondsOf([&] {
    const pid_t child = fork();
    if (child == 0) {
      if (textureFolder.empty()) {
        execl(SHOWTOOL_PATH, "showtool", "capture", "--shard", "0/1", "--fps", "30", "--from", from, "--to",
              to, "--size", sizeText, "--quiet", "--out", out.c_str(), static_cast<char*>(nullptr));
      } else {
        execl(SHOWTOOL_PATH, "showtool", "capture", "--shard", "0/1", "--fps", "30", "--from", from, "--to",
              to, "--size", sizeText, "--quiet", "--out", out.c_str(), "--textures", textureFolder.c_str(),
              static_cast<char*>(nullptr));
      }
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
  const std::string textureFolder = state.range(3) != 0 ? makeTextureFiles(size) : "";
  ProcessCost one, many;
  for (auto _ : state) {
    one = shardProcessCost(size, 1, textureFolder);
    many = shardProcessCost(size, frames, textureFolder);
  }
  if (!textureFolder.empty()) removeTextureFiles(textureFolder);
  const double frame = (many.seconds - one.seconds) / (frames - 1);
  const double cpuFrame = (many.cpuSeconds - one.cpuSeconds) / (frames - 1);
  state.counters["one_frame_shard_s"] = one.seconds;
  reportShardFigures(state, "cpu_", one.cpuSeconds - cpuFrame, cpuFrame);
  reportShardFigures(state, "", one.seconds - frame, frame);
}

BENCHMARK(BM_ShardFixedCost)->Args({1280, 720})->Args({320, 180})->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ShardProcess)
    ->Args({320, 180, 31, 0})  // width, height, frames of the longer shard, --textures
    ->Args({320, 180, 31, 1})
    ->Args({1280, 720, 6, 0})
    ->Args({1280, 720, 6, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
