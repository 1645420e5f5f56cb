// What ffprobe finds in a media file: its streams and, on request, the video frames counted
// (packets of the first video stream, one per frame, read without decoding). capture checks
// every video with it before the video takes the requested name, and the soundtrack before
// rendering; anything that reads videos back can use it.
//
//   showtool::MediaInfo info = showtool::probeMedia("show.mp4", showtool::VideoFrames::kCount);
//   if (!info.readable) ... info.problem ...   // ffprobe's first message
//   if (info.videoFrames != sent) ...
#pragma once

#include <string>

namespace showtool {

struct MediaInfo {
  bool readable = false;  // ffprobe opened the file and understood its container
  std::string problem;    // otherwise ffprobe's first message
  bool hasVideo = false;
  int width = 0;
  int height = 0;
  long long videoFrames = -1;  // -1 unless counted
  bool hasAudio = false;
  double audioSeconds = 0.0;  // 0 when the container does not say
};

// Counting the frames reads every packet of the video, which a soundtrack's check never needs.
enum class VideoFrames { kSkip, kCount };

// Runs ffprobe on `path` (which must not be a FIFO: ffprobe would wait for a writer). Throws
// ToolError only when ffprobe cannot be started.
MediaInfo probeMedia(const std::string& path, VideoFrames videoFrames);

}  // namespace showtool
