// The one way a showtool command fails: a ToolError whose message is the single line the
// user sees on stderr (after "showtool: "); main() turns it into a non-zero exit.
//
//   if (width <= 0) throw showtool::ToolError("size must be at least 1x1");
#pragma once

#include <stdexcept>
#include <string>

namespace showtool {

class ToolError : public std::runtime_error {
 public:
  explicit ToolError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace showtool
