// A whole MP3 file decoded to 16-bit PCM through the ACM, Windows' own MP3 codec (msacm32): no
// third-party DLL. About 2 % of the music's length in time (150 ms for 10 s under Wine).
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

struct DecodedMusic {
  int rate = 0;
  int channels = 0;
  std::vector<std::int16_t> samples;  // interleaved
};

// False, with nothing decoded, when the file cannot be read, is no MP3, or decodes to nothing.
bool decodeMp3File(const char* fileName, DecodedMusic& music);

}  // namespace platform
