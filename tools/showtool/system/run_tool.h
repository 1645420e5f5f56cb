// Running a helper program (ffmpeg, ffprobe) to its end: arguments as a vector, never through
// a shell; its standard output collected (and optionally handed over line by line as it
// comes); its messages kept in a private log so that a failure can name ffmpeg's reason. While
// it runs it is the child that a terminating signal kills before removing partial outputs.
//
//   showtool::ToolRun run = showtool::runTool({"ffprobe", "-v", "error", path});
//   if (run.status != 0) throw showtool::ToolError(path + ": " + run.firstError);
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace showtool {

struct ToolRun {
  int status = 0;          // exit status; 128 + signal when killed
  std::string output;      // everything it wrote on standard output
  std::string firstError;  // first non-empty line it wrote on standard error
};

// Throws ToolError only when the program cannot be started.
ToolRun runTool(const std::vector<std::string>& args,
                const std::function<void(const std::string& line)>& onOutputLine = {});

}  // namespace showtool
