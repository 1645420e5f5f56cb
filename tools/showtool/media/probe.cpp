/*
 * Runs ffprobe once on a file, asking in its flat format for each stream's type, size, duration
 * and, when counting, packet count, and turns the output into a MediaInfo. A nonzero exit fills
 * only problem and leaves readable false. Otherwise the first video stream and the first audio
 * stream, taken in ascending stream number, supply the fields. Later streams of either kind are
 * ignored.
 */
#include "tools/showtool/media/probe.h"

#include <cstdlib>
#include <map>
#include <vector>

#include "tools/showtool/core/error.h"
#include "tools/showtool/system/child_process.h"

namespace showtool {
namespace {

// ffprobe's "flat" output, one `streams.stream.N.KEY=VALUE` per line (strings quoted), as
// a table of stream number -> key -> value.
std::map<int, std::map<std::string, std::string>> parseFlatStreams(const std::string& text) {
  // For example, "streams.stream.0.codec_type=\"video\"" becomes streams[0]["codec_type"] =
  // "video". Lines without the prefix or an '=' are skipped, and a later duplicate key overwrites
  // the earlier one.
  std::map<int, std::map<std::string, std::string>> streams;
  static const std::string prefix = "streams.stream.";
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(begin, end - begin);
    begin = end + 1;
    const std::size_t equals = line.find('=');
    if (line.compare(0, prefix.size(), prefix) != 0 || equals == std::string::npos) continue;
    char* afterNumber = nullptr;
    const long index = std::strtol(line.c_str() + prefix.size(), &afterNumber, 10);
    // A stream number must be followed by '.', as in "0.width"; any other line is skipped.
    if (*afterNumber != '.') continue;
    const std::size_t keyBegin = static_cast<std::size_t>(afterNumber + 1 - line.c_str());
    const std::string key = line.substr(keyBegin, equals - keyBegin);
    std::string value = line.substr(equals + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    streams[static_cast<int>(index)][key] = value;
  }
  return streams;
}

}  // namespace

MediaInfo probeMedia(const std::string& path, VideoFrames videoFrames) {
  const bool countVideoFrames = videoFrames == VideoFrames::kCount;
  std::vector<std::string> args = {"ffprobe", "-v", "error"};
  // Without -count_packets ffprobe leaves nb_read_packets unfilled, and videoFrames then stays -1.
  if (countVideoFrames) args.emplace_back("-count_packets");
  // "file:" keeps a name such as "a:b.mp4" or "-x.mp4" from being read as a protocol or an option.
  args.insert(args.end(), {"-show_entries", "stream=codec_type,width,height,duration,nb_read_packets", "-of",
                           "flat", "file:" + path});

  const ToolRun run = runTool(args);
  MediaInfo info;
  if (run.status != 0) {
    // Falls back to a fixed text when ffprobe failed without printing anything.
    info.problem = run.firstError.empty() ? "ffprobe failed" : run.firstError;
    return info;
  }
  info.readable = true;
  // std::map visits stream numbers in ascending order, which is what makes "first" below well
  // defined.
  for (const auto& [index, fields] : parseFlatStreams(run.output)) {
    auto field = [&fields = fields](const char* key) {  // clang 14 cannot capture a binding itself
      const auto found = fields.find(key);
      return found == fields.end() ? std::string() : found->second;
    };
    if (field("codec_type") == "video" && !info.hasVideo) {
      info.hasVideo = true;
      // atoi and atof give 0 for a missing or non-numeric field such as "N/A".
      info.width = std::atoi(field("width").c_str());
      info.height = std::atoi(field("height").c_str());
      if (countVideoFrames) info.videoFrames = std::atoll(field("nb_read_packets").c_str());
    } else if (field("codec_type") == "audio" && !info.hasAudio) {
      info.hasAudio = true;
      info.audioSeconds = std::atof(field("duration").c_str());
    }
  }
  return info;
}

}  // namespace showtool
