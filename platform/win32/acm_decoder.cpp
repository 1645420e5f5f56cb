/*
 * Decodes a whole MP3 file into interleaved 16-bit PCM through the ACM. decodeMp3File reads the
 * file and lets findMp3Stream locate the first confirmed frame with its rate, channels and bit
 * rate. It describes that as the codec's source format, with a PCM destination of the same rate
 * and channels, and hands the bytes from that frame on to convert. convert prepares and unprepares
 * its own stream header, all before decodeMp3File closes the stream.
 */
#include "platform/win32/acm_decoder.h"

#include <windows.h>
// After windows.h, which they build on.
#include <mmreg.h>
#include <msacm.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

#include "platform/win32/mp3_frame.h"

namespace platform {
namespace {

// Whatever the file holds, it is read whole; the show's soundtrack is a few megabytes.
bool readFile(const char* fileName, std::vector<std::uint8_t>& bytes) {
  const DWORD attributes = GetFileAttributesA(fileName);
  // Missing paths and directories are refused before opening; an empty file also returns false.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  std::ifstream file(fileName, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !bytes.empty();
}

// Feeds the stream to the codec a chunk at a time; what a chunk leaves unconsumed (a frame cut
// at its end) goes first into the next.
void convert(HACMSTREAM codec, const std::uint8_t* data, std::size_t size,
             std::vector<std::int16_t>& samples) {
  constexpr DWORD kChunkBytes = 64 * 1024;
  DWORD outBytes = 0;
  // The destination buffer is sized to what the codec reports for one full 64 KiB source chunk, so
  // one conversion's output fits in it.
  if (acmStreamSize(codec, kChunkBytes, &outBytes, ACM_STREAMSIZEF_SOURCE) != 0 || outBytes == 0) return;
  std::vector<std::uint8_t> in(kChunkBytes), out(outBytes);
  ACMSTREAMHEADER header{};
  header.cbStruct = sizeof header;
  header.pbSrc = in.data();
  header.cbSrcLength = kChunkBytes;
  header.pbDst = out.data();
  header.cbDstLength = outBytes;
  if (acmStreamPrepareHeader(codec, &header, 0) != 0) return;
  std::size_t read = 0, pending = 0;
  for (bool first = true;; first = false) {
    // New bytes go after the pending tail: with 300 bytes pending, up to 65236 more are copied.
    const std::size_t take = std::min<std::size_t>(kChunkBytes - pending, size - read);
    std::memcpy(in.data() + pending, data + read, take);
    read += take;
    pending += take;
    const bool last = read == size;
    header.cbSrcLength = static_cast<DWORD>(pending);
    // Whole frames while more follows; at the end, whatever is left.
    const DWORD flags = (first ? ACM_STREAMCONVERTF_START : 0) |
                        (last ? ACM_STREAMCONVERTF_END : ACM_STREAMCONVERTF_BLOCKALIGN);
    if (acmStreamConvert(codec, &header, flags) != 0) break;
    // Clamped to pending so the memmove below never reads past the filled part of the buffer.
    const DWORD used = std::min<DWORD>(header.cbSrcLengthUsed, static_cast<DWORD>(pending));
    const auto* pcm = reinterpret_cast<const std::int16_t*>(out.data());
    samples.insert(samples.end(), pcm, pcm + header.cbDstLengthUsed / sizeof(std::int16_t));
    std::memmove(in.data(), in.data() + used, pending - used);
    pending -= used;
    // Nothing consumed and nothing produced ends the loop only when no more input could change
    // that: at the end of the data, or with the buffer already full.
    if (used == 0 && header.cbDstLengthUsed == 0 && (last || pending == kChunkBytes)) break;  // no progress
    if (last && pending == 0) break;
  }
  // The source length is set back to the value the header was prepared with before unpreparing it.
  header.cbSrcLength = kChunkBytes;
  acmStreamUnprepareHeader(codec, &header, 0);
}

}  // namespace

bool decodeMp3File(const char* fileName, DecodedMusic& music) {
  std::vector<std::uint8_t> bytes;
  if (!readFile(fileName, bytes)) return false;
  const std::optional<Mp3Stream> stream = findMp3Stream(bytes);
  if (!stream) return false;

  MPEGLAYER3WAVEFORMAT mp3{};
  mp3.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
  mp3.wfx.nChannels = static_cast<WORD>(stream->channels);
  mp3.wfx.nSamplesPerSec = static_cast<DWORD>(stream->rate);
  // 128 kbps gives 16000 bytes a second.
  mp3.wfx.nAvgBytesPerSec = static_cast<DWORD>(stream->kilobitsPerSecond * 1000 / 8);
  mp3.wfx.nBlockAlign = 1;
  mp3.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
  mp3.wID = MPEGLAYER3_ID_MPEG;
  mp3.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
  // The block is the first frame's length without padding: 128 kbps at 44100 Hz gives 144000 × 128
  // / 44100 = 417 bytes.
  mp3.nBlockSize = static_cast<WORD>(stream->frameBytes);
  mp3.nFramesPerBlock = 1;
  mp3.nCodecDelay = 1393;  // the encoder delay most files carry; the codec trims nothing by it

  WAVEFORMATEX pcm{};
  pcm.wFormatTag = WAVE_FORMAT_PCM;
  pcm.nChannels = mp3.wfx.nChannels;
  pcm.nSamplesPerSec = mp3.wfx.nSamplesPerSec;
  pcm.wBitsPerSample = 16;
  // Two bytes a sample per channel: stereo at 44100 Hz makes 4-byte blocks and 176400 bytes a
  // second.
  pcm.nBlockAlign = static_cast<WORD>(pcm.nChannels * 2);
  pcm.nAvgBytesPerSec = pcm.nSamplesPerSec * pcm.nBlockAlign;

  HACMSTREAM codec = nullptr;
  if (acmStreamOpen(&codec, nullptr, &mp3.wfx, &pcm, nullptr, 0, 0, 0) != 0) return false;
  std::vector<std::int16_t> samples;
  convert(codec, bytes.data() + stream->offset, bytes.size() - stream->offset, samples);
  acmStreamClose(codec, 0);
  // Output shorter than one sample per channel counts as nothing decoded, and music is left as it
  // was.
  if (samples.size() < static_cast<std::size_t>(stream->channels)) return false;
  music.rate = stream->rate;
  music.channels = stream->channels;
  music.samples = std::move(samples);
  return true;
}

}  // namespace platform
