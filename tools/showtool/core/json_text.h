// Pieces of JSON text for the commands that print one object (inspect --json, capture
// --dry-run --json): strings quoted and escaped, numbers in the shortest form that reads back.
//
//   std::printf("{\"path\": %s, \"share\": %s}\n", jsonString(path).c_str(), jsonNumber(0.25).c_str());
#pragma once

#include <string>

namespace showtool {

// `text` as a JSON string: quotes, backslashes and control characters escaped; other bytes
// (UTF-8 in file names) as they are.
std::string jsonString(const std::string& text);

// A finite number with up to 17 significant digits, so that it reads back as the same double;
// "null" for one that is not finite (JSON has no infinity).
std::string jsonNumber(double value);

}  // namespace showtool
