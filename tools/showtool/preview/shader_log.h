// Turns a GL driver's compile log for a program made of several fragments into lines that
// name the fragment's file and its own line, as a compiler would: the driver counts lines
// over the joined source, which no editor shows.
//
//   std::vector<showtool::FragmentLines> parts = showtool::fragmentLines({"lib/common.glsl", ...}, texts);
//   for (const std::string& line : showtool::locateLog("0:12(5): error: x", parts)) puts(line.c_str());
//   // -> "lib/common.glsl:3:5: error: x"
#pragma once

#include <string>
#include <vector>

namespace showtool {

struct FragmentLines {
  std::string path;  // as printed
  int firstLine;     // the joined source's line (from 1) that this fragment's text starts on
};

// Where each fragment starts when `texts` are joined in order with nothing between them.
std::vector<FragmentLines> fragmentLines(const std::vector<std::string>& paths,
                                         const std::vector<std::string>& texts);

// The log's non-empty lines, those that give a source line (Mesa "0:L(C): ...", NVIDIA
// "0(L) : ...", "ERROR: 0:L: ...") rewritten as "PATH:LINE[:COL]: ...", others as they are.
std::vector<std::string> locateLog(const std::string& log, const std::vector<FragmentLines>& fragments);

}  // namespace showtool
