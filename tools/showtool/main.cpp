// showtool: the developer's companion to the players. It renders the show headless through
// the player's own start-up and frame renderer: inspect a moment of the timeline, render
// stills, dump the generated textures, capture video (whole, or in shards for several machines
// and joined afterwards), and draw a contact sheet.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "tools/showtool/cli/args.h"
#include "tools/showtool/commands/commands.h"
#include "tools/showtool/cli/error.h"
#include "tools/showtool/media/output.h"
#include "tools/showtool/cli/show_time.h"

namespace showtool {

void addTimeOptions(CLI::App& command, TimeChoice& choice) {
  CLI::Option* beat =
      command.add_option("--beat", choice.beat,
                         "Show time in beats (1.4 per second). Rendered at the float seconds whose beats "
                         "(seconds x 1.4 in single precision, as the player forms them) come nearest");
  CLI::Option* seconds = command.add_option("--seconds", choice.seconds, "Show time in seconds");
  beat->excludes(seconds);
  seconds->excludes(beat);
}

player::ShowTime resolveTime(const TimeChoice& choice) {
  if (!choice.beat.empty()) return timeAtBeat(parseNumber(choice.beat, "--beat"));
  if (!choice.seconds.empty()) return timeAtSeconds(parseNumber(choice.seconds, "--seconds"));
  throw ToolError("give the time with --beat B or --seconds S");
}

}  // namespace showtool

int main(int argc, char** argv) {
  CLI::App app("Renders, inspects and captures the show without a display.", "showtool");
  app.require_subcommand(1);
  showtool::CommandRunner chosen;
  showtool::addInspectCommand(app, chosen);
  showtool::addStillCommand(app, chosen);
  showtool::addTexturesCommand(app, chosen);
  showtool::addCaptureCommand(app, chosen);
  showtool::addJoinCommand(app, chosen);
  showtool::addSheetCommand(app, chosen);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::string message = e.what();
    for (char& c : message) {
      if (c == '\n') c = ' ';
    }
    std::fprintf(stderr, "showtool: %s (see showtool --help)\n", message.c_str());
    return 2;
  }
  showtool::installCleanupOnSignals();
  try {
    return chosen();
  } catch (const showtool::ToolError& e) {
    std::fprintf(stderr, "showtool: %s\n", e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "showtool: unexpected failure: %s\n", e.what());
  }
  return 1;
}
