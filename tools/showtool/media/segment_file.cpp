/*
 * Writes and verifies the shard segments with ffmpeg and ffprobe runs. writeTaggedSegment hashes
 * the encoded file's video packets and codec configuration, then remuxes the video alone into an
 * MP4 carrying segmentTags(info) as metadata, and checks that the new file's boxes are whole.
 * readSegment works the other way. It checks the file is regular and whole, reads the tags back
 * with segmentFromTags, and requires one H.264 stream whose size, packet count, codec hash, packet
 * hash and timestamps all match the tags. Each failure throws a ToolError naming the file.
 */
#include "tools/showtool/media/segment_file.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <vector>

#include "platform/regular_file.h"
#include "tools/showtool/core/error.h"
#include "tools/showtool/media/segment_checks.h"
#include "tools/showtool/system/child_process.h"
#include "tools/showtool/system/disk_space.h"
#include "tools/showtool/system/output.h"

namespace showtool {
namespace {

// At loglevel error, anything ffmpeg prints is an error, so firstError being non-empty is a
// complaint.
std::vector<std::string> quietFfmpeg() {
  return {"ffmpeg", "-hide_banner", "-nostats", "-loglevel", "error"};
}

// One ffprobe run gives each stream's fields, including the packet count and the SHA-256 of its
// codec configuration, plus the format tags. A nonzero exit throws.
ProbedFile probe(const std::string& path) {
  const ToolRun run =
      runTool({"ffprobe", "-v", "error", "-count_packets", "-show_data_hash", "sha256", "-show_entries",
               "stream=index,codec_type,codec_name,width,height,nb_read_packets,extradata_hash:format_tags",
               "-of", "default=noprint_wrappers=1", "-i", path});
  if (run.status != 0) {
    throw ToolError(path + ": damaged or not a video" +
                    (run.firstError.empty() ? "" : ": " + run.firstError));
  }
  return parseProbedFile(run.output);
}

// ffprobe's "SHA256:<hex>" of the stream's codec configuration, as the hex alone.
std::string codecHashOf(const std::map<std::string, std::string>& stream) {
  // Any other form, or no hash at all, gives "", which writeTaggedSegment refuses.
  const std::string hash = valueOf(stream, "extradata_hash");
  return hash.rfind("SHA256:", 0) == 0 ? hash.substr(7) : "";
}

std::string layoutProblem(const std::string& path) {
  // Opened at the end so tellg gives the length; each read seeks first, and a failed read makes
  // mp4LayoutProblem return "cannot be read".
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return "cannot be read";
  const std::uint64_t length = static_cast<std::uint64_t>(in.tellg());
  return mp4LayoutProblem(length, [&in](std::uint64_t at, unsigned char* into, std::size_t bytes) {
    in.seekg(static_cast<std::streamoff>(at));
    in.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(bytes));
    return static_cast<bool>(in);
  });
}

std::string timingProblemOfFile(const std::string& path, const CaptureSpan& frames) {
  // Only the first video stream's time base and its packets' pts, dts and duration are reported,
  // in the line format timingProblem parses.
  const ToolRun run = runTool({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                               "stream=time_base:packet=pts,dts,duration", "-of", "compact", "-i", path});
  if (run.status != 0) return "its timestamps cannot be read";
  return timingProblem(run.output, frames);
}

}  // namespace

long long countVideoPackets(const std::string& path) {
  const ToolRun run = runTool({"ffprobe", "-v", "error", "-count_packets", "-select_streams", "v:0",
                               "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", "-i", path});
  // The output must start with a digit, so an empty reply or "N/A" throws instead of reading as 0.
  if (run.status != 0 || run.output.find_first_of("0123456789") != 0) {
    throw ToolError(path + ": cannot read its video" + (run.firstError.empty() ? "" : ": " + run.firstError));
  }
  return std::atoll(run.output.c_str());
}

std::string videoPacketsSha256(const std::string& path) {
  std::vector<std::string> args = quietFfmpeg();
  // Copying the video into ffmpeg's streamhash muxer hashes its packets without decoding, and
  // writes the result to stdout.
  args.insert(args.end(),
              {"-i", path, "-map", "0:v", "-c", "copy", "-f", "streamhash", "-hash", "sha256", "-"});
  const ToolRun run = runTool(args);
  const std::size_t at = run.output.find("SHA256=");
  if (run.status != 0 || at == std::string::npos) {
    throw ToolError(path + ": cannot read its video" + (run.firstError.empty() ? "" : ": " + run.firstError));
  }
  // Skips the 7 characters of "SHA256="; the hash ends at a line break or, failing that, at the
  // end of the output.
  const std::size_t begin = at + 7;
  return run.output.substr(begin, run.output.find_first_of("\r\n", begin) - begin);
}

