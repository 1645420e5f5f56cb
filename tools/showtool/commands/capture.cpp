// showtool capture: the show (or a span of it) as a video through ffmpeg, or as numbered PNG
// frames. Frame n sits at exactly n / fps seconds; each is the frame a player that ran from
// the start at 60 frames per second would show at that time. With --shard K/N it renders one
// of N parts of the span, for machines that share the work; showtool join puts them together.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "tools/showtool/core/args.h"
#include "tools/showtool/core/build_identity.h"
#include "tools/showtool/core/error.h"
#include "tools/showtool/core/progress.h"
#include "tools/showtool/core/show_time.h"
#include "tools/showtool/commands/commands.h"
#include "tools/showtool/media/encoder.h"
#include "tools/showtool/media/images.h"
#include "tools/showtool/media/music_file.h"
#include "tools/showtool/system/output.h"
#include "tools/showtool/media/segment_file.h"
#include "tools/showtool/media/segment_match.h"
#include "tools/showtool/render/capture_pipeline.h"
#include "tools/showtool/render/generated_textures.h"
#include "tools/showtool/render/renderer.h"
#include "tools/showtool/render/shards.h"

namespace showtool {
namespace {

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
  std::string shard;
  std::string crf = "18";
  bool dryRun = false;
  bool keepExisting = false;
  std::string textures;
};

int parseCrf(const std::string& text) {
  if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(text) > 51) {
    throw ToolError("--crf \"" + text + "\": expected a whole number from 0 (lossless) to 51");
  }
  return std::stoi(text);
}

