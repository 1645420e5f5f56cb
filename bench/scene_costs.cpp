// Measures what a captured frame of each scene costs and rewrites the scene cost table that
// places capture shards (tools/showtool/plan/scene_costs.h):
//
//   SDL_VIDEODRIVER=offscreen build/test/bench/scene_costs tools/showtool/plan/scene_costs.h
//
// At each size it renders, in show order, an untimed frame at the start of every scene (llvmpipe
// compiles a program at its first draw) and then a timed frame at each of the table's places in
// the scene (kCostPlaces), each as a capture renders and reads it back, in three rounds over
// the whole show. A frame's cost is the median of its three CPU times of this process
// (llvmpipe's threads included), which other work on a shared machine moves far less than wall
// time, though still by a quarter in a slow spell of the host. Per scene and place,
// cost = msPerFrame + msPerMegapixel x megapixels is fitted to the sizes by least squares. Takes about ten
// minutes; the table is written whole or not at all.
#include "tools/showtool/plan/scene_costs.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "player/show_time.h"
#include "show/timeline.h"
#include "tools/showtool/core/error.h"
#include "tools/showtool/render/capture_pipeline.h"
#include "tools/showtool/render/renderer.h"
#include "tools/showtool/system/output.h"

namespace {

constexpr showtool::Size kSizes[] = {{320, 180}, {640, 360}, {1280, 720}};
constexpr double kUntimedPlace = 0.02;  // of each scene's length
constexpr int kRounds = 3;              // each frame's cost is the median of this many timings
const showtool::FrameRate kRate{30, 1};

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// The 30 fps frame nearest `place` of the way through `scene`, as a one-frame span.
showtool::CaptureSpan frameIn(int scene, double place) {
  const double seconds = player::secondsAtPlace(scene, place);
  showtool::CaptureSpan span = showtool::spanOf(seconds, seconds + 1.0 / 30.0, kRate);
  span.frameCount = 1;
  return span;
}

double frameCpuSeconds(showtool::ShowRenderer& renderer, const showtool::CaptureSpan& one) {
  const double before = cpuSeconds();
  showtool::captureFrames(renderer, one, [](long long, const std::vector<std::uint8_t>&) {}, {});
  return cpuSeconds() - before;
}

struct Sample {
  double megapixels;
  double ms;
};

struct Fit {
  double msPerFrame;
  double msPerMegapixel;
};

// Least squares of ms = a + b x megapixels; a fixed part that comes out negative is noise,
// so the line is then taken through the origin.
Fit fitLine(const std::vector<Sample>& samples) {
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const Sample& s : samples) {
    n += 1;
    sx += s.megapixels;
    sy += s.ms;
    sxx += s.megapixels * s.megapixels;
    sxy += s.megapixels * s.ms;
  }
  const double b = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  const double a = (sy - b * sx) / n;
  if (a >= 0 && b > 0) return {a, b};
  return {0.0, std::max(1.0, sxy / sxx)};
}

