// showtool still: frames of the show as PNGs, exactly as a player that ran from the start at
// 60 frames per second would show them at those times. Several times may be given, each with
// its own --out in the same order; they render in one process (one start-up, one warm-up), in
// show order, which is what makes a set of reference frames cheap to renew.
#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "tools/showtool/commands/commands.h"
#include "tools/showtool/core/args.h"
#include "tools/showtool/core/error.h"
#include "tools/showtool/core/show_time.h"
#include "tools/showtool/core/wording.h"
#include "tools/showtool/media/images.h"
#include "tools/showtool/render/renderer.h"
#include "tools/showtool/system/output.h"

namespace showtool {
namespace {

struct StillOptions {
  std::vector<std::string> beats;
  std::vector<std::string> seconds;
  std::string size = "1280x720";
  std::vector<std::string> outs;
};

std::vector<player::ShowTime> resolveTimes(const StillOptions& options) {
  std::vector<player::ShowTime> times;
  for (const std::string& beat : options.beats) times.push_back(timeAtBeatText(beat, "--beat"));
  for (const std::string& s : options.seconds) times.push_back(timeAtSecondsText(s, "--seconds"));
  if (times.empty()) throw UsageError("give the time with --beat B or --seconds S");
  return times;
}

int runStill(const StillOptions& options) {
  const std::vector<player::ShowTime> times = resolveTimes(options);
  if (options.outs.size() != times.size()) {
    throw UsageError("give one --out per time, in the same order (" +
                     counted(static_cast<long long>(times.size()), "time") + ", " +
                     counted(static_cast<long long>(options.outs.size()), "--out", "--out options") + ")");
  }
  std::vector<NamedFile> outputs;
  for (const std::string& path : options.outs) {
    refuseOtherExtension(path, ".png", "--out");
    outputs.push_back({"--out", path});
  }
  refuseOverlappingFiles(outputs, {});
  const Size size = parseSize(options.size, "--size");
  // An unwritable destination fails before any rendering. Each file is then written whole as
  // its frame is done, so few temporary files are pending at a time.
  for (const std::string& path : options.outs) AtomicOutput probe(path);

  // The renderer only goes forward through the show; a stable sort keeps equal times in order.
  std::vector<std::size_t> order(times.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return times[a].seconds < times[b].seconds; });
  openRenderWindow(size);
  ShowRenderer renderer({.screen = size});
  for (std::size_t i : order) {
    AtomicOutput out(options.outs[i]);
    renderer.render(times[i]);
    const std::vector<std::uint8_t> pixels = readScreenRgb(size);
    writePng(out.temporaryPath(), {size.width, size.height, 3, pixels.data()});
    out.commit();
  }
  return 0;
}

}  // namespace

void addStillCommand(CLI::App& app, CommandRunner& chosen) {
  auto options = std::make_shared<StillOptions>();
  CLI::App* command = app.add_subcommand("still", "Render the frame at one moment (or several) to PNG");
  CLI::Option* beat = command->add_option(
      "--beat", options->beats,
      "Show time in beats (1.4 per second). Rendered at the float seconds whose beats (seconds x 1.4 in "
      "single precision, as the player forms them) come nearest. Repeat it for several frames");
  CLI::Option* seconds = command->add_option("--seconds", options->seconds,
                                             "Show time in seconds; repeat it for several frames");
  beat->excludes(seconds);
  seconds->excludes(beat);
  command->add_option("--size", options->size, "Picture size, WxH")->capture_default_str();
  command->add_option("--out", options->outs, "PNG file to write; one per time, in the same order")
      ->required();
  command->callback([options, &chosen] { chosen = [options] { return runStill(*options); }; });
}

}  // namespace showtool