// info is taken by value; both hashes are filled into this copy before it becomes tags.
void writeTaggedSegment(const std::string& encodedPath, const std::string& outputPath, SegmentInfo info) {
  info.packetsSha256 = videoPacketsSha256(encodedPath);
  const ProbedFile encoded = probe(encodedPath);
  if (!encoded.streams.empty()) info.codecSha256 = codecHashOf(encoded.streams.front());
  if (info.codecSha256.empty()) throw ToolError(encodedPath + ": ffprobe gives no codec configuration");
  std::vector<std::string> args = quietFfmpeg();
  // -map_metadata -1 drops the encoded file's own metadata, so the output carries only
  // segmentTags; +use_metadata_tags lets those names be written as MP4 tags.
  args.insert(args.end(), {"-y", "-i", encodedPath, "-map", "0:v", "-c", "copy", "-map_metadata", "-1"});
  for (const auto& [name, value] : segmentTags(info))
    args.insert(args.end(), {"-metadata", name + "=" + value});
  args.insert(args.end(), {"-movflags", "+use_metadata_tags", "-f", "mp4", outputPath});
  const ToolRun run = runTool(args);
  // A copy of our own encoder's output logs nothing when it goes well; ffmpeg exits with
  // success when only the file's index did not fit, so the file's boxes are looked at too.
  std::string problem = run.status != 0 ? "ffmpeg failed" : run.firstError.empty() ? "" : "ffmpeg complained";
  if (problem.empty()) problem = layoutProblem(outputPath);
  if (problem.empty()) return;
  const std::string shown = nameForMessages(outputPath);
  // A full disk gets its own message in place of the generic one.
  if (ranOutOfSpace(outputPath, run.firstError)) throw ToolError(noSpaceMessage(shown));
  throw ToolError("cannot write " + shown + ": " + problem +
                  (run.firstError.empty() ? "" : ": " + run.firstError));
}

// Cheap checks come first. The box walk runs before ffprobe, so a truncated file gets "cut short
// by N bytes" rather than ffprobe's message. The hash and timing runs come last.
SegmentInfo readSegment(const std::string& path) {
  const std::string unreadable = platform::regularFileProblem(path);
  if (unreadable == platform::kNoSuchFile) throw ToolError(path + ": no such segment");
  if (!unreadable.empty()) throw ToolError(path + ": " + unreadable);
  const std::string layout = layoutProblem(path);
  if (layout == "not an MP4 file")
    throw ToolError(path + ": not an MP4 file, so not a segment made by showtool capture --shard");
  if (!layout.empty()) throw ToolError(path + ": damaged: " + layout);
  const ProbedFile probed = probe(path);
  SegmentInfo info;
  try {
    info = segmentFromTags(probed.tags);
  } catch (const ToolError& e) {
    // Tag errors get the path as a prefix, so the message names the file.
    throw ToolError(path + ": " + e.what());
  }
  if (probed.streams.size() != 1 || valueOf(probed.streams[0], "codec_type") != "video" ||
      valueOf(probed.streams[0], "codec_name") != "h264") {
    throw ToolError(path + ": damaged: not one H.264 video stream");
  }
  const std::map<std::string, std::string>& video = probed.streams[0];
  // 4:2:0 video has even sides: odd sizes were padded by one row or column.
  const auto wanted = [](int side) { return std::to_string(side + side % 2); };
  const std::string width = valueOf(video, "width"), height = valueOf(video, "height");
  if (width != wanted(info.size.width) || height != wanted(info.size.height)) {
    throw ToolError(path + ": damaged: its picture is " + width + "x" + height);
  }
  const std::string packetCount = valueOf(video, "nb_read_packets");
  // A missing count becomes -1 and is reported as "holds -1 frames".
  const long long packets = packetCount.empty() ? -1 : std::atoll(packetCount.c_str());
  if (packets != info.frames.frameCount) {
    throw ToolError(path + ": damaged: it holds " + std::to_string(packets) + " frames, its tags say " +
                    std::to_string(info.frames.frameCount));
  }
  // The packets' hash leaves out the SPS and PPS they are decoded with, and a bit changed
  // there changes pictures, often without a decoding error: they have a hash of their own.
  if (codecHashOf(video) != info.codecSha256) {
    throw ToolError(path + ": damaged: its codec configuration differs from what was written");
  }
  // This runs ffmpeg over the whole video again and must match the hash taken from the encoded
  // file before tagging.
  if (videoPacketsSha256(path) != info.packetsSha256) {
    throw ToolError(path + ": damaged: its video differs from what was written");
  }
  // Timing runs last and needs one more ffprobe run; it checks every packet against info.frames.
  const std::string timing = timingProblemOfFile(path, info.frames);
  if (!timing.empty()) throw ToolError(path + ": damaged: " + timing);
  return info;
}

}  // namespace showtool
