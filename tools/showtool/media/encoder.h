// The video encoder: Debian's ffmpeg in a child process, fed raw RGB frames (rows bottom to
// top) through a pipe. Arguments are passed as an argument vector, never through a shell,
// since paths come from the user. ffmpeg's own messages go to a private log; a failure
// becomes one ToolError line carrying ffmpeg's first message.
//
//   showtool::Encoder encoder(request);        // throws if ffmpeg cannot be started
//   encoder.write(pixels.data(), pixels.size());
//   encoder.finish();                          // throws if ffmpeg reports a failure
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/showtool/cli/args.h"

namespace showtool {

struct EncoderRequest {
  Size size;
  FrameRate rate;
  std::string outputPath;  // where ffmpeg writes (a temporary name); the format follows its extension
  std::string audioPath;   // empty: no sound
  double audioFrom = 0.0;  // seconds into the music of the first frame
  double duration = 0.0;   // seconds of video; the sound is cut or padded to it
  int crf = 18;            // x264's quality: 0 is lossless, 51 the worst
};

std::vector<std::string> encoderArguments(const EncoderRequest& request);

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

  void write(const std::uint8_t* data, std::size_t bytes);
  void finish();

 private:
  [[noreturn]] void failWith(const std::string& what);
  std::string firstLogLine() const;

  pid_t child_ = 0;
  int pipe_ = -1;
  int log_ = -1;
};

}  // namespace showtool