std::string tableText(const std::vector<Fit>& fits, const std::string& driver) {
  std::string text =
      "// What one captured frame costs to render and read back, at a few places in each scene (a\n"
      "// scene's frames differ as its camera moves and its effects come and go), as a fixed part and a\n"
      "// part per pixel, so that shards can be placed to take equal time (see shards.h). Written by\n"
      "// bench/scene_costs from frames it timed at several sizes; refresh it with\n"
      "//   SDL_VIDEODRIVER=offscreen build/test/bench/scene_costs tools/showtool/plan/scene_costs.h\n"
      "// after a change to a scene's shaders or to the frame renderer. Only the ratios between\n"
      "// scenes and sizes matter, so the machine that measured it may be any.\n"
      "#pragma once\n\nnamespace showtool {\n\nstruct SceneCost {\n  int scene;\n"
      "  double place;           // of the way through the scene, from 0 to 1\n"
      "  double msPerFrame;      // CPU milliseconds a frame there costs whatever its size\n"
      "  double msPerMegapixel;  // and CPU milliseconds per million pixels on top\n};\n\n"
      "// The same places in every scene, in this order; rows go scene by scene.\n"
      "inline constexpr double kCostPlaces[] = {";
  for (std::size_t i = 0; i < std::size(showtool::kCostPlaces); ++i) {
    char place[32];
    std::snprintf(place, sizeof place, "%s%.2g", i ? ", " : "", showtool::kCostPlaces[i]);
    text += place;
  }
  text += "};\n\n";
  text += "// Measured on " + driver + ",\n// at";
  for (const showtool::Size& size : kSizes)
    text += " " + std::to_string(size.width) + "x" + std::to_string(size.height);
  text += ".\ninline constexpr SceneCost kSceneCosts[] = {\n";
  char line[160];
  for (std::size_t row = 0; row < fits.size(); ++row) {
    std::snprintf(
        line, sizeof line, "    {.scene = %zu, .place = %.2g, .msPerFrame = %.1f, .msPerMegapixel = %.0f},\n",
        row / std::size(showtool::kCostPlaces), showtool::kCostPlaces[row % std::size(showtool::kCostPlaces)],
        fits[row].msPerFrame, fits[row].msPerMegapixel);
    text += line;
  }
  text += "};\n\n}  // namespace showtool\n";
  return text;
}

int run(const std::string& tablePath) {
  showtool::AtomicOutput table(tablePath);  // an unwritable path fails before minutes of work
  showtool::openRenderWindow(kSizes[std::size(kSizes) - 1]);
  // One list of samples per scene and place, scene by scene as the table's rows go.
  std::vector<std::vector<Sample>> samples(show::kSceneCount * std::size(showtool::kCostPlaces));
  const std::size_t places = std::size(showtool::kCostPlaces);
  for (const showtool::Size& size : kSizes) {
    const double megapixels = 1e-6 * size.width * size.height;
    showtool::ShowRenderer renderer({.screen = size});
    // rounds[r][scene x places + i]: each round walks the whole show, so that a slow spell of
    // the machine (other work on the host) spreads over every scene instead of weighing on one.
    std::vector<std::vector<double>> rounds(kRounds, std::vector<double>(samples.size()));
    for (int round = 0; round < kRounds; ++round) {
      for (int scene = 0; scene < show::kSceneCount; ++scene) {
        frameCpuSeconds(renderer, frameIn(scene, kUntimedPlace));
        std::fprintf(stderr, "%dx%d round %d scene %2d:", size.width, size.height, round + 1, scene);
        for (std::size_t i = 0; i < places; ++i) {
          const double ms = 1e3 * frameCpuSeconds(renderer, frameIn(scene, showtool::kCostPlaces[i]));
          rounds[round][scene * places + i] = ms;
          std::fprintf(stderr, " %7.1f", ms);
        }
        std::fprintf(stderr, " ms\n");
      }
    }
    for (std::size_t point = 0; point < samples.size(); ++point) {
      std::vector<double> ms;
      for (const std::vector<double>& round : rounds) ms.push_back(round[point]);
      std::sort(ms.begin(), ms.end());
      samples[point].push_back({megapixels, ms[ms.size() / 2]});  // the median
    }
  }
  std::vector<Fit> fits;
  for (const std::vector<Sample>& place : samples) fits.push_back(fitLine(place));
  const std::string text = tableText(fits, showtool::driverDescription());
  std::FILE* file = std::fopen(table.temporaryPath().c_str(), "w");
  if (!file || std::fputs(text.c_str(), file) < 0 || std::fclose(file) != 0) {
    throw showtool::ToolError("cannot write " + tablePath);
  }
  table.commit();
  std::fputs(text.c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: scene_costs TABLE.h (tools/showtool/plan/scene_costs.h)\n");
    return 2;
  }
  try {
    return run(argv[1]);
  } catch (const showtool::ToolError& error) {
    std::fprintf(stderr, "scene_costs: %s\n", error.what());
    return 1;
  }
}
