#include "show/glsl_es.h"

#include <cstdlib>
#include <regex>
#include <sstream>

namespace show {
namespace {

const char kEsPreamble[] = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
const char kBorderTexture[] =
    "vec4 borderTexture(sampler2D s,vec2 uv){"
    "vec2 size=vec2(textureSize(s,0));"
    "vec2 c=clamp(uv,0.0,1.0);"
    "vec2 x=c*size-0.5;"
    "vec2 w=clamp(min(x+1.0,size-x),0.0,1.0);"
    "return texture(s,c)*(w.x*w.y);}\n";

// The fragment's text with its reads of the listed image units through borderTexture().
std::string withBorderReads(const char* fragment, bool& any) {
  std::string text = fragment;
  for (const BorderReads& reads : kBorderReads) {
    if (StringTable[reads.fragment] != fragment) continue;
    for (int unit = 0; unit < 8; ++unit) {
      if (!(reads.imageUnits & (1u << unit))) continue;
      const std::string from = "texture(uImages[" + std::to_string(unit) + "]";
      const std::string to = "borderTexture(uImages[" + std::to_string(unit) + "]";
      for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        // "borderTexture(" itself does not contain "texture(": the case differs.
        text.replace(at, from.size(), to);
        any = true;
      }
    }
  }
  return text;
}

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
  bool borderReads = false;
  for (const char* fragment : fragments) joined += withBorderReads(fragment, borderReads);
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
      if (borderReads) out.text += kBorderTexture;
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
