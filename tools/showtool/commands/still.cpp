// showtool still: one frame of the show as a PNG, exactly as a player that ran from the start
// at 60 frames per second would show it at that time.
#include <memory>
#include <string>

#include "tools/showtool/cli/args.h"
#include "tools/showtool/commands/commands.h"
#include "tools/showtool/media/images.h"
#include "tools/showtool/media/output.h"
#include "tools/showtool/render/renderer.h"

namespace showtool {
namespace {

struct StillOptions {
  TimeChoice time;
  std::string size = "1280x720";
  std::string out;
};

int runStill(const StillOptions& options) {
  const player::ShowTime time = resolveTime(options.time);
  const Size size = parseSize(options.size, "--size");
  AtomicOutput out(options.out);
  openRenderWindow(size);
  ShowRenderer renderer(size);
  renderer.render(time);
  const std::vector<std::uint8_t> pixels = readScreenRgb(size);
  writePng(out.temporaryPath(), {size.width, size.height, 3, pixels.data()});
  out.commit();
  return 0;
}

}  // namespace

void addStillCommand(CLI::App& app, CommandRunner& chosen) {
  auto options = std::make_shared<StillOptions>();
  CLI::App* command = app.add_subcommand("still", "Render the frame at one moment to a PNG");
  addTimeOptions(*command, options->time);
  command->add_option("--size", options->size, "Picture size, WxH")->capture_default_str();
  command->add_option("--out", options->out, "PNG file to write")->required();
  command->callback([options, &chosen] { chosen = [options] { return runStill(*options); }; });
}

}  // namespace showtool
