#include "tools/showtool/media/encoder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/showtool/cli/error.h"
#include "tools/showtool/media/output.h"

extern char** environ;

namespace showtool {
namespace {

std::string formatSeconds(double seconds) {
  char text[40];
  std::snprintf(text, sizeof text, "%.6f", seconds);
  return text;
}

// An anonymous file for ffmpeg's messages: nothing to clean up, readable after a failure.
int openPrivateLog() {
  char name[] = "/tmp/showtool-ffmpeg-XXXXXX";
  const int fd = mkstemp(name);
  if (fd >= 0) {
    unlink(name);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  return fd;
}

}  // namespace

std::vector<std::string> encoderArguments(const EncoderRequest& request) {
  const std::string rate = std::to_string(request.rate.num) + "/" + std::to_string(request.rate.den);
  std::vector<std::string> args = {
      "ffmpeg",   "-hide_banner",
      "-nostats", "-loglevel",
      "error",    "-y",
      "-f",       "rawvideo",
      "-pix_fmt", "rgb24",
      "-s",       std::to_string(request.size.width) + "x" + std::to_string(request.size.height),
      "-r",       rate,
      "-i",       "-"};
  const SoundtrackArguments soundtrack = soundtrackArguments(request);
  args.insert(args.end(), soundtrack.input.begin(), soundtrack.input.end());
  // GL rows run bottom-up; 4:2:0 video needs even sides, so odd sizes get one black row or column.
  args.insert(args.end(), {"-vf", "vflip,pad=ceil(iw/2)*2:ceil(ih/2)*2", "-map", "0:v"});
  args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-crf",
                           std::to_string(request.crf)});
  args.insert(args.end(), soundtrack.output.begin(), soundtrack.output.end());
  args.push_back(request.outputPath);
  return args;
}

SoundtrackArguments soundtrackArguments(const EncoderRequest& request) {
  if (request.audioPath.empty()) return {};
  // Music shorter than the span is padded with silence, so the video is never cut short.
  return {{"-ss", formatSeconds(request.audioFrom), "-t", formatSeconds(request.duration), "-i",
           request.audioPath},
          {"-map", "1:a", "-af", "apad=whole_dur=" + formatSeconds(request.duration), "-c:a", "aac",
           "-shortest"}};
}

Encoder::Encoder(const EncoderRequest& request) {
  const std::vector<std::string> args = encoderArguments(request);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0)
    throw ToolError(std::string("cannot create a pipe: ") + std::strerror(errno));
  pipe_ = fds[1];
  fcntl(pipe_, F_SETPIPE_SZ, 1 << 20);  // room for a few frames, so rendering rarely waits
  log_ = openPrivateLog();

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  if (log_ >= 0) posix_spawn_file_actions_adddup2(&actions, log_, STDERR_FILENO);
  const int status = posix_spawnp(&child_, "ffmpeg", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (status != 0) {
    child_ = 0;
    throw ToolError(status == ENOENT ? "ffmpeg not found: install ffmpeg or put it on PATH"
                                     : std::string("cannot start ffmpeg: ") + std::strerror(status));
  }
  registerChildForCleanup(child_);
}

Encoder::~Encoder() {
  if (pipe_ >= 0) close(pipe_);
  if (child_ > 0) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
    registerChildForCleanup(0);
  }
  if (log_ >= 0) close(log_);
}

void Encoder::write(const std::uint8_t* data, std::size_t bytes) {
  while (bytes > 0) {
    const ssize_t written = ::write(pipe_, data, bytes);
    if (written < 0) {
      if (errno == EINTR) continue;
      failWith("ffmpeg stopped taking frames");
    }
    data += written;
    bytes -= static_cast<std::size_t>(written);
  }
}

void Encoder::finish() {
  close(pipe_);
  pipe_ = -1;
  int status = 0;
  while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
  }
  registerChildForCleanup(0);
  child_ = 0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failWith("ffmpeg failed");
}

void Encoder::failWith(const std::string& what) {
  if (child_ > 0) {
    if (pipe_ >= 0) close(pipe_);
    pipe_ = -1;
    waitpid(child_, nullptr, 0);  // ffmpeg exits on its own once its input is closed
    registerChildForCleanup(0);
    child_ = 0;
  }
  const std::string detail = firstLogLine();
  throw ToolError(detail.empty() ? what : what + ": " + detail);
}

std::string Encoder::firstLogLine() const {
  // ffmpeg names the cause first; later lines tend to be "Conversion failed!".
  if (log_ < 0) return "";
  char buffer[1024];
  const ssize_t got = pread(log_, buffer, sizeof buffer, 0);
  if (got <= 0) return "";
  std::string text(buffer, static_cast<std::size_t>(got));
  const std::size_t begin = text.find_first_not_of("\r\n ");
  if (begin == std::string::npos) return "";
  const std::size_t end = text.find_first_of("\r\n", begin);
  return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

}  // namespace showtool
