// The Windows players tell the ACM an MP3's format from its first frame: the frame must be found
// past ID3 tags, read right for each MPEG version, and not be imagined in data that is no MP3.
#include "platform/win32/mp3_frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// `count` frames of the header's length, each starting with the four header bytes.
Bytes frames(std::initializer_list<std::uint8_t> header, int frameBytes, int count) {
  Bytes out;
  for (int i = 0; i < count; ++i) {
    Bytes frame(static_cast<std::size_t>(frameBytes), 0x55);
    std::copy(header.begin(), header.end(), frame.begin());
    out.insert(out.end(), frame.begin(), frame.end());
  }
  return out;
}

TEST(Mp3Frame, ReadsTheFirstFrameOfEachVersion) {
  struct Case {
    const char* what;
    std::initializer_list<std::uint8_t> header;
    int rate, channels, kbps, frameBytes, samples;
  };
  const Case cases[] = {
      {"MPEG-1, 44100 Hz, stereo, 128 kb/s", {0xFF, 0xFB, 0x90, 0x00}, 44100, 2, 128, 417, 1152},
      {"MPEG-1, 48000 Hz, mono, 320 kb/s", {0xFF, 0xFB, 0xE4, 0xC0}, 48000, 1, 320, 960, 1152},
      {"MPEG-2, 22050 Hz, mono, 64 kb/s", {0xFF, 0xF3, 0x80, 0xC0}, 22050, 1, 64, 208, 576},
      {"MPEG-2.5, 8000 Hz, stereo, 8 kb/s", {0xFF, 0xE3, 0x18, 0x00}, 8000, 2, 8, 72, 576},
  };
  for (const Case& c : cases) {
    const Bytes data = frames(c.header, c.frameBytes, 3);
    const std::optional<platform::Mp3Stream> stream = platform::findMp3Stream(data);
    ASSERT_TRUE(stream) << c.what;
    EXPECT_EQ(stream->offset, 0u) << c.what;
    EXPECT_EQ(stream->rate, c.rate) << c.what;
    EXPECT_EQ(stream->channels, c.channels) << c.what;
    EXPECT_EQ(stream->kilobitsPerSecond, c.kbps) << c.what;
    EXPECT_EQ(stream->frameBytes, c.frameBytes) << c.what;
    EXPECT_EQ(stream->samplesPerFrame, c.samples) << c.what;
  }
}

TEST(Mp3Frame, RefusesWhatIsNoLayerThreeFrame) {
  const std::initializer_list<std::uint8_t> headers[] = {
      {0xFF, 0xEB, 0x90, 0x00},  // reserved MPEG version
      {0xFF, 0xFD, 0x90, 0x00},  // layer II
      {0xFF, 0xFB, 0x00, 0x00},  // free-format bit rate: no frame length
      {0xFF, 0xFB, 0xF0, 0x00},  // bit rate index 15
      {0xFF, 0xFB, 0x9C, 0x00},  // reserved sample rate
  };
  for (const auto& header : headers) EXPECT_FALSE(platform::findMp3Stream(frames(header, 417, 3)));
}

TEST(Mp3Frame, SkipsTagsAndSyncPatternsNotFollowedByAFrame) {
  // An ID3v2 tag of 300 bytes (size 0x02 0x2C in 7-bit bytes) holding a stray frame header.
  Bytes data = {'I', 'D', '3', 4, 0, 0, 0, 0, 0x02, 0x2C};
  data.resize(10 + 300, 0);
  data[100] = 0xFF, data[101] = 0xFB, data[102] = 0x90;
  // Then junk with a header whose "next frame" is not one, then the stream.
  Bytes junk(500, 0x11);
  junk[20] = 0xFF, junk[21] = 0xFB, junk[22] = 0x90;
  data.insert(data.end(), junk.begin(), junk.end());
  const Bytes audio = frames({0xFF, 0xFB, 0x92, 0x00}, 418, 2);  // padded: 417 + 1 bytes
  data.insert(data.end(), audio.begin(), audio.end());
  const std::optional<platform::Mp3Stream> stream = platform::findMp3Stream(data);
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->offset, 310u + 500u);
  EXPECT_FALSE(platform::findMp3Stream(Bytes(data.begin(), data.begin() + 810)));
}

TEST(Mp3Frame, ReadsTheTestSoundtrack) {
  const std::string path = std::string(std::getenv("SHOW_SOURCE_DIR")) + "/tests/fixtures/tone.mp3";
  std::ifstream file(path, std::ios::binary);
  const Bytes data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(data.empty()) << path;
  const std::optional<platform::Mp3Stream> stream = platform::findMp3Stream(data);
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->rate, 44100);
  EXPECT_EQ(stream->channels, 2);
}

}  // namespace
