/*
 * Maps a driver's compile-log line numbers, which count over the joined source of all fragments,
 * back to each fragment's file and its own line. fragmentLines records where each fragment starts.
 * locateLog recognises three log formats and calls place to translate each line number it finds,
 * passing other lines through unchanged.
 */
#include "tools/showtool/preview/shader_log.h"

#include <algorithm>
#include <regex>
#include <sstream>

namespace showtool {
namespace {

// The fragment whose text holds the start of joined line `line`, and the line within it.
std::string place(int line, const std::vector<FragmentLines>& fragments) {
  const FragmentLines* owner = nullptr;
  for (const FragmentLines& f : fragments) {
    if (f.firstLine <= line) owner = &f;
  }
  // A line before every fragment, such as 0, is left as a plain joined-source line.
  if (!owner) return "line " + std::to_string(line);
  return owner->path + ":" + std::to_string(line - owner->firstLine + 1);
}

}  // namespace

std::vector<FragmentLines> fragmentLines(const std::vector<std::string>& paths,
                                         const std::vector<std::string>& texts) {
  std::vector<FragmentLines> result;
  int line = 1;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    result.push_back({paths[i], line});
    // Counts newlines, so a text ending without one shares its last line with the next fragment's
    // first, as in the joined source.
    line += static_cast<int>(std::count(texts[i].begin(), texts[i].end(), '\n'));
  }
  return result;
}

std::vector<std::string> locateLog(const std::string& log, const std::vector<FragmentLines>& fragments) {
  // Line numbers are kept to nine digits so that they always fit an int.
  static const std::regex mesa(R"(^\s*\d+:(\d{1,9})\((\d{1,9})\):\s*(.*)$)");
  static const std::regex nvidia(R"(^\s*\d+\((\d{1,9})\)\s*:\s*(.*)$)");
  static const std::regex tagged(R"(^\s*(ERROR|WARNING):\s*\d+:(\d{1,9}):\s*(.*)$)");
  std::vector<std::string> lines;
  std::istringstream in(log);
  std::string text;
  std::smatch m;
  while (std::getline(in, text)) {
    // A log with CRLF endings would otherwise carry the carriage return into the message.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.find_first_not_of(" \t") == std::string::npos) continue;
    // In the Mesa form the first number is the source string, then the line and the column:
    // "0:12(5): error: x" keeps column 5 after the placed line.
    if (std::regex_match(text, m, mesa)) {
      lines.push_back(place(std::stoi(m[1]), fragments) + ":" + m[2].str() + ": " + m[3].str());
    } else if (std::regex_match(text, m, nvidia)) {
      lines.push_back(place(std::stoi(m[1]), fragments) + ": " + m[2].str());
    } else if (std::regex_match(text, m, tagged)) {
      std::string kind = m[1].str() == "ERROR" ? "error" : "warning";
      lines.push_back(place(std::stoi(m[2]), fragments) + ": " + kind + ": " + m[3].str());
    } else {
      lines.push_back(text);
    }
  }
  return lines;
}

}  // namespace showtool
