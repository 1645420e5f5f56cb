// What a capture will do, decided and checked in one place before anything renders: the span,
// the shard, the output and its kind, the music, and whether --keep-existing keeps the
// segment. The dry run prints this plan (as lines, or as one JSON object for scripts) after
// the same checks as the real run, so that it refuses exactly what the real run refuses.
//
//   const showtool::CapturePlan plan = showtool::planCapture(options);  // throws ToolError
//   if (options.dryRun) showtool::printPlanJson(plan);
#pragma once

#include <optional>
#include <string>

#include "tools/showtool/commands/video_options.h"
#include "tools/showtool/core/args.h"
#include "tools/showtool/media/music_file.h"
#include "tools/showtool/plan/shards.h"
#include "tools/showtool/plan/span.h"

namespace showtool {

struct CaptureOptions {
  std::string out;
  std::string frames;
  std::string size = "1280x720";
  std::string fps = "30";
  std::string from;
  std::string to;
  MusicOptions music;
  bool quiet = false;
  std::string shard;
  std::string crf = "18";
  bool dryRun = false;
  bool json = false;
  bool keepExisting = false;
  std::string textures;
};

// PNG frames in a folder, a video with its music, or a shard's tagged segment for join.
enum class CaptureOutput { kFrames, kVideo, kSegment };

struct CapturePlan {
  Size size;
  int crf = 18;
  CaptureSpan span;
  std::optional<Shard> shard;
  CaptureSpan part;  // the frames this run renders: the span, or its shard
  CaptureOutput output = CaptureOutput::kVideo;
  std::string outPath;  // --out, or the --frames folder
  MusicChoice music;
  const char* musicSource = "none";  // see musicSource(); "none" for frames and segments
  std::string musicNote;             // why the video has no sound, or "" when that is not news
  bool keepExisting = false;
  std::string mismatch;  // with --keep-existing: why --out must be rendered, "" to keep it
  std::string texturesFolder;

  bool keepsOutput() const { return keepExisting && mismatch.empty(); }
  bool rendersFrames() const { return !keepsOutput() && part.frameCount > 0; }
};

// Every check of the options and of the files they name except opening the outputs (see
// openCaptureSink) and reading --textures.
CapturePlan planCapture(const CaptureOptions& options);

// The plan on stdout, one line each:
//   span: frames 900 to 959, 60 frames
//   shard 0/2: frames 900 to 941, 42 frames, 50.0% of the estimated cost
//   out: to render, rendered by another showtool build
void printPlanText(const CapturePlan& plan);

// The plan as one JSON object on stdout (docs/showtool.md lists its keys).
void printPlanJson(const CapturePlan& plan);

}  // namespace showtool
