/*
 * Rewrites a program's desktop GLSL fragments as GLSL ES 3.00 text. Each fragment first has its
 * listed texture() reads renamed to borderTexture(). The fragments are then joined and read line
 * by line: the version line is swapped for the ES preamble, plus the borderTexture helper when any
 * read was renamed, and float uniform initialisers are cut out into the defaults list. Lines it
 * cannot rewrite are kept as they are, and only the first such problem is recorded in the error.
 */
#include "show/glsl_es.h"

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string_view>

namespace show {
namespace {

const char kEsPreamble[] = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
// Example: for a texture 4 texels wide, uv 0 gives x = -0.5 and a weight of 0.5 on that axis,
// while uv 0.125, the first texel's centre, gives x = 0 and full weight.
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
    // This compares pointers, so a fragment matches only if it is the table's own string, not an
    // equal copy.
    if (StringTable[reads.fragment] != fragment) continue;
    for (int unit = 0; unit < 8; ++unit) {
      // The bits are uImages[] indices 0 to 7; for example 0x7f selects units 0 to 6.
      if (!(reads.imageUnits & (1u << unit))) continue;
      const std::string from = "texture(uImages[" + std::to_string(unit) + "]";
      const std::string to = "borderTexture(uImages[" + std::to_string(unit) + "]";
      for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        // "borderTexture(" itself does not contain "texture(": the case differs.
        text.replace(at, from.size(), to);
        // any is only ever set, never cleared, so across the calls for one program it reports a
        // rename in any of its fragments.
        any = true;
      }
    }
  }
  return text;
}

// Words and spaces of one line, read from the left; the show's GLSL needs no more than this.
struct LineReader {
  std::string_view rest;
  void skipSpace() {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t' || rest.front() == '\r'))
      rest.remove_prefix(1);
  }
  bool take(std::string_view what) {
    skipSpace();
    if (rest.substr(0, what.size()) != what) return false;
    rest.remove_prefix(what.size());
    return true;
  }
  std::string_view word() {
    skipSpace();
    size_t n = 0;
    while (n < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[n])) || rest[n] == '_')) ++n;
    const std::string_view w = rest.substr(0, n);
    rest.remove_prefix(n);
    return w;
  }
};

bool isVersionLine(std::string_view line) {
  LineReader r{line};
  // Spaces between '#' and the word are skipped, so "# version" counts as well.
  return r.take("#") && r.word() == "version";
}

// "#version 410" or "#version 420", perhaps with a profile.
bool isDesktopVersionLine(std::string_view line) {
  LineReader r{line};
  r.take("#");
  r.word();
  const std::string_view number = r.word();
  // Takes any three digits that start with 4 and end with 0. Anything left after the optional
  // profile word rejects the line.
  if (number.size() != 3 || number[0] != '4' || number[2] != '0') return false;
  const std::string_view profile = r.word();
  r.skipSpace();
  return r.rest.empty() && (profile.empty() || profile == "core" || profile == "compatibility");
}

bool hasInitialiser(std::string_view line) {
  LineReader r{line};
  if (r.word() != "uniform") return false;
  const size_t semicolon = r.rest.find(';');
  // With no ';' on the line, npos makes the whole rest the part searched for '='.
  return r.rest.substr(0, semicolon).find('=') != std::string_view::npos;
}

// "uniform float uBloom=0.2;" (the only kind of initialiser the show writes): the declaration
// without it, and the name and value.
bool splitFloatInitialiser(std::string_view line, std::string& declaration, UniformDefault& value) {
  LineReader r{line};
  if (r.word() != "uniform" || r.word() != "float") return false;
  const std::string_view name = r.word();
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  // The number of characters up to the end of the name; the '=' and the value after it are what
  // gets cut.
  const size_t declared = line.size() - r.rest.size();
  if (!r.take("=")) return false;
  r.skipSpace();
  const std::string number(r.rest.substr(0, r.rest.find(';')));
  char* end = nullptr;
  const float parsed = std::strtof(number.c_str(), &end);
  // strtof stops at the first character it cannot use, so "0.2f;" parses 0.2 but then fails the
  // ';' test below; the line is then reported by hasInitialiser.
  if (end == number.c_str()) return false;
  r.rest.remove_prefix(static_cast<size_t>(end - number.c_str()));
  if (!r.take(";")) return false;
  // Example: "uniform float uBloom=0.2;" becomes "uniform float uBloom;", keeping whatever
  // followed the semicolon.
  declaration = std::string(line.substr(0, declared)) + ";" + std::string(r.rest);
  value = {std::string(name), parsed};
  return true;
}

}  // namespace

GlslEsSource toGlslEs(std::span<const char* const> fragments) {
  GlslEsSource out;
  std::string joined;
  bool borderReads = false;
  for (const char* fragment : fragments) joined += withBorderReads(fragment, borderReads);
  std::istringstream lines(joined);
  std::string line;
  bool seenCode = false;
  // Counts lines of the joined text, so the numbers in errors run on across fragments rather than
  // restarting in each one.
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    const bool blank = line.find_first_not_of(" \t\r") == std::string::npos;
    std::string declaration;
    UniformDefault value;
    if (isVersionLine(line)) {
      if (seenCode || !isDesktopVersionLine(line)) {
        if (out.error.empty()) out.error = "line " + std::to_string(number) + ": unexpected " + line;
        // The rejected version line is left out of the output, and seenCode stays as it was.
        continue;
      }
      out.text += kEsPreamble;
      if (borderReads) out.text += kBorderTexture;
    } else if (splitFloatInitialiser(line, declaration, value)) {
      out.defaults.push_back(value);
      out.text += declaration + "\n";
    } else if (hasInitialiser(line)) {
      if (out.error.empty())
        out.error = "line " + std::to_string(number) + ": cannot move the initialiser of " + line;
      out.text += line + "\n";
    } else {
      out.text += line + "\n";
    }
    // Blank lines do not count as code, so a version line after them passes the check above.
    if (!blank) seenCode = true;
  }
  // Only tests that the text starts with the preamble, so the version line must have been the very
  // first line written.
  if (out.text.rfind(kEsPreamble, 0) != 0 && out.error.empty()) out.error = "no #version line to replace";
  return out;
}

}  // namespace show
