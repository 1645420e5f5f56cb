// Reads a log written by the preloaded frame_log library (see frame_log.cpp) from one player
// run and prints what bench/frame_pacing.sh reports: the loading time, the longest waits between
// two stop checks during loading (wall and CPU time) and the loading step each falls in, and,
// when the run went on into the show, the frame times: median, 99th percentile and the worst frames with
// their scene and beat, in wall time and in the process's CPU time (all threads), which a machine shared with
// other work disturbs far less.
//
//   frame_pacing_report LOG
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "player/curves.h"
#include "player/show_time.h"

namespace {

struct Event {
  std::string name;
  double ms;     // wall time from the process's start
  double cpuMs;  // CPU time of the process so far
};

constexpr int kLoadingFrames = 29;  // presented loading steps; the last follows the show's start

std::vector<Event> readLog(const char* path) {
  std::ifstream in(path);
  std::vector<Event> events;
  std::string line;
  long long origin = -1;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Event e;
    long long ns = 0, cpuNs = 0;
    if (!(fields >> e.name >> ns)) continue;
    fields >> cpuNs;
    if (origin < 0) origin = ns;
    e.ms = (ns - origin) / 1e6;
    e.cpuMs = cpuNs / 1e6;
    events.push_back(e);
  }
  return events;
}

// What the loading sequence does just before the loading frame that is `fromEnd` frames before
// the last one presented ahead of the show's start (0 = that last one, the warm-up's step).
std::string loadingStepBefore(int fromEnd) {
  const int step = kLoadingFrames - 1 - fromEnd;  // 1-based loading step
  if (step < 1) return "fade-in";
  if (step == 1) return "fade-in and first step";
  if (step <= 26) return "building program " + std::to_string(step - 2);
  if (step == 27) return "creating render targets";
  return "warm-up frame and first draws";
}

double percentile(const std::vector<double>& sorted, double p) {
  const std::size_t i = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[std::min(i, sorted.size() - 1)];
}

struct Frame {
  double ms;
  double cpuMs;
  double startedAt;  // show time, ms
};

void printFrames(std::vector<Frame> frames, double Frame::*time, const char* what) {
  std::vector<double> sorted;
  for (const Frame& f : frames) sorted.push_back(f.*time);
  std::sort(sorted.begin(), sorted.end());
  const double median = percentile(sorted, 0.5);
  const auto over = std::count_if(sorted.begin(), sorted.end(), [&](double t) { return t > 3 * median; });
  std::printf(
      "  show, %s: %zu frames, median %.1f ms, 99th percentile %.1f ms, worst %.1f ms = %.1f x median; "
      "%td frames above 3 x median\n",
      what, frames.size(), median, percentile(sorted, 0.99), sorted.back(), sorted.back() / median, over);
  std::sort(frames.begin(), frames.end(), [&](const Frame& a, const Frame& b) { return a.*time > b.*time; });
  for (std::size_t i = 0; i < frames.size() && i < 3; ++i) {
    const player::ShowTime t = player::showTimeAt(static_cast<std::uint32_t>(frames[i].startedAt));
    std::printf("    %7.1f ms  scene %d, beat %.1f (%.2f s)\n", frames[i].*time, player::findScene(t.beats),
                t.beats, t.seconds);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: frame_pacing_report LOG\n");
    return 2;
  }
  const std::vector<Event> events = readLog(argv[1]);
  auto start = std::find_if(events.begin(), events.end(), [](const Event& e) { return e.name == "start"; });
  if (start == events.end()) {
    std::fprintf(stderr, "%s: the show never started\n", argv[1]);
    return 1;
  }
  const double startMs = start->ms;
  std::vector<const Event*> loadingSwaps, showSwaps;
  for (const Event& e : events) {
    if (e.name == "swap") (e.ms < startMs ? loadingSwaps : showSwaps).push_back(&e);
  }
  std::printf(
      "  loading: %.2f s from the process's start to the show's (%.2f s of CPU; first loading frame at %.2f "
      "s)\n",
      startMs / 1e3, start->cpuMs / 1e3, loadingSwaps.empty() ? 0.0 : loadingSwaps.front()->ms / 1e3);

  // The longest stretches in which Escape cannot be seen. During a program's build and the
  // drawing step the player's watch thread makes the checks, every 20 ms, whatever the driver
  // does meanwhile, so single draws no longer show here.
  struct Wait {
    double ms;
    double cpuMs;
    double at;
  };
  std::vector<Wait> waits;
  const Event* lastCheck = nullptr;
  for (const Event& e : events) {
    if (e.ms > startMs) break;
    if (e.name == "check") {
      if (lastCheck) waits.push_back({e.ms - lastCheck->ms, e.cpuMs - lastCheck->cpuMs, e.ms});
      lastCheck = &e;
    }
  }
  std::sort(waits.begin(), waits.end(), [](const Wait& a, const Wait& b) { return a.ms > b.ms; });
  std::printf("  longest waits between two stop checks while loading:");
  for (std::size_t i = 0; i < waits.size() && i < 4; ++i) {
    const int fromEnd =
        static_cast<int>(std::count_if(loadingSwaps.begin(), loadingSwaps.end(),
                                       [&](const Event* s) { return s->ms >= waits[i].at; })) -
        1;
    std::printf("%s %.0f ms (%.0f ms of CPU; %s)", i ? "," : "", waits[i].ms, waits[i].cpuMs,
                loadingStepBefore(fromEnd).c_str());
  }
  std::printf("\n");

  if (showSwaps.size() < 2) return 0;
  // Frame k runs from the swap before it (the last loading frame for the first) to its own.
  std::vector<Frame> frames;
  const Event* last = loadingSwaps.empty() ? &*start : loadingSwaps.back();
  for (const Event* s : showSwaps) {
    frames.push_back({s->ms - last->ms, s->cpuMs - last->cpuMs, std::max(0.0, last->ms - startMs)});
    last = s;
  }
  printFrames(frames, &Frame::ms, "wall time");
  if (last->cpuMs > 0) printFrames(frames, &Frame::cpuMs, "process CPU time");
  return 0;
}
