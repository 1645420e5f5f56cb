// Capture segments as files: MP4 with one H.264 stream and the showtool tags of
// segment_tags.h in its metadata. MP4 rather than Matroska because ffmpeg stores Matroska
// timestamps in whole milliseconds: joined segments would put frames up to half a
// millisecond off n / rate and give them uneven durations, where MP4 keeps the encoder's
// exact ticks and joins to the timestamps of a one-machine capture.
//
//   showtool::writeTaggedSegment(encoderOutput, out.temporaryPath(), info);  // copies, adds tags
//   showtool::SegmentInfo info = showtool::readSegment("seg-3.mp4");         // throws "seg-3.mp4: ..."
#pragma once

#include <string>

#include "tools/showtool/media/segment_tags.h"

namespace showtool {

inline constexpr const char* kSegmentExtension = ".mp4";

// Copies the video packets of `encodedPath` (never re-encoding) to `outputPath` with `info`'s
// tags, its packet and codec configuration hashes filled in. Throws ToolError when ffmpeg
// fails or the copy is not whole ("cannot write NAME: No space left on device" for a full disk).
void writeTaggedSegment(const std::string& encodedPath, const std::string& outputPath, SegmentInfo info);

// The tags of a segment, checked against its content: whole MP4 boxes, one H.264 video stream
// of the tagged size, as many packets as tagged frames, the tagged codec configuration and
// packet hashes, and every frame on the capture's grid. Throws ToolError "PATH: ..." for a
// missing file, one that is not a segment (not even an MP4), or a damaged one.
SegmentInfo readSegment(const std::string& path);

// The number of packets of the first video stream; throws ToolError when unreadable.
long long countVideoPackets(const std::string& path);

// SHA-256 of the video packets as ffmpeg's streamhash computes it, in hex.
std::string videoPacketsSha256(const std::string& path);

}  // namespace showtool
