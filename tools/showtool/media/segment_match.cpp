#include "tools/showtool/media/segment_match.h"

#include <sys/stat.h>

#include "tools/showtool/core/error.h"
#include "tools/showtool/media/segment_file.h"

namespace showtool {
namespace {

std::string framesText(const CaptureSpan& frames) {
  return "frames " + std::to_string(frames.firstFrame) + "+" + std::to_string(frames.frameCount);
}

std::string shardText(Shard shard) { return std::to_string(shard.index) + "/" + std::to_string(shard.count); }

}  // namespace

std::string segmentMismatch(const std::string& path, const SegmentInfo& wanted) {
  struct stat file {};
  if (stat(path.c_str(), &file) != 0) return "no such file";
  SegmentInfo found;
  try {
    found = readSegment(path);
  } catch (const ToolError& error) {
    return error.what();
  }
  const std::string difference = captureDifference(found, wanted);
  if (!difference.empty()) return difference;
  if (found.shard.index != wanted.shard.index) {
    return "shard " + shardText(found.shard) + ", not " + shardText(wanted.shard);
  }
  if (found.frames.firstFrame != wanted.frames.firstFrame ||
      found.frames.frameCount != wanted.frames.frameCount) {
    return framesText(found.frames) + ", not " + framesText(wanted.frames);
  }
  return "";
}

}  // namespace showtool
