// showtool join: the segments of a capture split with --shard (rendered on one machine or
// many) put together into one video, without re-encoding, with the soundtrack added once and
// cut to the whole span, so that the result equals the capture made in one piece: the same
// frames, timestamps, duration and sound. The segments are checked first: exactly the N
// shards of one capture by one build, undamaged, in any order on the command line.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/showtool/commands/commands.h"
#include "tools/showtool/commands/video_options.h"
#include "tools/showtool/core/error.h"
#include "tools/showtool/core/progress.h"
#include "tools/showtool/core/wording.h"
#include "tools/showtool/media/encoder.h"
#include "tools/showtool/media/music_file.h"
#include "tools/showtool/media/segment_file.h"
#include "tools/showtool/media/segment_set.h"
#include "tools/showtool/system/child_process.h"
#include "tools/showtool/system/disk_space.h"
#include "tools/showtool/system/output.h"

namespace showtool {
namespace {

struct JoinOptions {
  std::string out;
  MusicOptions music;
  bool quiet = false;
  std::vector<std::string> segments;
};

std::string absolutePath(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) throw ToolError(path + ": no such segment");
  return resolved;
}

// Microseconds from the span's first frame to frame n, rounded: the concat demuxer places
// each file at the sum of the durations before it, so durations taken as differences of these
// keep every start within half a microsecond of the exact one (far below a tick of the
// video's time base) instead of letting roundings pile up, or letting MP4's millisecond movie
// durations shift each segment.
long long microsecondsTo(long long n, const CaptureSpan& span) {
  return std::llround(static_cast<long double>(n - span.firstFrame) * span.rate.den * 1e6L / span.rate.num);
}

// ffmpeg's concat list: each segment's quoted absolute path and exact duration, in shard order.
void writeConcatList(const std::string& listPath, const std::vector<NamedSegment>& segments) {
  std::ofstream list(listPath, std::ios::trunc);
  list << "ffconcat version 1.0\n";
  for (const NamedSegment& segment : segments) {
    const std::string path = absolutePath(segment.path);
    if (path.find_first_of("\r\n") != std::string::npos) {
      throw ToolError(segment.path + ": a segment name with a line break cannot be joined");
    }
    std::string quoted;
    for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    const CaptureSpan& span = segment.info.span;
    const CaptureSpan& frames = segment.info.frames;
    const long long duration =
        microsecondsTo(frames.firstFrame + frames.frameCount, span) - microsecondsTo(frames.firstFrame, span);
    char seconds[40];
    std::snprintf(seconds, sizeof seconds, "%lld.%06lld", duration / 1000000, duration % 1000000);
    list << "file '" << quoted << "'\nduration " << seconds << "\n";
  }
  list.close();
  if (!list) {
    const std::string shown = nameForMessages(listPath);
    throw ToolError(ranOutOfSpace(listPath, "")
                        ? noSpaceMessage(shown)
                        : "cannot write " + shown + ": the list of its segments failed");
  }
}

void noteMixedDrivers(const std::vector<NamedSegment>& segments) {
  std::set<std::string> drivers;
  for (const NamedSegment& segment : segments) drivers.insert(segment.info.renderer);
  if (drivers.size() < 2) return;
  std::string names;
  for (const std::string& driver : drivers) names += (names.empty() ? "" : "; ") + driver;
  std::fprintf(stderr,
               "showtool: note: the segments come from different GL drivers (%s): frames may differ "
               "slightly where they meet\n",
               names.c_str());
}

// ffmpeg copies the segments' video as it is and adds the music exactly as capture does.
std::vector<std::string> joinArguments(const std::string& listPath, const CaptureSpan& span,
                                       const std::string& music, const AtomicOutput& video) {
  EncoderRequest sound;
  sound.audioPath = music;
  sound.audioFrom = span.firstSeconds();
  sound.duration = span.durationSeconds();
  const SoundtrackArguments soundtrack = soundtrackArguments(sound);
  std::vector<std::string> args = {"ffmpeg",    "-hide_banner", "-nostats", "-loglevel", "error", "-y",
                                   "-progress", "pipe:1",       "-f",       "concat",    "-safe", "0",
                                   "-i",        listPath};
  args.insert(args.end(), soundtrack.input.begin(), soundtrack.input.end());
  args.insert(args.end(), {"-map", "0:v", "-c:v", "copy"});
  args.insert(args.end(), soundtrack.output.begin(), soundtrack.output.end());
  args.insert(args.end(), {"-map_metadata", "-1"});
  const std::vector<std::string> output = videoOutputArguments(video.temporaryPath(), video.writesDirectly());
  args.insert(args.end(), output.begin(), output.end());
  return args;
}

int runJoin(const JoinOptions& options) {
  if (options.out.empty()) throw UsageError("give the joined video's name with --out FILE");
  if (options.segments.empty()) throw UsageError("give the segments to join");
  const MusicChoice music = chooseMusic(options.music);
  std::vector<NamedFile> inputs = {{"the soundtrack", music.path}};
  for (const std::string& path : options.segments) inputs.push_back({"the segment", path});
  refuseOverlappingFiles({{"--out", options.out}}, inputs);
  refuseUnwritableVideoName(options.out, "--out");
  AtomicOutput video(options.out);  // an unwritable destination fails before any work

  std::vector<NamedSegment> segments;
  {
    std::optional<ProgressLine> progress;
    if (!options.quiet)
      progress.emplace(static_cast<long long>(options.segments.size()), "checking segment", "per s");
    for (const std::string& path : options.segments) {
      segments.push_back({path, readSegment(path)});
      if (progress) progress->update(static_cast<long long>(segments.size()));
    }
  }
  const std::vector<NamedSegment> ordered = orderShards(segments);
  music.warnIfSilent();
  noteMixedDrivers(ordered);
  const CaptureSpan& span = ordered.front().info.span;

  // Never committed: removed at the end. Beside the output where that is a file, in the
  // temporary directory where the output is a device or a FIFO (nothing may be made in /dev).
  const std::string listBeside = video.writesDirectly()
                                     ? std::filesystem::temp_directory_path().string() + "/showtool-join"
                                     : options.out;
  AtomicOutput list(listBeside + ".segments.ffconcat", AtomicOutput::Use::kScratch, options.out);
  writeConcatList(list.temporaryPath(), ordered);
  const std::vector<std::string> args = joinArguments(list.temporaryPath(), span, music.path, video);
  ToolRun run;
  {
    std::optional<ProgressLine> progress;
    if (!options.quiet) progress.emplace(span.frameCount, "frame", "fps");
    run = runTool(args, [&](const std::string& line) {
      if (progress && line.rfind("frame=", 0) == 0) progress->update(std::atoll(line.c_str() + 6));
    });
  }
  // ffmpeg exits with success when only the end of an MP4 does not fit.
  if ((run.status != 0 || !run.firstError.empty()) && ranOutOfSpace(video.temporaryPath(), run.firstError))
    throw ToolError(noSpaceMessage(options.out));
  if (run.status != 0) {
    throw ToolError("cannot write " + options.out + ": ffmpeg failed to join the segments" +
                    (run.firstError.empty() ? "" : ": " + withRequestedNames(run.firstError)));
  }
  // A device or a FIFO keeps nothing to read back.
  if (video.writesDirectly()) return 0;
  long long frames = 0;
  try {
    frames = countVideoPackets(video.temporaryPath());
  } catch (const ToolError&) {
    // ffmpeg called it a success: a file cut short by a size limit or a full disk.
    throw ToolError("cannot write " + options.out +
                    ": ffmpeg reported success, but the file cannot be read back");
  }
  if (frames != span.frameCount) {
    throw ToolError("the joined video holds " + counted(frames, "frame") + " instead of " +
                    std::to_string(span.frameCount));
  }
  video.commit();
  return 0;
}

}  // namespace

void addJoinCommand(CLI::App& app, CommandRunner& chosen) {
  auto options = std::make_shared<JoinOptions>();
  CLI::App* command = app.add_subcommand(
      "join", "Join the segments of a capture made with --shard into one video, with its soundtrack");
  command->add_option("--out", options->out, "Video file to write (format from its extension, e.g. .mp4)");
  addMusicOptions(*command, options->music);
  command->add_flag("--quiet", options->quiet, "No progress on stderr");
  command->add_option("segments", options->segments, "The N segments of one capture, in any order");
  command->callback([options, &chosen] { chosen = [options] { return runJoin(*options); }; });
}

}  // namespace showtool
