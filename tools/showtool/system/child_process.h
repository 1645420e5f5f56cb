// Starting, waiting for and reading back ffmpeg's tools (ffmpeg, ffprobe): the one way showtool
// runs a program. Arguments go as an argument vector searched on PATH, never through a shell,
// since paths come from the user. The child is known to the signal cleanup (killed and reaped
// before files are removed) from before it can run until waitForChild() returns, and starts
// with the default handling of the signals showtool blocks or ignores.
//
//   // to its end, its output collected:
//   showtool::ToolRun run = showtool::runTool({"ffprobe", "-v", "error", path});
//   if (run.status != 0) throw showtool::ToolError(path + ": " + run.firstError);
//
//   // alongside showtool (the encoder, fed through a pipe):
//   int log = showtool::openPrivateLog();
//   pid_t child = showtool::startChild(args, {.in = pipeEnd, .err = log});
//   int status = showtool::waitForChild(child);      // as waitpid() gives it
//   std::string why = showtool::firstLogLine(log);
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace showtool {

// Descriptors to give the child as its standard streams; -1 keeps showtool's own.
struct ChildStreams {
  int in = -1;
  int out = -1;
  int err = -1;
};

// Throws ToolError when the program cannot be started ("ffprobe not found: install ffmpeg ...").
pid_t startChild(const std::vector<std::string>& args, ChildStreams streams);

// Waits for the child to end, forgets it for the cleanup, and returns its wait status.
int waitForChild(pid_t child);

// An unnamed temporary file for a child's messages: nothing to clean up, readable afterwards.
int openPrivateLog();

// The first non-empty line of a log written by one of ffmpeg's tools, without the
// "[mp3 @ 0x55d...]" prefix and with temporary names replaced by the user's paths.
std::string firstLogLine(int log);

struct ToolRun {
  int status = 0;          // exit status; 128 + signal when killed
  std::string output;      // everything it wrote on standard output
  std::string firstError;  // firstLogLine() of what it wrote on standard error
};

// Runs a program to its end with /dev/null as its input, handing each line of its output to
// `onOutputLine` as it comes. Throws ToolError only when the program cannot be started.
ToolRun runTool(const std::vector<std::string>& args,
                const std::function<void(const std::string& line)>& onOutputLine = {});

}  // namespace showtool
