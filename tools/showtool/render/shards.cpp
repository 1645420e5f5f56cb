#include "tools/showtool/render/shards.h"

#include "tools/showtool/core/error.h"

namespace showtool {
namespace {

bool parseCount(const std::string& text, long long& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  // Beyond any allowed count, and still parsed as a number so that the range is what is said.
  value = text.size() > 12 ? kMaxShards + 1 : std::stoll(text);
  return true;
}

// Frames before shard k: floor(F * k / N). F and N both stay far below 2^31, so the product
// fits in 64 bits.
long long shardStart(long long frames, long long k, long long n) { return frames * k / n; }

}  // namespace

Shard parseShard(const std::string& text, const char* option) {
  const std::size_t slash = text.find('/');
  Shard shard;
  if (slash == std::string::npos || !parseCount(text.substr(0, slash), shard.index) ||
      !parseCount(text.substr(slash + 1), shard.count)) {
    throw ToolError(std::string(option) + " \"" + text + "\": expected K/N, e.g. 0/8");
  }
  if (shard.count < 1 || shard.count > kMaxShards || shard.index >= shard.count) {
    throw ToolError(std::string(option) + " \"" + text +
                    "\": expected 0 <= K < N <= " + std::to_string(kMaxShards));
  }
  return shard;
}

CaptureSpan shardOf(const CaptureSpan& span, Shard shard) {
  CaptureSpan part = span;
  const long long begin = shardStart(span.frameCount, shard.index, shard.count);
  const long long end = shardStart(span.frameCount, shard.index + 1, shard.count);
  part.firstFrame = span.firstFrame + begin;
  part.frameCount = end - begin;
  return part;
}

}  // namespace showtool
