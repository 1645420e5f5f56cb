/*
 * Registers --beat and --seconds as raw text and, once parsing is done, turns whichever was given
 * into a player show time. Values are checked only in resolveTime, so addTimeOptions must run
 * before the command line is parsed and resolveTime after.
 */
#include "tools/showtool/commands/time_options.h"

#include "tools/showtool/core/args.h"
#include "tools/showtool/core/error.h"
#include "tools/showtool/core/show_time.h"

namespace showtool {

void addTimeOptions(CLI::App& command, TimeChoice& choice) {
  CLI::Option* beat =
      command.add_option("--beat", choice.beat,
                         "Show time in beats (1.4 per second). Rendered at the float seconds whose beats "
                         "(seconds x 1.4 in single precision, as the player forms them) come nearest");
  CLI::Option* seconds = command.add_option("--seconds", choice.seconds, "Show time in seconds");
  // Each option is declared as excluding the other, so giving both fails during parsing, before
  // resolveTime runs.
  beat->excludes(seconds);
  seconds->excludes(beat);
}

player::ShowTime resolveTime(const TimeChoice& choice) {
  // An empty string means the option was not given, because main refuses an option given an empty
  // value.
  if (!choice.beat.empty()) return timeAtBeatText(choice.beat, "--beat");
  if (!choice.seconds.empty()) return timeAtSecondsText(choice.seconds, "--seconds");
  throw UsageError("give the time with --beat B or --seconds S");
}

}  // namespace showtool
