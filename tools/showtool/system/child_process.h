// Starting and waiting for ffmpeg's tools (ffmpeg, ffprobe). Arguments go as an argument
// vector searched on PATH, never through a shell, since paths come from the user. The child
// starts with the default signal handling showtool blocks or ignores, and is known to the
// signal cleanup (killed and reaped before files are removed) until waitForChild() returns.
//
//   pid_t child = showtool::startChild({"ffprobe", "-v", "error", path}, {.out = pipeEnd});
//   int status = showtool::waitForChild(child);      // as waitpid() gives it
#pragma once

#include <sys/types.h>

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

// Waits for the child to end and returns its wait status.
int waitForChild(pid_t child);

// An unnamed temporary file for a child's messages: nothing to clean up, readable afterwards.
int openPrivateLog();

// The first non-empty line of a log written by one of ffmpeg's tools, without the
// "[mp3 @ 0x55d...]" prefix and with temporary names replaced by the user's paths.
std::string firstLogLine(int log);

}  // namespace showtool
