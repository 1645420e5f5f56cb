// The video encoder: Debian's ffmpeg in a child process, fed raw RGB frames (rows bottom to
// top) through a pipe. ffmpeg's own messages go to a private log; a failure becomes one
// ToolError line naming the user's path and carrying ffmpeg's first message. ffmpeg exiting
// with success is not taken on trust: finish() reads the file back with ffprobe and checks
// that it holds every frame sent, and a sound track when one was asked for. An output that
// cannot seek (a FIFO, a device) is streamed as fragmented MP4 and cannot be checked.
//
//   showtool::Encoder encoder(request);        // throws if ffmpeg cannot be started
//   encoder.write(pixels.data(), pixels.size());
//   encoder.finish();                          // throws if ffmpeg or the check fails
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/showtool/core/args.h"

namespace showtool {

struct EncoderRequest {
  Size size;
  FrameRate rate;
  std::string outputPath;  // where ffmpeg writes (a temporary name); the format follows its
                           // extension, MP4 when it has none
  std::string audioPath;   // empty: no sound
  double audioFrom = 0.0;  // seconds into the music of the first frame
  double duration = 0.0;   // seconds of video; the sound is cut or padded to it
  int crf = 18;            // x264's quality: 0 is lossless, 51 the worst
  bool streamed = false;   // the output cannot seek: MP4 is written fragmented (set by Encoder)
};

std::vector<std::string> encoderArguments(const EncoderRequest& request);

// The end of an ffmpeg command that writes a video to `outputPath`: the container (MP4 for a
// name without an extension; fragmented where the output cannot seek) and the name. Shared
// with join, so that both write the same kinds of output the same way.
std::vector<std::string> videoOutputArguments(const std::string& outputPath, bool streamed);

// The soundtrack's part of an ffmpeg command whose video is input 0: the music as input 1,
// cut at audioFrom to the duration (before the output name), and its AAC encoding, padded
// with silence to the duration (after the video's output options). Empty without audioPath.
// Shared with join, so that joined and one-machine captures carry the same sound.
struct SoundtrackArguments {
  std::vector<std::string> input;
  std::vector<std::string> output;
};
SoundtrackArguments soundtrackArguments(const EncoderRequest& request);

class Encoder {
 public:
  explicit Encoder(const EncoderRequest& request);
  ~Encoder();  // kills ffmpeg if finish() was not reached
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  // Whole frames of size.width x size.height x 3 bytes, possibly in pieces.
  void write(const std::uint8_t* data, std::size_t bytes);
  void finish();

 private:
  [[noreturn]] void failWith(const std::string& what);
  void checkWrittenVideo() const;

  EncoderRequest request_;
  std::uint64_t bytesSent_ = 0;
  pid_t child_ = 0;
  int pipe_ = -1;
  int log_ = -1;
};

}  // namespace showtool
