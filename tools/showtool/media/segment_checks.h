// The checks of a segment's content that run no program: whether its MP4 boxes end where the
// file does, what ffprobe's report says of its tags and streams, and whether its frames'
// timestamps sit on the capture's grid. Apart from segment_file.cpp's files and ffprobe runs
// so that each takes bytes from anywhere: the fuzz tests feed them whatever they like.
//
//   std::string problem = showtool::mp4LayoutProblem(fileLength, readAt);  // "" when whole
//   showtool::ProbedFile probed = showtool::parseProbedFile(ffprobeOutput);
//   std::string late = showtool::timingProblem(ffprobePackets, info.frames);  // "" on the grid
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/showtool/plan/span.h"

namespace showtool {

// Fills `into` with `bytes` bytes from offset `at`; false when they cannot be read.
using ReadAt = std::function<bool(std::uint64_t at, unsigned char* into, std::size_t bytes)>;

// "" when the top-level boxes of an MP4 file of `length` bytes run exactly to its end; else
// "not an MP4 file" (it does not start with a file-type box: Matroska, a picture, text),
// "cut short by N bytes", "its boxes are broken" or "cannot be read".
std::string mp4LayoutProblem(std::uint64_t length, const ReadAt& readAt);
std::string mp4LayoutProblem(std::string_view bytes);

// What ffprobe reports of a file with `-of default=noprint_wrappers=1`: its format tags
// ("TAG:NAME=VALUE") and, per stream (each starting at its "index=" line), the other fields.
struct ProbedFile {
  std::map<std::string, std::string> tags;
  std::vector<std::map<std::string, std::string>> streams;
};
ProbedFile parseProbedFile(const std::string& ffprobeOutput);

// The value of `key` in `fields`, "" when absent.
std::string valueOf(const std::map<std::string, std::string>& fields, const char* key);

// Whether every frame sits where the capture's grid puts it, from ffprobe's compact report
// of the stream's time base and its packets' pts, dts and duration: packet k (in presentation
// order) at exactly k / rate seconds from the start, lasting 1 / rate, decoding times
// strictly increasing. "" when so, else what is off ("frame 931 is off the capture's times").
std::string timingProblem(const std::string& ffprobePackets, const CaptureSpan& frames);

}  // namespace showtool
