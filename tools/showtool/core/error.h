// The one way a showtool command fails: a ToolError whose message is the single line the
// user sees on stderr (after "showtool: "); main() turns it into a non-zero exit. A
// UsageError is a command line that cannot be run whatever the files hold (a value out of
// range, options that do not go together): status 2, as for the parser's own refusals;
// anything else is status 1.
//
//   if (width <= 0) throw showtool::UsageError("--size \"0x9\": expected both sides from 1");
#pragma once

#include <stdexcept>
#include <string>

namespace showtool {

class ToolError : public std::runtime_error {
 public:
  explicit ToolError(const std::string& message) : std::runtime_error(message) {}
};

class UsageError : public ToolError {
 public:
  using ToolError::ToolError;
};

}  // namespace showtool
