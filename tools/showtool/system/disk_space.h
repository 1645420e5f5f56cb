// Telling a write that failed for want of room from other failures, so that a full disk is
// said as such. ffmpeg 5.1 exits with success when only the end of an MP4 (its index, written
// last) could not be written, and the file left then reads as "moov atom not found"; the
// cause is in ffmpeg's log, or failing that in the filesystem itself.
//
//   if (failed && ranOutOfSpace(path, ffmpegsFirstError)) throw ToolError(noSpaceMessage(name));
#pragma once

#include <string>

namespace showtool {

// For a write of `path` known to have failed: true when `toolMessage` carries the system's
// words for a full disk or quota, or the filesystem that holds `path` has less than 1 MiB
// left for this process.
bool ranOutOfSpace(const std::string& path, const std::string& toolMessage);

// "cannot write NAME: No space left on device", in the system's words as other writes say it.
std::string noSpaceMessage(const std::string& name);

}  // namespace showtool
