/*
 * Builds JSON fragments by hand: strings with quotes, backslashes and control bytes escaped, and
 * numbers in their shortest form that reads back exactly.
 */
#include "tools/showtool/core/json_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace showtool {

std::string jsonString(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string jsonNumber(double value) {
  if (!std::isfinite(value)) return "null";
  char text[32];
  // Precision grows until the text reads back as the same double: 0.1 stops at one digit, while
  // 1.0/3 needs more.
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

}  // namespace showtool
