// Reads a log written by the preloaded frame_log library (see frame_log.cpp) from one player
// run and prints what bench/frame_pacing.sh reports: the loading time, the longest wait between
// two stop checks during loading and the loading step it falls in, the longest single draw of
// the warm-up step, and, when the run went on into the show, the frame times: median, 99th
// percentile and the worst frames with their scene and beat.
//
//   frame_pacing_report LOG
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "player/curves.h"
#include "player/show_sequence.h"

namespace {

struct Event {
  std::string name;
  double ms;  // from the process's start
};

constexpr int kLoadingFrames = 29;  // presented loading steps; the last follows the show's start

std::vector<Event> readLog(const char* path) {
  std::ifstream in(path);
  std::vector<Event> events;
  std::string name;
  long long ns = 0, origin = -1;
  while (in >> name >> ns) {
    if (origin < 0) origin = ns;
    events.push_back({name, (ns - origin) / 1e6});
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

double percentile(std::vector<double> sorted, double p) {
  const std::size_t i = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[std::min(i, sorted.size() - 1)];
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
  std::vector<double> loadingSwaps, showSwaps;
  for (const Event& e : events) {
    if (e.name == "swap") (e.ms < startMs ? loadingSwaps : showSwaps).push_back(e.ms);
  }
  std::printf("  loading: %.2f s from the process's start to the show's (first loading frame at %.2f s)\n",
              startMs / 1e3, loadingSwaps.empty() ? 0.0 : loadingSwaps.front() / 1e3);

  // The longest stretch in which Escape cannot be seen, and the single longest draw of the
  // warm-up step (between its two last loading frames, every stop check marks a draw's end).
  double longestWait = 0, longestWaitAt = 0, longestDraw = 0;
  double lastCheck = -1, lastMark = -1;
  const double warmUpFrom = loadingSwaps.size() >= 2 ? loadingSwaps[loadingSwaps.size() - 2] : startMs;
  const double warmUpTo = loadingSwaps.empty() ? startMs : loadingSwaps.back();
  for (const Event& e : events) {
    if (e.ms > startMs) break;
    if (e.name == "check") {
      if (lastCheck >= 0 && e.ms - lastCheck > longestWait) {
        longestWait = e.ms - lastCheck;
        longestWaitAt = e.ms;
      }
      lastCheck = e.ms;
    }
    if ((e.name == "check" || e.name == "swap") && e.ms >= warmUpFrom && e.ms <= warmUpTo) {
      if (lastMark >= 0) longestDraw = std::max(longestDraw, e.ms - lastMark);
      lastMark = e.ms;
    }
  }
  const int fromEnd = static_cast<int>(
      std::count_if(loadingSwaps.begin(), loadingSwaps.end(), [&](double s) { return s >= longestWaitAt; })) - 1;
  std::printf("  longest wait between two stop checks while loading: %.0f ms (%s)\n", longestWait,
              loadingStepBefore(fromEnd).c_str());
  std::printf("  longest single draw of the warm-up step: %.0f ms\n", longestDraw);

  if (showSwaps.size() < 2) return 0;
  // Frame k runs from the swap before it (the last loading frame for the first) to its own.
  struct Frame {
    double ms;
    double startedAt;  // show time
  };
  std::vector<Frame> frames;
  double last = loadingSwaps.empty() ? startMs : loadingSwaps.back();
  for (double s : showSwaps) {
    frames.push_back({s - last, std::max(0.0, last - startMs)});
    last = s;
  }
  std::vector<double> sorted;
  for (const Frame& f : frames) sorted.push_back(f.ms);
  std::sort(sorted.begin(), sorted.end());
  const double median = percentile(sorted, 0.5);
  std::printf("  show: %zu frames, median %.1f ms, 99th percentile %.1f ms, worst %.1f ms = %.1f x median\n",
              frames.size(), median, percentile(sorted, 0.99), sorted.back(), sorted.back() / median);
  std::sort(frames.begin(), frames.end(), [](const Frame& a, const Frame& b) { return a.ms > b.ms; });
  const auto over = std::count_if(frames.begin(), frames.end(), [&](const Frame& f) { return f.ms > 3 * median; });
  std::printf("  frames above 3 x median: %td\n", over);
  for (std::size_t i = 0; i < frames.size() && i < 5; ++i) {
    const player::ShowTime t = player::showTimeAt(static_cast<std::uint32_t>(frames[i].startedAt));
    std::printf("    %7.1f ms  scene %d, beat %.1f (%.2f s)\n", frames[i].ms, player::findScene(t.beats), t.beats,
                t.seconds);
  }
  return 0;
}
