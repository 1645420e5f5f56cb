#include "platform/win32/mp3_frame.h"

namespace platform {
namespace {

constexpr int kBitrates[2][16] = {
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},  // MPEG-1 layer III
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},      // MPEG-2 and 2.5
};
constexpr int kRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

// The header at `at`, when it is a valid layer III frame header (a free-format bit rate is not
// accepted: its frames' lengths cannot be known from the header).
std::optional<Mp3Stream> frameAt(std::span<const std::uint8_t> bytes, std::size_t at) {
  if (at + 4 > bytes.size()) return std::nullopt;
  const std::uint8_t* h = bytes.data() + at;
  if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return std::nullopt;
  const int version = (h[1] >> 3) & 3;  // 0: MPEG-2.5, 1: reserved, 2: MPEG-2, 3: MPEG-1
  const int layer = (h[1] >> 1) & 3;    // 1: layer III
  const int bitrateIndex = h[2] >> 4;
  const int rateIndex = (h[2] >> 2) & 3;
  if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
    return std::nullopt;
  const bool mpeg1 = version == 3;
  Mp3Stream stream;
  stream.offset = at;
  stream.kilobitsPerSecond = kBitrates[mpeg1 ? 0 : 1][bitrateIndex];
  stream.rate = kRates[mpeg1 ? 0 : version == 2 ? 1 : 2][rateIndex];
  stream.channels = (h[3] >> 6) == 3 ? 1 : 2;
  stream.samplesPerFrame = mpeg1 ? 1152 : 576;
  stream.frameBytes = (mpeg1 ? 144000 : 72000) * stream.kilobitsPerSecond / stream.rate;
  return stream;
}

// Past the ID3v2 tags at the start, if any: "ID3", version, flags, a 28-bit size in four
// 7-bit bytes, then the tag (and a 10-byte footer when the flags say so).
std::size_t afterTags(std::span<const std::uint8_t> bytes) {
  std::size_t at = 0;
  while (at + 10 <= bytes.size() && bytes[at] == 'I' && bytes[at + 1] == 'D' && bytes[at + 2] == '3') {
    std::size_t size = 0;
    for (int i = 6; i < 10; ++i) size = (size << 7) | (bytes[at + i] & 0x7F);
    const bool footer = (bytes[at + 5] & 0x10) != 0;
    at += 10 + size + (footer ? 10 : 0);
  }
  return at;
}

}  // namespace

std::optional<Mp3Stream> findMp3Stream(std::span<const std::uint8_t> bytes) {
  for (std::size_t at = afterTags(bytes); at + 4 <= bytes.size(); ++at) {
    const std::optional<Mp3Stream> frame = frameAt(bytes, at);
    if (!frame) continue;
    // A frame is followed by the next frame or the end of the data; one sync pattern alone is
    // too common in other data to tell an MP3.
    const bool padded = (bytes[at + 2] & 0x02) != 0;
    const std::size_t next = at + static_cast<std::size_t>(frame->frameBytes) + (padded ? 1 : 0);
    if (next == bytes.size() || frameAt(bytes, next)) return frame;
  }
  return std::nullopt;
}

}  // namespace platform
