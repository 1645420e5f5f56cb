// showtool capture: the show (or a span of it) as a video through ffmpeg, or as numbered PNG
// frames. Frame n sits at exactly n / fps seconds; each is the frame a player that ran from
// the start at 60 frames per second would show at that time.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "tools/showtool/cli/args.h"
#include "tools/showtool/render/capture_pipeline.h"
#include "tools/showtool/commands/commands.h"
#include "tools/showtool/media/encoder.h"
#include "tools/showtool/cli/error.h"
#include "tools/showtool/media/images.h"
#include "tools/showtool/media/output.h"
#include "tools/showtool/media/probe.h"
#include "tools/showtool/render/renderer.h"
#include "tools/showtool/cli/show_time.h"

namespace showtool {
namespace {

constexpr const char* kDefaultMusic = "Vantorel.mp3";

struct CaptureOptions {
  std::string out;
  std::string frames;
  std::string size = "1280x720";
  std::string fps = "30";
  std::string from;
  std::string to;
  std::string audio;
  bool noAudio = false;
  bool quiet = false;
};

bool isReadableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), R_OK) == 0;
}

// The soundtrack is checked before anything renders: a file given with --audio that ffmpeg
// cannot decode is an error; the default file is only picked up, so like the players' it
// becomes one warning line and a silent capture.
std::string chooseMusic(const CaptureOptions& options) {
  if (options.noAudio) return "";
  if (!options.audio.empty()) {
    if (!isReadableFile(options.audio)) throw ToolError("--audio " + options.audio + ": no readable file");
    const MediaInfo info = probeMedia(options.audio, false);
    if (!info.readable) throw ToolError("--audio " + options.audio + ": cannot be decoded: " + info.problem);
    if (!info.hasAudio) throw ToolError("--audio " + options.audio + ": holds no sound");
    return options.audio;
  }
  if (!isReadableFile(kDefaultMusic)) return "";
  const MediaInfo info = probeMedia(kDefaultMusic, false);
  if (info.readable && info.hasAudio) return kDefaultMusic;
  std::fprintf(
      stderr,
      "showtool: %s cannot be decoded (%s); capturing in silence (--no-audio leaves it out quietly)\n",
      kDefaultMusic, info.readable ? "it holds no sound" : info.problem.c_str());
  return "";
}

std::string clockText(double seconds) {
  const long total = static_cast<long>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
  return text;
}

// "frame 120/4757  3.1 fps  1:02 left" on stderr: rewritten in place a few times a second on
// a terminal, a plain line every few seconds otherwise (logs).
class ProgressLine {
 public:
  explicit ProgressLine(long long total)
      : total_(total), terminal_(isatty(STDERR_FILENO) != 0), start_(std::chrono::steady_clock::now()) {}

  void update(long long done) {
    const double elapsed = secondsSince(start_);
    const bool finished = done == total_;
    if (!finished && elapsed - lastShown_ < (terminal_ ? 0.25 : 5.0)) return;
    lastShown_ = elapsed;
    const double rate = elapsed > 0 ? done / elapsed : 0.0;
    const double left = rate > 0 ? (total_ - done) / rate : 0.0;
    std::fprintf(stderr, "%sframe %lld/%lld  %.1f fps  %s left%s", terminal_ ? "\r\033[K" : "", done, total_,
                 rate, clockText(left).c_str(), terminal_ && !finished ? "" : "\n");
    onScreen_ = terminal_ && !finished;
  }

  // An unfinished line on a terminal is erased, so that an error stands alone.
  ~ProgressLine() {
    if (onScreen_) std::fputs("\r\033[K", stderr);
  }

 private:
  static double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  long long total_;
  bool terminal_;
  std::chrono::steady_clock::time_point start_;
  double lastShown_ = 0.0;
  bool onScreen_ = false;
};

int runCapture(const CaptureOptions& options) {
  const bool toFrames = !options.frames.empty();
  if (toFrames == !options.out.empty()) throw ToolError("give exactly one of --out FILE and --frames DIR");
  const Size size = parseSize(options.size, "--size");
  const FrameRate rate = parseFrameRate(options.fps, "--fps");
  const double from = options.from.empty() ? 0.0 : parseNumber(options.from, "--from");
  const double to = options.to.empty() ? kShowEndSeconds : parseNumber(options.to, "--to");
  const CaptureSpan span = spanOf(from, to, rate);

  std::optional<AtomicOutput> video;
  std::optional<OutputSet> frames;
  std::optional<Encoder> encoder;
  FrameQueue::Writer writer;
  if (toFrames) {
    if (!options.audio.empty())
      throw ToolError("--audio is for videos (--out); --frames writes pictures only");
    // The frames of one run appear together when it succeeds, and not at all otherwise.
    frames.emplace(options.frames, "--frames");
    writer = [&frames, size](long long n, const std::vector<std::uint8_t>& rgb) {
      char name[32];
      std::snprintf(name, sizeof name, "frame_%06lld.png", n);
      writePng(frames->add(name), {size.width, size.height, 3, rgb.data()});
    };
  } else {
    video.emplace(options.out);
    EncoderRequest request{size,
                           rate,
                           video->temporaryPath(),
                           chooseMusic(options),
                           span.firstSeconds(),
                           span.durationSeconds()};
    encoder.emplace(request);
    writer = [&encoder](long long, const std::vector<std::uint8_t>& rgb) {
      encoder->write(rgb.data(), rgb.size());
    };
  }

  openRenderWindow(size);
  ShowRenderer renderer(size);
  {
    std::optional<ProgressLine> progress;
    if (!options.quiet) progress.emplace(span.frameCount);
    captureFrames(renderer, span, writer, [&](long long done) {
      if (progress) progress->update(done);
    });
  }
  if (encoder) {
    encoder->finish();
    video->commit();
  }
  if (frames) frames->commit();
  return 0;
}

}  // namespace

void addCaptureCommand(CLI::App& app, CommandRunner& chosen) {
  auto options = std::make_shared<CaptureOptions>();
  CLI::App* command = app.add_subcommand(
      "capture",
      "Render a span of the show at a fixed frame rate into a video (through ffmpeg) or PNG frames");
  command->add_option("--out", options->out, "Video file to write (format from its extension, e.g. .mp4)");
  command->add_option("--frames", options->frames,
                      "Write PNG frames DIR/frame_NNNNNN.png instead, numbered from the show's start");
  command->add_option("--size", options->size, "Picture size, WxH")->capture_default_str();
  command->add_option("--fps", options->fps, "Frame rate: 30, 29.97 or 60000/1001")->capture_default_str();
  command->add_option("--from", options->from,
                      "First time in seconds (frames with from <= t < to); default 0");
  command->add_option("--to", options->to,
                      "End time in seconds, not included; default the show's end (beat 222)");
  CLI::Option* audio = command->add_option(
      "--audio", options->audio,
      "Sound track, cut to the span; default Vantorel.mp3 in the working directory if present");
  command->add_flag("--no-audio", options->noAudio, "Write the video without sound")->excludes(audio);
  command->add_flag("--quiet", options->quiet, "No progress on stderr");
  command->callback([options, &chosen] { chosen = [options] { return runCapture(*options); }; });
}

}  // namespace showtool
