// --beat B | --seconds S, exactly one of them: the moment inspect and preview start from (still
// takes several of each, in its own file).
//
//   showtool::TimeChoice choice;
//   showtool::addTimeOptions(*command, choice);
//   ...                                                  // after parsing
//   player::ShowTime time = showtool::resolveTime(choice);  // throws UsageError when neither
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "player/show_time.h"

namespace showtool {

struct TimeChoice {
  std::string beat;
  std::string seconds;
};
void addTimeOptions(CLI::App& command, TimeChoice& choice);
player::ShowTime resolveTime(const TimeChoice& choice);

}  // namespace showtool
