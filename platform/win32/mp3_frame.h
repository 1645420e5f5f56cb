// Where an MP3 file's audio starts and what its first frame says: the ACM's MP3 codec must be
// told the format before it decodes anything. Plain byte reading, no Windows: the CPU tests run it.
//
//   std::optional<platform::Mp3Stream> stream = platform::findMp3Stream(bytes);
//   if (stream) ... bytes.subspan(stream->offset), stream->rate, stream->channels ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace platform {

struct Mp3Stream {
  std::size_t offset = 0;  // of the first frame, past any ID3v2 tag
  int rate = 0;            // samples per second
  int channels = 0;        // 1 or 2
  int kilobitsPerSecond = 0;
  int frameBytes = 0;       // the first frame's length, without its padding byte
  int samplesPerFrame = 0;  // 1152 (MPEG-1) or 576 (MPEG-2 and 2.5)
};

// The first MPEG audio layer III frame whose header is followed by another frame's header (or
// the end of the data), past any ID3v2 tags. Nothing when there is none: not an MP3.
std::optional<Mp3Stream> findMp3Stream(std::span<const std::uint8_t> bytes);

}  // namespace platform
