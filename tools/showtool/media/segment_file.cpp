#include "tools/showtool/media/segment_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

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

// A file cut short, or with bytes after its last box, does not end where its top-level boxes
// say it does; "" when it does.
std::string wholenessProblem(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return "cannot be read";
  const std::uint64_t length = static_cast<std::uint64_t>(in.tellg());
  std::uint64_t at = 0;
  while (at < length) {
    unsigned char header[16];
    const std::uint64_t left = length - at;
    if (left < 8) return "cut short";
    in.seekg(static_cast<std::streamoff>(at));
    in.read(reinterpret_cast<char*>(header), left >= 16 ? 16 : 8);
    if (!in) return "cannot be read";
    auto bigEndian = [&header](int from, int bytes) {
      std::uint64_t value = 0;
      for (int i = 0; i < bytes; ++i) value = value << 8 | header[from + i];
      return value;
    };
    std::uint64_t size = bigEndian(0, 4);
    if (size == 0) return "";  // the last box runs to the end of the file
    if (size == 1) {
      if (left < 16) return "cut short";
      size = bigEndian(8, 8);
      if (size < 16) return "its boxes are broken";
    } else if (size < 8) {
      return "its boxes are broken";
    }
    if (size > left) {
      const std::uint64_t missing = size - left;
      return "cut short by " + std::to_string(missing) + (missing == 1 ? " byte" : " bytes");
    }
    at += size;
  }
  return "";
}

// Every frame where the capture's grid puts it: packet k (in presentation order) at exactly
// k / rate seconds from the segment's start, lasting 1 / rate, decoding times strictly
// increasing. The packet hash does not cover timestamps, so a damaged timing table would
// otherwise join into bunched and repeated frames.
std::string timingProblem(const std::string& path, const CaptureSpan& frames) {
  const ToolRun run = runTool({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                               "stream=time_base:packet=pts,dts,duration", "-of", "compact", "-i", path});
  if (run.status != 0) return "its timestamps cannot be read";
  std::int64_t baseNum = 0, baseDen = 0;
  std::vector<std::int64_t> presentation;
  std::vector<std::int64_t> durations;
  std::int64_t lastDecode = 0;
  bool decodeOrdered = true;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    std::map<std::string, std::string> fields;
    std::istringstream parts(line);
    std::string kind, part;
    std::getline(parts, kind, '|');
    while (std::getline(parts, part, '|')) {
      const std::size_t equals = part.find('=');
      if (equals != std::string::npos) fields[part.substr(0, equals)] = part.substr(equals + 1);
    }
    if (kind == "stream") {
      const std::string base = valueOf(fields, "time_base");
      const std::size_t slash = base.find('/');
      if (slash == std::string::npos) return "its time base is unreadable";
      baseNum = std::atoll(base.substr(0, slash).c_str());
      baseDen = std::atoll(base.substr(slash + 1).c_str());
    } else if (kind == "packet") {
      const std::string pts = valueOf(fields, "pts"), dts = valueOf(fields, "dts"),
                        duration = valueOf(fields, "duration");
      if (pts.empty() || pts == "N/A" || dts.empty() || dts == "N/A" || duration.empty() || duration == "N/A")
        return "a frame has no timestamp";
      const std::int64_t decode = std::atoll(dts.c_str());
      if (!presentation.empty() && decode <= lastDecode) decodeOrdered = false;
      lastDecode = decode;
      presentation.push_back(std::atoll(pts.c_str()));
      durations.push_back(std::atoll(duration.c_str()));
    }
  }
  if (baseNum <= 0 || baseDen <= 0) return "its time base is unreadable";
  if (!decodeOrdered) return "its frames' decoding times go back";
  // Frame k at k * den / num seconds is k * den * baseDen / (num * baseNum) ticks; compared
  // cross-multiplied, so that no rounding hides a tick.
  const auto onGrid = [&](std::int64_t ticks, std::int64_t k) {
    return static_cast<__int128>(ticks) * baseNum * frames.rate.num ==
           static_cast<__int128>(k) * frames.rate.den * baseDen;
  };
  std::sort(presentation.begin(), presentation.end());
  for (std::size_t k = 0; k < presentation.size(); ++k) {
    if (!onGrid(presentation[k], static_cast<std::int64_t>(k)))
      return "frame " + std::to_string(frames.firstFrame + static_cast<long long>(k)) +
             " is off the capture's times";
  }
  for (std::int64_t duration : durations) {
    if (!onGrid(duration, 1)) return "a frame does not last one frame of the capture's rate";
  }
  return "";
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
  const std::string cut = wholenessProblem(path);
  if (!cut.empty()) throw ToolError(path + ": damaged: " + cut);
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
  const std::string timing = timingProblem(path, info.frames);
  if (!timing.empty()) throw ToolError(path + ": damaged: " + timing);
  return info;
}

}  // namespace showtool
