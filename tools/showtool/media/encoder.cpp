/*
 * Runs ffmpeg as a child process that reads raw RGB frames from a pipe and encodes them to H.264,
 * with an optional soundtrack. The constructor builds the command from encoderArguments, which
 * takes in soundtrackArguments and videoOutputArguments. It starts the child with the pipe's read
 * end as input and a private log for errors, and keeps only the write end. write() pushes bytes
 * and counts them, and finish() closes the pipe and checks the exit status; for a seekable output
 * it also probes the file against the frames sent. Write and exit failures go through failWith,
 * which reaps the child and adds the log's first line; the destructor kills a child that finish()
 * never reached.
 */
#include "tools/showtool/media/encoder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/showtool/core/error.h"
#include "tools/showtool/media/probe.h"
#include "tools/showtool/system/child_process.h"
#include "tools/showtool/system/disk_space.h"
#include "tools/showtool/system/output.h"

namespace showtool {
namespace {

std::string formatSeconds(double seconds) {
  char text[40];
  // Fixed notation with six decimals, never exponent form: 12.5 becomes "12.500000".
  std::snprintf(text, sizeof text, "%.6f", seconds);
  return text;
}

std::string extensionOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // A dot at position 0 or right after the last slash marks a hidden name, not an extension:
  // "/a/b.mp4" gives "mp4", while "/a/.mp4", ".mp4", "dir.x/file" and "video" give "".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash + 2) || dot == 0) return "";
  return path.substr(dot + 1);
}

// A path that does not exist yet will be a regular file; anything else that is not one
// (a FIFO, /dev/null, a terminal) cannot seek.
bool isStreamed(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

}  // namespace

std::vector<std::string> encoderArguments(const EncoderRequest& request) {
  // The rate stays an exact fraction such as "30000/1001" instead of a rounded decimal.
  const std::string rate = std::to_string(request.rate.num) + "/" + std::to_string(request.rate.den);
  // Everything before "-i -" describes the piped input: unframed rgb24 frames of exactly this size
  // and rate on stdin. "-y" overwrites an existing file, and "-loglevel error" keeps the log to
  // errors.
  std::vector<std::string> args = {
      "ffmpeg",   "-hide_banner",
      "-nostats", "-loglevel",
      "error",    "-y",
      "-f",       "rawvideo",
      "-pix_fmt", "rgb24",
      "-s",       std::to_string(request.size.width) + "x" + std::to_string(request.size.height),
      "-r",       rate,
      "-i",       "-"};
  // The music input must come after "-i -" so that it becomes input 1, which its own "-map 1:a"
  // names. Both halves are empty without audioPath.
  const SoundtrackArguments soundtrack = soundtrackArguments(request);
  args.insert(args.end(), soundtrack.input.begin(), soundtrack.input.end());
  // GL rows run bottom-up; 4:2:0 video needs even sides, so odd sizes get one black row or column.
  args.insert(args.end(), {"-vf", "vflip,pad=ceil(iw/2)*2:ceil(ih/2)*2", "-map", "0:v"});
  args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-crf",
                           std::to_string(request.crf)});
  args.insert(args.end(), soundtrack.output.begin(), soundtrack.output.end());
  // The output name comes last, after every codec option, as ffmpeg requires.
  const std::vector<std::string> output = videoOutputArguments(request.outputPath, request.streamed);
  args.insert(args.end(), output.begin(), output.end());
  return args;
}

std::vector<std::string> videoOutputArguments(const std::string& outputPath, bool streamed) {
  std::vector<std::string> args;
  const std::string extension = extensionOf(outputPath);
  // ffmpeg picks the container from the extension, so a name without one needs the format given
  // explicitly.
  if (extension.empty()) args.insert(args.end(), {"-f", "mp4"});
  // Only the MP4 family gets fragment flags; a streamed ".mkv", for example, is passed through
  // unchanged.
  if (streamed && (extension.empty() || extension == "mp4" || extension == "mov" || extension == "m4v")) {
    // MP4 writes its index at the end, seeking back; an output that cannot seek gets it in fragments.
    args.insert(args.end(), {"-movflags", "frag_keyframe+empty_moov"});
  }
  // The same "file:" prefix as for the music keeps a colon in the name from being read as a
  // protocol.
  args.push_back("file:" + outputPath);
  return args;
}

SoundtrackArguments soundtrackArguments(const EncoderRequest& request) {
  // No audio gives two empty halves, so the command has no input 1 and no "-map 1:a".
  if (request.audioPath.empty()) return {};
  // "file:" keeps a name such as "a:b.mp3" from being read as a protocol. Music shorter than
  // the span is padded with silence, so the video is never cut short.
  return {{"-ss", formatSeconds(request.audioFrom), "-t", formatSeconds(request.duration), "-i",
           "file:" + request.audioPath},
          {"-map", "1:a", "-af", "apad=whole_dur=" + formatSeconds(request.duration), "-c:a", "aac",
           "-shortest"}};
}

