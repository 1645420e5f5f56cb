/*
 * Runs external programs, ffmpeg in the messages, as children. startChild spawns with chosen
 * standard streams and default signal handling. waitForChild keeps the child unreaped until the
 * signal cleanup has forgotten it. runTool ties these together: it reads the child's stdout
 * through a pipe, line by line. It also sends stderr to an unlinked temporary log and reports the
 * log's first line.
 */
#include "tools/showtool/system/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tools/showtool/core/error.h"
#include "tools/showtool/system/output.h"
#include "tools/showtool/system/signal_cleanup.h"

extern char** environ;

namespace showtool {
namespace {

// Closes a descriptor however the scope is left.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closing early matters for a pipe's write end: the reader sees end of file only once every copy
  // is closed.
  void reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

}  // namespace

pid_t startChild(const std::vector<std::string>& args, ChildStreams streams) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  // argv points into `args`' strings, which outlive the spawn.
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A negative descriptor leaves that stream as the parent's. Descriptors opened with O_CLOEXEC
  // reach the child only through these dup2 copies.
  if (streams.in >= 0) posix_spawn_file_actions_adddup2(&actions, streams.in, STDIN_FILENO);
  if (streams.out >= 0) posix_spawn_file_actions_adddup2(&actions, streams.out, STDOUT_FILENO);
  if (streams.err >= 0) posix_spawn_file_actions_adddup2(&actions, streams.err, STDERR_FILENO);
  // showtool blocks the cleanup signals in every thread and ignores SIGPIPE; the child gets
  // the defaults back. SIGXFSZ stays ignored, so that a file-size limit is an error ffmpeg reports.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults = cleanupSignals();
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  int status = 0;
  const pid_t child = startChildForCleanup([&] {
    pid_t started = 0;
    // posix_spawnp searches PATH and returns an error number instead of setting errno.
    status = posix_spawnp(&started, argv[0], &actions, &attributes, argv.data(), environ);
    return started;
  });
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (status != 0) {
    throw ToolError(status == ENOENT ? args[0] + " not found: install ffmpeg or put it on PATH"
                                     : "cannot start " + args[0] + ": " + std::strerror(status));
  }
  return child;
}

int waitForChild(pid_t child) {
  // Wait without reaping first: until the child is forgotten, the signal cleanup may still
  // kill it, and its process id must not be reused before then.
  siginfo_t info{};
  // WNOWAIT leaves the finished child a zombie, which keeps its pid reserved while it is
  // forgotten. The second wait then reaps it. Both waits retry when a signal interrupts them.
  while (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  forgetChildForCleanup(child);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

int openPrivateLog() {
  char name[] = "/tmp/showtool-log-XXXXXX";
  const int fd = mkostemp(name, O_CLOEXEC);
  // Unlinked at once, the log exists only through its descriptors and disappears when they close.
  // A failure returns -1, and startChild then leaves stderr unredirected.
  if (fd >= 0) unlink(name);
  return fd;
}

std::string firstLogLine(int log) {
  if (log < 0) return "";
  char buffer[2048];
  // pread reads from offset 0 whatever the shared file offset is after the child's writes. Only
  // the first 2048 bytes are looked at.
  const ssize_t got = pread(log, buffer, sizeof buffer, 0);
  if (got <= 0) return "";
  const std::string text(buffer, static_cast<std::size_t>(got));
  std::size_t begin = text.find_first_not_of("\r\n ");
  if (begin == std::string::npos) return "";
  const std::size_t end = text.find_first_of("\r\n", begin);
  std::string line = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
  // "[mp3 @ 0x55d0c1e2f480] Failed to read frame size": the address helps no one.
  if (line.front() == '[') {
    const std::size_t close = line.find("] ");
    // The prefix goes only when " @ 0x" lies inside the brackets; "[error] ..." keeps its prefix.
    if (close != std::string::npos && line.find(" @ 0x") < close) line.erase(0, close + 2);
  }
  return withRequestedNames(line);
}

ToolRun runTool(const std::vector<std::string>& args,
                const std::function<void(const std::string& line)>& onOutputLine) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0)
    throw ToolError(std::string("cannot create a pipe: ") + std::strerror(errno));
  FileDescriptor readEnd(fds[0]), writeEnd(fds[1]);
  const FileDescriptor nothing(open("/dev/null", O_RDONLY | O_CLOEXEC));
  const FileDescriptor log(openPrivateLog());
  const pid_t child = startChild(args, {.in = nothing.get(), .out = writeEnd.get(), .err = log.get()});
  // Without closing the parent's write end, read below would never see end of file after the child
  // exits.
  writeEnd.reset();

  ToolRun run;
  try {
    std::size_t lineStart = 0;
    char buffer[4096];
    for (;;) {
      const ssize_t got = read(readEnd.get(), buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      // All output is kept. A last piece with no newline stays in run.output but is not passed to
      // onOutputLine.
      run.output.append(buffer, static_cast<std::size_t>(got));
      for (std::size_t end; (end = run.output.find('\n', lineStart)) != std::string::npos;
           lineStart = end + 1) {
        if (onOutputLine) onOutputLine(run.output.substr(lineStart, end - lineStart));
      }
    }
  } catch (...) {
    // Reached when onOutputLine or the buffer growth throws. The child is killed and reaped before
    // the exception goes on.
    kill(child, SIGKILL);  // the program ends with the run that wanted it
    waitForChild(child);
    throw;
  }
  const int status = waitForChild(child);
  // A signal death is reported as 128 plus the signal number, so SIGKILL gives 137.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.firstError = firstLogLine(log.get());
  return run;
}

}  // namespace showtool