bool endsWith(const std::string& text, const std::string& ending) {
  return text.size() >= ending.size() &&
         text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

std::string framesAndCount(const CaptureSpan& span) {
  return framesPhrase(span) + ", " + std::to_string(span.frameCount) + " frames";
}

// The plan on stdout, one line each, for --dry-run and for scripts that split a capture: the
// span, and with --shard K/N every shard of N with its share of the estimated cost.
//   span: frames 900 to 959, 60 frames
//   shard 0/2: frames 900 to 941, 42 frames, 50.0% of the estimated cost
//   shard 1/2: frames 942 to 959, 18 frames, 50.0% of the estimated cost
void printPlan(const CaptureSpan& span, const std::optional<Shard>& shard, Size size) {
  std::printf("span: %s\n", framesAndCount(span).c_str());
  if (!shard) return;
  const std::vector<ShardPlan> plans = planShards(span, shard->count, size);
  for (long long k = 0; k < shard->count; ++k) {
    const ShardPlan& plan = plans[static_cast<std::size_t>(k)];
    const std::string name = shardPhrase({k, shard->count});
    if (plan.frames.frameCount == 0) {
      std::printf("%s: no frame\n", name.c_str());
    } else {
      std::printf("%s: %s, %.1f%% of the estimated cost\n", name.c_str(), framesAndCount(plan.frames).c_str(),
                  100.0 * plan.costShare);
    }
  }
}

// A shard's segment must be something showtool join can take.
void refuseUnjoinableSegment(const CaptureOptions& options, Shard shard, const CaptureSpan& span,
                             const CaptureSpan& part) {
  if (!endsWith(options.out, kSegmentExtension)) {
    throw ToolError("--shard writes an MP4 segment for showtool join: give --out NAME.mp4");
  }
  if (!options.audio.empty()) throw ToolError("--shard writes video only: give --audio to showtool join");
  // An MP4 cannot hold an empty video stream, so such a shard could not be joined.
  if (part.frameCount == 0) {
    throw ToolError(shardPhrase(shard) + " holds none of the span's " + std::to_string(span.frameCount) +
                    " frames: use at most " + std::to_string(span.frameCount) + " shards");
  }
  buildIdentity();  // a build that cannot identify itself fails before rendering
}

int runCapture(const CaptureOptions& options) {
  const bool toFrames = !options.frames.empty();
  if (toFrames == !options.out.empty()) throw ToolError("give exactly one of --out FILE and --frames DIR");
  const Size size = parseSize(options.size, "--size");
  const FrameRate rate = parseFrameRate(options.fps, "--fps");
  const double from = options.from.empty() ? 0.0 : parseNumber(options.from, "--from");
  const double to = options.to.empty() ? kShowEndSeconds : parseNumber(options.to, "--to");
  const CaptureSpan span = spanOf(from, to, rate);
  const int crf = parseCrf(options.crf);
  std::optional<Shard> shard;
  CaptureSpan part = span;
  if (!options.shard.empty()) {
    shard = parseShard(options.shard, "--shard");
    part = shardOf(span, *shard, size);
  }
  const bool segment = shard && !toFrames;
  if (segment) refuseUnjoinableSegment(options, *shard, span, part);
  if (options.keepExisting && !segment) {
    throw ToolError("--keep-existing is for a shard's segment: give --shard K/N and --out NAME.mp4");
  }
  // A resumed cluster run renders only the shards whose segments are missing or differ.
  const std::string mismatch =
      options.keepExisting
          ? segmentMismatch(options.out, {buildIdentity(), size, crf, span, *shard, part, "", ""})
          : "";
  if (options.dryRun) {
    printPlan(span, shard, size);
    if (options.keepExisting) {
      std::printf("out: %s\n", mismatch.empty() ? "kept, it holds this shard already"
                                                : ("to render, " + mismatch).c_str());
    }
    return 0;
  }
  if (options.keepExisting && mismatch.empty()) {
    if (!options.quiet)
      std::fprintf(stderr, "%s already holds %s: kept\n", options.out.c_str(), shardPhrase(*shard).c_str());
    return 0;
  }
  if (part.frameCount == 0) {
    if (!options.quiet)
      std::fprintf(stderr, "%s holds no frame: nothing to write\n", shardPhrase(*shard).c_str());
    return 0;
  }

  // Read before any output exists, so that textures that do not fit fail at once.
  std::optional<GeneratedTextures> textures;
  if (!options.textures.empty()) textures = readGeneratedTextures(options.textures, size, "--textures");

  std::optional<AtomicOutput> video;
  std::optional<OutputSet> frames;
  std::optional<AtomicOutput> encoded;  // a segment's encoder output, before tagging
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
    const MusicChoice music = segment ? MusicChoice{} : chooseMusicFile(options.audio, options.noAudio);
    refuseOverlappingFiles({{"--out", options.out}}, {{"the soundtrack", music.path}});
    video.emplace(options.out);
    if (segment) encoded.emplace(options.out + ".encoding" + kSegmentExtension);
    music.warnIfSilent();
    EncoderRequest request{size,
                           rate,
                           segment ? encoded->temporaryPath() : video->temporaryPath(),
                           music.path,
                           part.firstSeconds(),
                           part.durationSeconds(),
                           crf};
    encoder.emplace(request);
    writer = [&encoder](long long, const std::vector<std::uint8_t>& rgb) {
      encoder->write(rgb.data(), rgb.size());
    };
  }

  openRenderWindow(size);
  ShowRenderer renderer({.screen = size, .generated = textures ? &*textures : nullptr});
  textures.reset();  // uploaded: the memory is better left to the frame queue
  {
    std::optional<ProgressLine> progress;
    if (!options.quiet) progress.emplace(part.frameCount, "frame", "fps");
    captureFrames(renderer, part, writer, [&](long long done) {
      if (progress) progress->update(done);
    });
  }
  if (encoder) {
    encoder->finish();
    if (segment) {
      const SegmentInfo info{buildIdentity(), size, crf, span, *shard, part, "", driverDescription()};
      writeTaggedSegment(encoded->temporaryPath(), video->temporaryPath(), info);
    }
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
  command->add_option("--crf", options->crf, "x264 quality: 0 is lossless, 51 the worst")
      ->capture_default_str();
  command->add_option(
      "--shard", options->shard,
      "Render only the K-th of N runs of the span's frames of near-equal estimated cost (K from "
      "0), as an MP4 segment for showtool join, or as its PNG frames");
  command->add_flag(
      "--keep-existing", options->keepExisting,
      "With --shard: keep --out when it already holds this shard of this capture from this build, "
      "undamaged, and render nothing");
  command->add_option(
      "--textures", options->textures,
      "Load the noise and lens dirt from DIR, as showtool textures --size (the same) --out DIR "
      "wrote them, instead of generating them");
  command->add_flag(
      "--dry-run", options->dryRun,
      "Check the options and print the frames to render (and every shard's), without rendering");
  command->callback([options, &chosen] { chosen = [options] { return runCapture(*options); }; });
}

}  // namespace showtool
