#include "tools/showtool/media/segment_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "tools/showtool/core/error.h"
#include "tools/showtool/system/child_process.h"

namespace showtool {
namespace {

std::vector<std::string> quietFfmpeg() {
  return {"ffmpeg", "-hide_banner", "-nostats", "-loglevel", "error"};
}

// What ffprobe reports of a file: its format tags and, per stream, the fields asked for.
struct ProbedFile {
  std::map<std::string, std::string> tags;
  std::vector<std::map<std::string, std::string>> streams;
};

ProbedFile probe(const std::string& path) {
  const ToolRun run = runTool({"ffprobe", "-v", "error", "-count_packets", "-show_entries",
                               "stream=index,codec_type,codec_name,width,height,nb_read_packets:format_tags", "-of",
                               "default=noprint_wrappers=1", "-i", path});
  if (run.status != 0) {
    throw ToolError(path + ": damaged or not a video" +
                    (run.firstError.empty() ? "" : ": " + run.firstError));
  }
  ProbedFile probed;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
    if (key.rfind("TAG:", 0) == 0) {
      probed.tags[key.substr(4)] = value;
    } else {
      if (key == "index" || probed.streams.empty()) probed.streams.emplace_back();
      probed.streams.back()[key] = value;
    }
  }
  return probed;
}

std::string valueOf(const std::map<std::string, std::string>& fields, const char* key) {
  const auto found = fields.find(key);
  return found == fields.end() ? "" : found->second;
}

}  // namespace

long long countVideoPackets(const std::string& path) {
  const ToolRun run = runTool({"ffprobe", "-v", "error", "-count_packets", "-select_streams", "v:0",
                               "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", "-i", path});
  if (run.status != 0 || run.output.find_first_of("0123456789") != 0) {
    throw ToolError(path + ": cannot read its video" + (run.firstError.empty() ? "" : ": " + run.firstError));
  }
  return std::atoll(run.output.c_str());
}

std::string videoPacketsSha256(const std::string& path) {
  std::vector<std::string> args = quietFfmpeg();
  args.insert(args.end(),
              {"-i", path, "-map", "0:v", "-c", "copy", "-f", "streamhash", "-hash", "sha256", "-"});
  const ToolRun run = runTool(args);
  const std::size_t at = run.output.find("SHA256=");
  if (run.status != 0 || at == std::string::npos) {
    throw ToolError(path + ": cannot read its video" + (run.firstError.empty() ? "" : ": " + run.firstError));
  }
  const std::size_t begin = at + 7;
  return run.output.substr(begin, run.output.find_first_of("\r\n", begin) - begin);
}

void writeTaggedSegment(const std::string& encodedPath, const std::string& outputPath, SegmentInfo info) {
  info.packetsSha256 = videoPacketsSha256(encodedPath);
  std::vector<std::string> args = quietFfmpeg();
  args.insert(args.end(), {"-y", "-i", encodedPath, "-map", "0:v", "-c", "copy", "-map_metadata", "-1"});
  for (const auto& [name, value] : segmentTags(info))
    args.insert(args.end(), {"-metadata", name + "=" + value});
  args.insert(args.end(), {"-movflags", "+use_metadata_tags", "-f", "mp4", outputPath});
  const ToolRun run = runTool(args);
  if (run.status != 0) {
    throw ToolError("ffmpeg failed to write the segment" +
                    (run.firstError.empty() ? "" : ": " + run.firstError));
  }
}

SegmentInfo readSegment(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) throw ToolError(path + ": no such segment");
  if (!S_ISREG(status.st_mode) || access(path.c_str(), R_OK) != 0) {
    throw ToolError(path + ": not a readable file");
  }
  const ProbedFile probed = probe(path);
  SegmentInfo info;
  try {
    info = segmentFromTags(probed.tags);
  } catch (const ToolError& e) {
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
  const long long packets = packetCount.empty() ? -1 : std::atoll(packetCount.c_str());
  if (packets != info.frames.frameCount) {
    throw ToolError(path + ": damaged: it holds " + std::to_string(packets) + " frames, its tags say " +
                    std::to_string(info.frames.frameCount));
  }
  if (videoPacketsSha256(path) != info.packetsSha256) {
    throw ToolError(path + ": damaged: its video differs from what was written");
  }
  return info;
}

}  // namespace showtool
