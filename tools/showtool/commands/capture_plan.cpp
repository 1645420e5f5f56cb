/*
 * Turns capture options into a CapturePlan and prints that plan for dry runs. planCapture parses
 * the options in a fixed order, picks the output kind, applies that kind's rules, checks the
 * output against the soundtrack's path and, with --keep-existing, compares the existing segment
 * with what this run would tag. printPlanText and printPlanJson only read the finished plan, and
 * both call planShards again for every shard of the count, so a dry run lists all N shards and not
 * only the chosen one.
 */
#include "tools/showtool/commands/capture_plan.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "player/show_time.h"
#include "tools/showtool/core/build_identity.h"
#include "tools/showtool/core/error.h"
#include "tools/showtool/core/json_text.h"
#include "tools/showtool/core/wording.h"
#include "tools/showtool/media/segment_file.h"
#include "tools/showtool/media/segment_match.h"
#include "tools/showtool/render/memory_budget.h"
#include "tools/showtool/system/output.h"

namespace showtool {
namespace {

// The digits are checked before std::stoi runs, so it never sees a sign, a space or long text: "7"
// and "51" pass, "052" fails on its length and "-1" on the digit set.
int parseCrf(const std::string& text) {
  if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(text) > 51) {
    throw UsageError("--crf \"" + text + "\": expected a whole number from 0 (lossless) to 51");
  }
  return std::stoi(text);
}

bool endsWith(const std::string& text, const std::string& ending) {
  return text.size() >= ending.size() &&
         text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

std::string framesAndCount(const CaptureSpan& span) {
  return framesPhrase(span) + ", " + counted(span.frameCount, "frame");
}

// A shard's segment must be something showtool join can take.
void refuseUnjoinableSegment(const CaptureOptions& options, const CapturePlan& plan) {
  // The check looks only at the ending: --out must end in kSegmentExtension.
  if (!endsWith(options.out, kSegmentExtension)) {
    throw UsageError("--shard writes an MP4 segment for showtool join: give --out NAME.mp4");
  }
  if (!options.music.audio.empty())
    throw UsageError("--shard writes video only: give --audio to showtool join");
  // An MP4 cannot hold an empty video stream, so such a shard could not be joined.
  if (plan.part.frameCount == 0) {
    // A shard left without frames is refused, and the message offers the span's frame count as the
    // largest usable N.
    const std::string frames = std::to_string(plan.span.frameCount);
    throw UsageError(shardPhrase(*plan.shard) + " holds none of the span's " + frames +
                     " frames: use at most " + frames + " shards");
  }
  buildIdentity();  // a build that cannot identify itself fails before rendering
}

// The music warning as a note for the plan: the line without the program's name.
std::string noteOf(const std::string& warning) {
  const std::string prefix = "showtool: ";
  // rfind starting at position 0 can match only at the start, so this is a prefix test; a warning
  // without the prefix passes through unchanged.
  return warning.rfind(prefix, 0) == 0 ? warning.substr(prefix.size()) : warning;
}

const char* outputKindName(CaptureOutput output) {
  switch (output) {
    case CaptureOutput::kFrames:
      return "frames";
    case CaptureOutput::kSegment:
      return "segment";
    case CaptureOutput::kVideo:
      // kVideo falls through to the return below, which also covers any value outside the enum.
      break;
  }
  return "video";
}

std::string rateText(FrameRate rate) {
  // A rate of 30/1 prints as "30", and 30000/1001 prints as "30000/1001".
  return rate.den == 1 ? std::to_string(rate.num) : std::to_string(rate.num) + "/" + std::to_string(rate.den);
}

// Empty text becomes the bare JSON null rather than an empty string.
std::string nullOr(const std::string& text) { return text.empty() ? "null" : jsonString(text); }

}  // namespace

CapturePlan planCapture(const CaptureOptions& options) {
  const bool toFrames = !options.frames.empty();
  // The two sides are equal when both options or neither are given, and both of those cases are
  // refused.
  if (toFrames == !options.out.empty()) throw UsageError("give exactly one of --out FILE and --frames DIR");
  if (options.json && !options.dryRun) throw UsageError("--json prints the plan: give it with --dry-run");
  CapturePlan plan;
  plan.size = parseSize(options.size, "--size");
  const FrameRate rate = parseFrameRate(options.fps, "--fps");
  // An empty --from or --to takes the show's start or end; spanOf then turns the seconds into
  // frame numbers at the parsed rate.
  const double from = options.from.empty() ? 0.0 : parseNumber(options.from, "--from");
  const double to = options.to.empty() ? player::kShowEndSeconds : parseNumber(options.to, "--to");
  plan.span = spanOf(from, to, rate);
  plan.crf = parseCrf(options.crf);
  // Without --shard the part is the whole span.
  plan.part = plan.span;
  if (!options.shard.empty()) {
    plan.shard = parseShard(options.shard, "--shard");
    plan.part = shardOf(plan.span, *plan.shard, plan.size);
  }
  // --frames takes precedence over --shard: a shard written as PNG frames stays kFrames, and only
  // a shard with --out becomes a segment.
  plan.output = toFrames     ? CaptureOutput::kFrames
                : plan.shard ? CaptureOutput::kSegment
                             : CaptureOutput::kVideo;
  plan.outPath = toFrames ? options.frames : options.out;
  plan.texturesFolder = options.textures;

  switch (plan.output) {
    case CaptureOutput::kFrames:
      if (!options.music.audio.empty())
        throw UsageError("--audio is for videos (--out); --frames writes pictures only");
      break;
    case CaptureOutput::kSegment:
      refuseUnjoinableSegment(options, plan);
      plan.musicNote = "a shard's segment holds video only: showtool join adds the soundtrack";
      break;
    case CaptureOutput::kVideo:
      // Only a whole video chooses its music; for frames and segments music keeps its default and
      // musicSource stays "none".
      plan.music = chooseMusic(options.music);
      plan.musicSource = musicSource(options.music);
      plan.musicNote = noteOf(plan.music.warning);
      break;
  }
  // kSegment needs both --shard and --out, so this refuses --keep-existing given with --frames or
  // without --shard.
  if (options.keepExisting && plan.output != CaptureOutput::kSegment) {
    throw UsageError("--keep-existing is for a shard's segment: give --shard K/N and --out NAME.mp4");
  }
  refuseOverlappingFiles({{toFrames ? "--frames" : "--out", plan.outPath}},
                         {{"the soundtrack", plan.music.path}});
  // After the overlap, which says more: an .mp3 given as both is first of all the soundtrack.
  if (plan.output == CaptureOutput::kVideo) refuseUnwritableVideoName(options.out, "--out");
  // A resumed cluster run renders only the shards whose segments are missing or differ.
  plan.keepExisting = options.keepExisting;
  if (plan.keepExisting) {
    // *plan.shard is present here because keepExisting got past the kSegment rule above. The
    // expected info carries the same build, size, crf, span, shard and part that SegmentSink tags,
    // so when they all match the mismatch is empty and keepsOutput() is true.
    plan.mismatch = segmentMismatch(
        options.out, {buildIdentity(), plan.size, plan.crf, plan.span, *plan.shard, plan.part, "", ""});
  }
  return plan;
}

void printPlanText(const CapturePlan& plan) {
  std::printf("span: %s\n", framesAndCount(plan.span).c_str());
  if (plan.shard) {
    // The shards are planned from the span and the count alone, so every line agrees with what a
    // run with any K would render.
    const std::vector<ShardPlan> shards = planShards(plan.span, plan.shard->count, plan.size);
    for (long long k = 0; k < plan.shard->count; ++k) {
      const ShardPlan& shard = shards[static_cast<std::size_t>(k)];
      const std::string name = shardPhrase({k, plan.shard->count});
      if (shard.frames.frameCount == 0) {
        std::printf("%s: no frame\n", name.c_str());
      } else {
        // costShare is a fraction: 0.5 prints as 50.0%.
        std::printf("%s: %s, %.1f%% of the estimated cost\n", name.c_str(),
                    framesAndCount(shard.frames).c_str(), 100.0 * shard.costShare);
      }
    }
  }
  // This line is skipped when nothing renders, that is when the output is kept or the part is
  // empty.
  if (plan.rendersFrames()) std::printf("memory: %s\n", memoryNote(plan.size).c_str());
  if (plan.keepExisting) {
    std::printf("out: %s\n", plan.keepsOutput() ? "kept, it holds this shard already"
                                                : ("to render, " + plan.mismatch).c_str());
  }
}

// "estimated_cost" is in the balancer's unit: seconds of rendering and reading back on the
// machine that measured scene_costs.h (only the ratios between shards mean anything).
void printPlanJson(const CapturePlan& plan) {
  const CaptureSpan& span = plan.span;
  // "last" is first + frames - 1: a first frame of 900 with 60 frames gives 959.
  std::string json = "{\"span\": {\"first\": " + std::to_string(span.firstFrame) +
                     ", \"last\": " + std::to_string(span.firstFrame + span.frameCount - 1) +
                     ", \"frames\": " + std::to_string(span.frameCount) +
                     ", \"fps\": " + jsonString(rateText(span.rate)) + ", \"size\": [" +
                     std::to_string(plan.size.width) + ", " + std::to_string(plan.size.height) + "]}";
  if (plan.shard) {
    json += ", \"shards\": [";
    const std::vector<ShardPlan> shards = planShards(span, plan.shard->count, plan.size);
    for (std::size_t k = 0; k < shards.size(); ++k) {
      const CaptureSpan& frames = shards[k].frames;
      // An empty shard has no first or last frame, so both are written as null while "frames" is
      // 0.
      const bool empty = frames.frameCount == 0;
      // k ? ", " : "" puts a comma before every entry except the first.
      json += std::string(k ? ", " : "") + "{\"index\": " + std::to_string(k) +
              ", \"count\": " + std::to_string(plan.shard->count) +
              ", \"first\": " + (empty ? "null" : std::to_string(frames.firstFrame)) +
              ", \"last\": " + (empty ? "null" : std::to_string(frames.firstFrame + frames.frameCount - 1)) +
              ", \"frames\": " + std::to_string(frames.frameCount) +
              ", \"cost_share\": " + jsonNumber(shards[k].costShare) +
              ", \"estimated_cost\": " + jsonNumber(shards[k].estimatedSeconds) + "}";
    }
    json += "]";
  }
  // The "out" object is left open here so that the keep-existing state and reason can join it; the
  // "}" at the start of the audio piece closes it.
  json += ", \"out\": {\"path\": " + jsonString(plan.outPath) +
          ", \"kind\": " + jsonString(outputKindName(plan.output));
  if (plan.keepExisting) {
    json += std::string(", \"state\": ") + (plan.keepsOutput() ? "\"kept\"" : "\"to render\"") +
            ", \"reason\": " + jsonString(plan.keepsOutput() ? "it holds this shard already" : plan.mismatch);
  }
  json += "}, \"audio\": {\"path\": " + nullOr(plan.music.path) +
          ", \"source\": " + jsonString(plan.musicSource) + ", \"note\": " + nullOr(plan.musicNote) + "}";
  // llround makes the byte estimate a whole number, and the final "}}" closes both the memory
  // object and the whole plan.
  json += ", \"memory\": {\"render_bytes\": " + std::to_string(std::llround(renderBytesFor(plan.size))) +
          ", \"note\": " + jsonString(memoryNote(plan.size)) + "}}";
  std::printf("%s\n", json.c_str());
}

}  // namespace showtool
