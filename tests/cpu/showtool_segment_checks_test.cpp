// The checks join and --keep-existing make of a segment's bytes and of ffprobe's reports: a
// file whose top-level MP4 boxes do not end where it does is named as cut short or broken, a
// file of another kind (Matroska) as no MP4 at all, and frames off the capture's grid by one
// tick are caught, while absurd numbers in a report are refused rather than overflowing.
#include <gtest/gtest.h>

#include <string>

#include "tools/showtool/media/segment_checks.h"

namespace {

// A box of `size` bytes (header included) of `type`, zero-filled.
std::string box(std::uint32_t size, const char* type) {
  std::string bytes = {static_cast<char>(size >> 24), static_cast<char>(size >> 16),
                       static_cast<char>(size >> 8), static_cast<char>(size)};
  bytes += type;
  bytes.resize(size < 8 ? 8 : size, '\0');
  return bytes;
}

TEST(SegmentChecks, Mp4LayoutEndsWhereTheFileDoes) {
  const std::string whole = box(24, "ftyp") + box(16, "moov") + box(40, "mdat");
  std::string largeSize = box(16, "mdat");
  largeSize.replace(0, 4, std::string("\0\0\0\1", 4));
  largeSize.replace(8, 8, std::string("\0\0\0\0\0\0\0\x20", 8));
  largeSize.resize(32, '\0');
  // The first bytes of every Matroska file: its EBML header's identifier.
  const std::string matroska = std::string("\x1a\x45\xdf\xa3\x9f\x42\x86\x81\x01", 9) + std::string(40, '\0');
  const struct {
    const char* what;
    std::string bytes;
    const char* problem;
  } cases[] = {
      {"whole", whole, ""},
      {"a last box running to the end", box(24, "ftyp") + box(0, "mdat") + "frames", ""},
      {"a 64-bit box size", box(24, "ftyp") + largeSize, ""},
      {"one byte short", whole.substr(0, whole.size() - 1), "cut short by 1 byte"},
      {"a box cut in its header", whole + std::string(2, '\0'), "cut short"},
      {"a box smaller than its header", box(24, "ftyp") + box(4, "free"), "its boxes are broken"},
      {"Matroska", matroska, "not an MP4 file"},
      {"text", "hello, world\n", "not an MP4 file"},
      {"too short for a box", "PNG", "not an MP4 file"},
  };
  for (const auto& c : cases) EXPECT_EQ(showtool::mp4LayoutProblem(c.bytes), c.problem) << c.what;
}

TEST(SegmentChecks, ProbedTagsAndStreams) {
  const showtool::ProbedFile probed = showtool::parseProbedFile(
      "index=0\ncodec_type=video\nextradata_hash=SHA256:00ff\nTAG:SHOWTOOL_SHARD=1/4\nTAG:note=a=b\n");
  ASSERT_EQ(probed.streams.size(), 1u);
  EXPECT_EQ(showtool::valueOf(probed.streams[0], "extradata_hash"), "SHA256:00ff");
  EXPECT_EQ(showtool::valueOf(probed.tags, "SHOWTOOL_SHARD"), "1/4");
  EXPECT_EQ(showtool::valueOf(probed.tags, "note"), "a=b");
  EXPECT_EQ(showtool::valueOf(probed.tags, "absent"), "");
}

TEST(SegmentChecks, TimingOnTheCapturesGrid) {
  showtool::CaptureSpan frames;
  frames.rate = {30, 1};
  frames.firstFrame = 100;
  frames.frameCount = 3;
  // 30 fps in a 1/15360 time base: 512 ticks a frame; B-frames decode out of presentation order.
  const std::string stream = "stream|time_base=1/15360\n";
  const auto packets = [&](const char* second) {
    return stream + "packet|pts=0|dts=-512|duration=512\npacket|pts=1024|dts=0|duration=512\n" + second;
  };
  const struct {
    const char* what;
    std::string report;
    const char* problem;
  } cases[] = {
      {"on the grid", packets("packet|pts=512|dts=512|duration=512\n"), ""},
      {"one tick late", packets("packet|pts=513|dts=512|duration=512\n"),
       "frame 101 is off the capture's times"},
      {"a doubled duration", packets("packet|pts=512|dts=512|duration=1024\n"),
       "a frame does not last one frame of the capture's rate"},
      {"decoding going back", packets("packet|pts=512|dts=0|duration=512\n"),
       "its frames' decoding times go back"},
      {"no timestamp", packets("packet|pts=N/A|dts=512|duration=512\n"), "a frame has no timestamp"},
      {"ticks beyond 18 digits", packets("packet|pts=99999999999999999999|dts=512|duration=512\n"),
       "a frame has no timestamp"},
      {"no time base", "packet|pts=0|dts=0|duration=512\n", "its time base is unreadable"},
      {"a time base beyond 32 bits", "stream|time_base=1/99999999999\n", "its time base is unreadable"},
  };
  for (const auto& c : cases) EXPECT_EQ(showtool::timingProblem(c.report, frames), c.problem) << c.what;
}

}  // namespace
