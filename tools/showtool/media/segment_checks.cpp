/*
 * Checks a segment from bytes and text alone. mp4LayoutProblem walks the top-level MP4 boxes
 * through a caller's read function. parseProbedFile splits ffprobe's key=value report into format
 * tags and per-stream maps. timingProblem parses ffprobe's compact packet report and tests every
 * timestamp and duration against the capture's frame rate. None of them starts a process or opens
 * a file; each problem function returns a description, and "" means nothing was found wrong.
 */
#include "tools/showtool/media/segment_checks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

namespace showtool {
namespace {

// A whole number as ffprobe prints it; false for anything else ("N/A", "", too long).
bool parseTicks(const std::string& text, std::int64_t& value) {
  // Accepts an optional '-' followed by 1 to 18 digits. Eighteen digits stay below the int64
  // maximum of about 9.2e18, so strtoll cannot overflow. "", "N/A", "+5" and "1.5" are all
  // refused.
  const std::size_t digitsFrom = !text.empty() && text[0] == '-' ? 1 : 0;
  if (text.size() == digitsFrom || text.size() - digitsFrom > 18 ||
      text.find_first_not_of("0123456789", digitsFrom) != std::string::npos)
    return false;
  value = std::strtoll(text.c_str(), nullptr, 10);
  return true;
}

}  // namespace

// Each box starts with a 4-byte big-endian size and a 4-byte type. 16 bytes are read when
// available, so that a 64-bit size in bytes 8 to 15 is at hand.
std::string mp4LayoutProblem(std::uint64_t length, const ReadAt& readAt) {
  std::uint64_t at = 0;
  while (at < length) {
    unsigned char header[16];
    const std::uint64_t left = length - at;
    // Fewer than 8 bytes cannot hold a box header; at offset 0 this means the whole file is under
    // 8 bytes.
    if (left < 8) return at == 0 ? "not an MP4 file" : "cut short";
    if (!readAt(at, header, left >= 16 ? 16 : 8)) return "cannot be read";
    // Every MP4 ffmpeg writes opens with its file-type box; a Matroska file's first bytes
    // would otherwise read as a box of hundreds of megabytes, and the file as cut short.
    if (at == 0 && std::memcmp(header + 4, "ftyp", 4) != 0) return "not an MP4 file";
    auto bigEndian = [&header](int from, int bytes) {
      std::uint64_t value = 0;
      for (int i = 0; i < bytes; ++i) value = value << 8 | header[from + i];
      return value;
    };
    std::uint64_t size = bigEndian(0, 4);
    // Only the last box may do this, so the walk ends here as whole.
    if (size == 0) return "";  // the last box runs to the end of the file
    // Size 1 means a 64-bit size follows; that size must be at least the 16-byte header it counts.
    if (size == 1) {
      if (left < 16) return "cut short";
      size = bigEndian(8, 8);
      if (size < 16) return "its boxes are broken";
    } else if (size < 8) {
      return "its boxes are broken";
    }
    // For example, with length 1000, a box at 900 and size 150, left is 100, so the result is "cut
    // short by 50 bytes".
    if (size > left) {
      const std::uint64_t missing = size - left;
      return "cut short by " + std::to_string(missing) + (missing == 1 ? " byte" : " bytes");
    }
    // size <= left here, so at never passes length, and the loop ends exactly at the end of a
    // whole file.
    at += size;
  }
  return "";
}

std::string mp4LayoutProblem(std::string_view bytes) {
  return mp4LayoutProblem(bytes.size(), [bytes](std::uint64_t at, unsigned char* into, std::size_t count) {
    // Compares count against the remaining bytes rather than adding at + count, which cannot
    // overflow.
    if (at > bytes.size() || count > bytes.size() - at) return false;
    std::memcpy(into, bytes.data() + at, count);
    return true;
  });
}

// "TAG:" keys go into tags without the prefix, and a repeated tag keeps its last value. Other keys
// go to the current stream; a new stream begins at each "index" key, or at the first field if none
// came yet.
ProbedFile parseProbedFile(const std::string& ffprobeOutput) {
  ProbedFile probed;
  std::istringstream lines(ffprobeOutput);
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

// Lines look like "stream|time_base=1/15360" and "packet|pts=..|dts=..|duration=..": the text
// before the first '|' is the kind, the rest are key=value parts.
std::string timingProblem(const std::string& ffprobePackets, const CaptureSpan& frames) {
  std::int64_t baseNum = 0, baseDen = 0;
  std::vector<std::int64_t> presentation;
  std::vector<std::int64_t> durations;
  std::int64_t lastDecode = 0;
  bool decodeOrdered = true;
  std::istringstream lines(ffprobePackets);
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
      // ffmpeg's time bases are fractions of two 32-bit numbers.
      if (slash == std::string::npos || !parseTicks(base.substr(0, slash), baseNum) ||
          !parseTicks(base.substr(slash + 1), baseDen) ||
          baseNum > std::numeric_limits<std::int32_t>::max() ||
          baseDen > std::numeric_limits<std::int32_t>::max())
        return "its time base is unreadable";
    } else if (kind == "packet") {
      std::int64_t pts = 0, decode = 0, duration = 0;
      if (!parseTicks(valueOf(fields, "pts"), pts) || !parseTicks(valueOf(fields, "dts"), decode) ||
          !parseTicks(valueOf(fields, "duration"), duration))
        return "a frame has no timestamp";
      // Decoding times must strictly increase; the first packet only sets lastDecode.
      if (!presentation.empty() && decode <= lastDecode) decodeOrdered = false;
      lastDecode = decode;
      presentation.push_back(pts);
      durations.push_back(duration);
    }
  }
  // baseNum stays 0 when no stream line came, so a report without one is refused here too.
  if (baseNum <= 0 || baseDen <= 0) return "its time base is unreadable";
  if (!decodeOrdered) return "its frames' decoding times go back";
  // Frame k at k * den / num seconds is k * den * baseDen / (num * baseNum) ticks; compared
  // cross-multiplied, so that no rounding hides a tick. Ticks have at most 18 digits and the
  // other factors 31 bits, so neither side overflows.
  const auto onGrid = [&](std::int64_t ticks, std::int64_t k) {
    // For example, at a rate of 30/1 and a time base of 1/15360, frame 2 must be at 1024 ticks:
    // 1024 × 1 × 30 = 2 × 1 × 15360 = 30720.
    return static_cast<__int128>(ticks) * baseNum * frames.rate.num ==
           static_cast<__int128>(k) * frames.rate.den * baseDen;
  };
  // Timestamps are sorted because pts may arrive out of order when frames are reordered. After
  // sorting, the k-th must be exactly frame k of the grid, so the first must be 0 and no frame may
  // be missing or repeated.
  std::sort(presentation.begin(), presentation.end());
  for (std::size_t k = 0; k < presentation.size(); ++k) {
    if (!onGrid(presentation[k], static_cast<std::int64_t>(k)))
      return "frame " + std::to_string(frames.firstFrame + static_cast<long long>(k)) +
             " is off the capture's times";
  }
  for (std::int64_t duration : durations) {
    // A duration must equal exactly one grid step, which is onGrid with k = 1.
    if (!onGrid(duration, 1)) return "a frame does not last one frame of the capture's rate";
  }
  return "";
}

}  // namespace showtool