Encoder::Encoder(const EncoderRequest& request) : request_(request) {
  // Set before the arguments are built, because videoOutputArguments reads it; any value the
  // caller put there is overwritten.
  request_.streamed = isStreamed(request.outputPath);
  int fds[2];
  // O_CLOEXEC closes both ends across exec, so a later child does not keep an extra write end that
  // would stop ffmpeg from ever seeing end of input.
  if (pipe2(fds, O_CLOEXEC) != 0)
    throw ToolError(std::string("cannot create a pipe: ") + std::strerror(errno));
  // The return value is ignored: if resizing fails, the pipe keeps its default size and rendering
  // only waits more often.
  fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);  // room for a few frames, so rendering rarely waits
  log_ = openPrivateLog();
  try {
    // ffmpeg reads frames from the pipe's read end and writes its messages to log_.
    child_ = startChild(encoderArguments(request_), {.in = fds[0], .err = log_});
  } catch (...) {
    close(fds[0]);
    close(fds[1]);
    if (log_ >= 0) close(log_);
    throw;
  }
  // The parent drops its read end. Once ffmpeg exits, no reader remains, so write() fails instead
  // of blocking forever.
  close(fds[0]);
  pipe_ = fds[1];
}

Encoder::~Encoder() {
  // Closing the pipe first gives ffmpeg end of input before it is killed and reaped.
  if (pipe_ >= 0) close(pipe_);
  // child_ is still positive only when neither finish() nor failWith reaped it.
  if (child_ > 0) {
    kill(child_, SIGKILL);
    waitForChild(child_);
  }
  if (log_ >= 0) close(log_);
}

void Encoder::write(const std::uint8_t* data, std::size_t bytes) {
  while (bytes > 0) {
    // A pipe write can be partial, so the loop moves data and bytes forward by what was actually
    // written.
    const ssize_t written = ::write(pipe_, data, bytes);
    if (written < 0) {
      // A signal interruption is retried. Any other error, typically ffmpeg having exited, ends in
      // failWith.
      if (errno == EINTR) continue;
      failWith("ffmpeg stopped taking frames");
    }
    data += written;
    bytes -= static_cast<std::size_t>(written);
    bytesSent_ += static_cast<std::uint64_t>(written);
  }
}

void Encoder::finish() {
  // Closing the write end is ffmpeg's end of input; without it, the wait below would never return.
  close(pipe_);
  pipe_ = -1;
  const int status = waitForChild(child_);
  // Zeroed so that failWith and the destructor do not wait for or kill the process again.
  child_ = 0;
  // Death by a signal and a nonzero exit both fail. failWith then skips reaping because child_ is
  // 0.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failWith("ffmpeg failed");
  // A FIFO or device cannot be read back, so streamed output goes unchecked.
  if (!request_.streamed) checkWrittenVideo();
}

void Encoder::checkWrittenVideo() const {
  const std::string shown = nameForMessages(request_.outputPath);
  // Integer division drops any partial frame. For example, at 640x360 each frame is 691200 bytes,
  // so 6912000 bytes sent count as 10 frames.
  const long long framesSent = static_cast<long long>(
      bytesSent_ / (static_cast<std::uint64_t>(request_.size.width) * request_.size.height * 3));
  // Frame counting is requested so that the number read back can be compared with framesSent.
  const MediaInfo info = probeMedia(request_.outputPath, VideoFrames::kCount);
  std::string problem;
  if (!info.readable) {
    problem = "the file cannot be read back (" + info.problem + ")";
  } else if (!info.hasVideo || info.videoFrames != framesSent) {
    problem = "the file holds " + std::to_string(info.hasVideo ? info.videoFrames : 0) + " of the " +
              std::to_string(framesSent) + " frames sent";
  } else if (!request_.audioPath.empty() && !info.hasAudio) {
    problem = "the file has no sound track";
  }
  // A short or unreadable file on a full disk is reported as lack of space rather than as a frame
  // mismatch. The empty detail reflects that ffmpeg printed no error.
  if (!problem.empty() && ranOutOfSpace(request_.outputPath, "")) throw ToolError(noSpaceMessage(shown));
  if (!problem.empty())
    throw ToolError("cannot write " + shown + ": ffmpeg reported success, but " + problem);
}

void Encoder::failWith(const std::string& what) {
  // After finish() the child is already reaped and child_ is 0, so only the log is read.
  if (child_ > 0) {
    if (pipe_ >= 0) close(pipe_);
    pipe_ = -1;
    waitForChild(child_);  // ffmpeg exits on its own once its input is closed
    child_ = 0;
  }
  // Read only after the child has exited, so the log holds all that ffmpeg wrote.
  const std::string detail = firstLogLine(log_);
  if (ranOutOfSpace(request_.outputPath, detail))
    throw ToolError(noSpaceMessage(nameForMessages(request_.outputPath)));
  throw ToolError("cannot write " + nameForMessages(request_.outputPath) + ": " +
                  (detail.empty() ? what : what + ": " + detail));
}

}  // namespace showtool
