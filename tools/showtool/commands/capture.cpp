// showtool capture: the show (or a span of it) as a video through ffmpeg, or as numbered PNG
// frames. Frame n sits at exactly n / fps seconds; each is the frame a player that ran from
// the start at 60 frames per second would show at that time. With --shard K/N it renders one
// of N parts of the span, for machines that share the work; showtool join puts them together.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "tools/showtool/commands/capture_plan.h"
#include "tools/showtool/commands/capture_sinks.h"
#include "tools/showtool/commands/commands.h"
#include "tools/showtool/core/progress.h"
#include "tools/showtool/render/capture_pipeline.h"
#include "tools/showtool/render/generated_textures.h"
#include "tools/showtool/render/renderer.h"

namespace showtool {
namespace {

int printDryRun(const CapturePlan& plan, bool json) {
  // The real run's check that its outputs can be written, made the same way: what it opens is
  // removed again at once.
  if (plan.rendersFrames()) openCaptureSink(plan);
  if (json) {
    printPlanJson(plan);
  } else {
    printPlanText(plan);
  }
  return 0;
}

void render(const CapturePlan& plan, bool quiet) {
  // Read before any output exists, so that textures that do not fit fail at once.
  std::optional<GeneratedTextures> textures;
  if (!plan.texturesFolder.empty())
    textures = readGeneratedTextures(plan.texturesFolder, plan.size, "--textures");
  const std::unique_ptr<CaptureSink> sink = openCaptureSink(plan);
  const FrameQueue::Writer writer = sink->start();

  openRenderWindow(plan.size);
  ShowRenderer renderer({.screen = plan.size, .generated = textures ? &*textures : nullptr});
  textures.reset();  // uploaded: the memory is better left to the frame queue
  {
    std::optional<ProgressLine> progress;
    if (!quiet) progress.emplace(plan.part.frameCount, "frame", "fps");
    captureFrames(renderer, plan.part, writer, [&](long long done) {
      if (progress) progress->update(done);
    });
  }
  sink->finish();
}

int runCapture(const CaptureOptions& options) {
  const CapturePlan plan = planCapture(options);
  if (options.dryRun) return printDryRun(plan, options.json);
  if (plan.keepsOutput()) {
    if (!options.quiet)
      std::fprintf(stderr, "%s already holds %s: kept\n", plan.outPath.c_str(),
                   shardPhrase(*plan.shard).c_str());
    return 0;
  }
  if (!plan.rendersFrames()) {
    if (!options.quiet)
      std::fprintf(stderr, "%s holds no frame: nothing to write\n", shardPhrase(*plan.shard).c_str());
    return 0;
  }
  render(plan, options.quiet);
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
  addMusicOptions(*command, options->music);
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
  command->add_flag("--json", options->json, "With --dry-run: print the plan as one JSON object");
  command->callback([options, &chosen] { chosen = [options] { return runCapture(*options); }; });
}

}  // namespace showtool
