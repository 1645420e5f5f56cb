/*
 * Runs one of ffmpeg's tools to its end. posix_spawnp starts it from an argument vector, with
 * /dev/null as its input, its standard output into a pipe and its standard error into an unlinked
 * temporary file. The parent reads the pipe until end of file and passes each complete line to the
 * callback. It then reaps the child and takes the first line of the log as the error.
 */
#include "tools/showtool/system/run_tool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/showtool/core/error.h"
#include "tools/showtool/system/output.h"

extern char** environ;

namespace showtool {
namespace {

// An unlinked temporary file: nothing to clean up, readable after the program ended.
int openPrivateLog() {
  char name[] = "/tmp/showtool-tool-XXXXXX";
  const int fd = mkostemp(name, O_CLOEXEC);
  // Unlinked at once, the file lasts only while a descriptor, here or in the child, still holds
  // it.
  if (fd >= 0) unlink(name);
  return fd;
}

std::string firstLineOf(int fd) {
  if (fd < 0) return "";
  char buffer[1024];
  // pread starts at offset 0 because the child's writes moved the shared file offset; only the
  // first 1024 bytes are ever looked at.
  const ssize_t got = pread(fd, buffer, sizeof buffer, 0);
  if (got <= 0) return "";
  const std::string text(buffer, static_cast<std::size_t>(got));
  const std::size_t begin = text.find_first_not_of("\r\n ");
  if (begin == std::string::npos) return "";
  const std::size_t end = text.find_first_of("\r\n", begin);
  return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

ToolRun runTool(const std::vector<std::string>& args,
                const std::function<void(const std::string& line)>& onOutputLine) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0)
    throw ToolError(std::string("cannot create a pipe: ") + std::strerror(errno));
  FileDescriptor readEnd(fds[0]);
  FileDescriptor log(openPrivateLog());
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  if (log.get() >= 0) posix_spawn_file_actions_adddup2(&actions, log.get(), STDERR_FILENO);
  pid_t child = 0;
  const int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end is closed so that the read loop sees end of file once the child, the
  // only writer left, exits.
  close(fds[1]);
  if (started != 0) {
    throw ToolError(started == ENOENT ? args[0] + " not found: install ffmpeg or put it on PATH"
                                      : "cannot start " + args[0] + ": " + std::strerror(started));
  }
  registerChildForCleanup(child);

  ToolRun run;
  std::size_t lineStart = 0;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(readEnd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    run.output.append(buffer, static_cast<std::size_t>(got));
    // lineStart survives between reads, so a line split across two reads is handed over whole; a
    // last line without a newline stays only in output.
    for (std::size_t end; (end = run.output.find('\n', lineStart)) != std::string::npos;
         lineStart = end + 1) {
      if (onOutputLine) onOutputLine(run.output.substr(lineStart, end - lineStart));
    }
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  registerChildForCleanup(0);
  // A child killed by SIGKILL (9) gives 137.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.firstError = firstLineOf(log.get());
  return run;
}

}  // namespace showtool
