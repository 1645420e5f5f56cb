/*
 * Decides whether a segment file on disk can be kept. The checks run in order: the file exists,
 * readSegment accepts it, its capture parameters agree, then its shard index, then its frames. The
 * first check that fails gives the returned phrase, and "" means all passed.
 */
#include "tools/showtool/media/segment_match.h"

#include <sys/stat.h>

#include "tools/showtool/core/error.h"
#include "tools/showtool/media/segment_file.h"
#include "tools/showtool/plan/shards.h"

namespace showtool {

std::string segmentMismatch(const std::string& path, const SegmentInfo& wanted) {
  struct stat file {};
  // This is checked before reading, so a missing file gives the fixed phrase "no such file"
  // instead of readSegment's message that starts with the path.
  if (stat(path.c_str(), &file) != 0) return "no such file";
  SegmentInfo found;
  try {
    found = readSegment(path);
  } catch (const ToolError& error) {
    return error.what();
  }
  std::string difference = captureDifference(found, wanted);
  if (!difference.empty()) return difference;
  // captureDifference has already compared the shard count, so only the index is left to compare
  // here.
  if (found.shard.index != wanted.shard.index) {
    return shardPhrase(found.shard) + ", not " + shardPhrase(wanted.shard);
  }
  if (found.frames.firstFrame != wanted.frames.firstFrame ||
      found.frames.frameCount != wanted.frames.frameCount) {
    return framesPhrase(found.frames) + ", not " + framesPhrase(wanted.frames);
  }
  return "";
}

}  // namespace showtool
