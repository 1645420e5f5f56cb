#include "show/glsl_es.h"

#include <cstdlib>
#include <regex>
#include <sstream>

namespace show {
namespace {

const char kEsPreamble[] = "#version 300 es\nprecision highp float;\nprecision highp int;\n";

// "uniform float uBloom=0.2;": the only kind of initialiser the show writes.
const std::regex kFloatInitialiser(
    R"(^(\s*uniform\s+float\s+([A-Za-z_]\w*))\s*=\s*([-+]?[0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)?)\s*;(.*)$)");
const std::regex kAnyInitialiser(R"(^\s*uniform\s[^;]*=)");
const std::regex kDesktopVersion(R"(^\s*#\s*version\s+4[0-9]0\s*(core|compatibility)?\s*$)");
const std::regex kAnyVersion(R"(^\s*#\s*version\b)");

}  // namespace

GlslEsSource toGlslEs(std::span<const char* const> fragments) {
  GlslEsSource out;
  std::string joined;
  for (const char* fragment : fragments) joined += fragment;
  std::istringstream lines(joined);
  std::string line;
  bool seenCode = false;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    std::smatch m;
    const bool blank = line.find_first_not_of(" \t\r") == std::string::npos;
    if (std::regex_search(line, kAnyVersion)) {
      if (seenCode || !std::regex_match(line, kDesktopVersion)) {
        if (out.error.empty()) out.error = "line " + std::to_string(number) + ": unexpected " + line;
        continue;
      }
      out.text += kEsPreamble;
    } else if (std::regex_match(line, m, kFloatInitialiser)) {
      out.defaults.push_back({m[2].str(), std::strtof(m[3].str().c_str(), nullptr)});
      out.text += m[1].str() + ";" + m[4].str() + "\n";
    } else if (std::regex_search(line, kAnyInitialiser)) {
      if (out.error.empty())
        out.error = "line " + std::to_string(number) + ": cannot move the initialiser of " + line;
      out.text += line + "\n";
    } else {
      out.text += line + "\n";
    }
    if (!blank) seenCode = true;
  }
  if (out.text.rfind(kEsPreamble, 0) != 0 && out.error.empty()) out.error = "no #version line to replace";
  return out;
}

}  // namespace show
