// Counts in messages, in the singular for one: "1 frame", "2 frames", "1 --out".
//
//   showtool::counted(frames, "frame")          // "1 frame", "60 frames"
//   showtool::counted(outs, "--out", "--out")   // a plural of its own
#pragma once

#include <string>

namespace showtool {

inline std::string counted(long long count, const std::string& singular, const std::string& plural = "") {
  return std::to_string(count) + " " + (count == 1 ? singular : plural.empty() ? singular + "s" : plural);
}

}  // namespace showtool
