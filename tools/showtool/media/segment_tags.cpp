/*
 * Converts a SegmentInfo to and from the string tags stored in a segment's metadata, and compares
 * capture parameters between segments. segmentTags writes each field as text: sizes as WxH, rates
 * as N/D, spans as FIRST+COUNT and shards as K/N, under a versioned format tag. segmentFromTags
 * checks the format tag first, then reads each field through TagReader, which throws a
 * damaged-tags ToolError for an absent, empty or malformed value. captureIdentity and
 * captureDifference use the same text forms, so two segments agree exactly when those strings are
 * equal.
 */
#include "tools/showtool/media/segment_tags.h"

#include <cstdint>
#include <cstdlib>

#include "tools/showtool/core/error.h"

namespace showtool {
namespace {

// segmentFromTags reads the rest of the tags only when this tag's value equals kFormatVersion; any
// other value is refused as another version.
constexpr const char* kFormatTag = "SHOWTOOL_SEGMENT";
// 2: with the codec configuration's hash.
constexpr const char* kFormatVersion = "2";

std::string sizeText(Size size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }
std::string rateText(FrameRate rate) { return std::to_string(rate.num) + "/" + std::to_string(rate.den); }
std::string framesText(const CaptureSpan& span) {
  return std::to_string(span.firstFrame) + "+" + std::to_string(span.frameCount);
}
std::string shardText(Shard shard) { return std::to_string(shard.index) + "/" + std::to_string(shard.count); }

// "A<sep>B" with two whole numbers of at most 18 digits, which no sum of two overflows.
bool parsePair(const std::string& text, char separator, long long& a, long long& b) {
  // Splits at the first separator and refuses an empty side or a side longer than 18 characters.
  // For example, "1920x1080" splits at 4 into 1920 and 1080, while "x5" and "5x" fail.
  const std::size_t at = text.find(separator);
  if (at == std::string::npos || at == 0 || at + 1 == text.size() || at > 18 || text.size() - at - 1 > 18)
    return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Every other character must be a digit, so signs, spaces and a second separator are refused
    // and atoll below sees only digits.
    if (i != at && (text[i] < '0' || text[i] > '9')) return false;
  }
  a = std::atoll(text.substr(0, at).c_str());
  b = std::atoll(text.substr(at + 1).c_str());
  return true;
}

class TagReader {
 public:
  explicit TagReader(const std::map<std::string, std::string>& tags) : tags_(tags) {}

  const std::string& text(const char* name) const {
    const auto found = tags_.find(name);
    // An empty value counts as missing. bad throws, so the return below only runs for a tag that
    // was found.
    if (found == tags_.end() || found->second.empty()) bad(name);
    return found->second;
  }

  void pair(const char* name, char separator, long long& a, long long& b) const {
    if (!parsePair(text(name), separator, a, b)) bad(name);
  }

  [[noreturn]] static void bad(const char* name) {
    throw ToolError(std::string("damaged tags: ") + name + " is missing or malformed");
  }

 private:
  const std::map<std::string, std::string>& tags_;
};

}  // namespace

std::vector<std::pair<std::string, std::string>> segmentTags(const SegmentInfo& info) {
  return {{kFormatTag, kFormatVersion},
          {"SHOWTOOL_BUILD", info.build},
          {"SHOWTOOL_SIZE", sizeText(info.size)},
          {"SHOWTOOL_RATE", rateText(info.span.rate)},
          {"SHOWTOOL_SPAN", framesText(info.span)},
          {"SHOWTOOL_CRF", std::to_string(info.crf)},
          {"SHOWTOOL_SHARD", shardText(info.shard)},
          {"SHOWTOOL_FRAMES", framesText(info.frames)},
          {"SHOWTOOL_PACKETS_SHA256", info.packetsSha256},
          {"SHOWTOOL_CODEC_SHA256", info.codecSha256},
          {"SHOWTOOL_RENDERER", info.renderer}};
}

SegmentInfo segmentFromTags(const std::map<std::string, std::string>& tags) {
  const auto format = tags.find(kFormatTag);
  if (format == tags.end()) throw ToolError("not a segment made by showtool capture --shard");
  if (format->second != kFormatVersion) {
    throw ToolError("a segment of another showtool version (format " + format->second + ")");
  }
  const TagReader read(tags);
  SegmentInfo info;
  info.build = read.text("SHOWTOOL_BUILD");
  long long a = 0, b = 0;
  read.pair("SHOWTOOL_SIZE", 'x', a, b);
  // Each side must be from 1 to kMaxSide before the narrowing cast to int.
  if (a < 1 || b < 1 || a > kMaxSide || b > kMaxSide) TagReader::bad("SHOWTOOL_SIZE");
  info.size = {static_cast<int>(a), static_cast<int>(b)};
  read.pair("SHOWTOOL_RATE", '/', a, b);
  // ffmpeg keeps rates as fractions of two 32-bit numbers.
  if (a < 1 || b < 1 || a > INT32_MAX || b > INT32_MAX) TagReader::bad("SHOWTOOL_RATE");
  info.span.rate = {a, b};
  // firstFrame only has to be a digit string, so it may be 0, while frameCount must be at least 1.
  read.pair("SHOWTOOL_SPAN", '+', info.span.firstFrame, info.span.frameCount);
  if (info.span.frameCount < 1) TagReader::bad("SHOWTOOL_SPAN");
  const std::string& crf = read.text("SHOWTOOL_CRF");
  // At most two digits, so crf is read as 0 to 99. An empty value has already been refused by
  // text.
  if (crf.size() > 2 || crf.find_first_not_of("0123456789") != std::string::npos)
    TagReader::bad("SHOWTOOL_CRF");
  info.crf = std::atoi(crf.c_str());
  read.pair("SHOWTOOL_SHARD", '/', info.shard.index, info.shard.count);
  // The index must lie in 0..count-1: 3/4 passes and 4/4 fails.
  if (info.shard.count < 1 || info.shard.index >= info.shard.count) TagReader::bad("SHOWTOOL_SHARD");
  info.frames.rate = info.span.rate;
  // Unlike the span, the frame count here is not required to be at least 1, and it is not checked
  // against the span.
  read.pair("SHOWTOOL_FRAMES", '+', info.frames.firstFrame, info.frames.frameCount);
  info.packetsSha256 = read.text("SHOWTOOL_PACKETS_SHA256");
  info.codecSha256 = read.text("SHOWTOOL_CODEC_SHA256");
  // Written into every segment: one that lacks it has lost the end of its tags.
  info.renderer = read.text("SHOWTOOL_RENDERER");
  return info;
}

std::string captureIdentity(const SegmentInfo& info) {
  // Holds the fields captureDifference compares, including shard count but not shard index or
  // frames, so every shard of one capture gives the same string.
  return info.build + " " + sizeText(info.size) + " " + rateText(info.span.rate) + " " +
         framesText(info.span) + " " + std::to_string(info.crf) + " " + std::to_string(info.shard.count);
}

std::string captureDifference(const SegmentInfo& info, const SegmentInfo& reference) {
  // The build is compared first and reported without its values.
  if (info.build != reference.build) return "rendered by another showtool build";
  auto differs = [](const char* what, const std::string& mine, const std::string& theirs) {
    return mine == theirs ? std::string() : std::string(what) + " " + mine + ", not " + theirs;
  };
  // All five phrases are built, and the first non-empty one in this order is returned, so a size
  // mismatch is reported ahead of a rate mismatch.
  for (const std::string& difference :
       {differs("size", sizeText(info.size), sizeText(reference.size)),
        differs("rate", rateText(info.span.rate), rateText(reference.span.rate)),
        differs("span of frames", framesText(info.span), framesText(reference.span)),
        differs("crf", std::to_string(info.crf), std::to_string(reference.crf)),
        differs("shard count", std::to_string(info.shard.count), std::to_string(reference.shard.count))}) {
    if (!difference.empty()) return difference;
  }
  return "";
}

}  // namespace showtool
