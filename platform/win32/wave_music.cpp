// Plays the soundtrack through waveOut. A thread keeps kBlockCount blocks queued at the device,
// refilling each as the device hands it back, and after each refill asks the device which frame
// it plays: against the show's clock that says how late the music is heard (the device runs dry
// when the feeding thread starves on a busy machine, and its reported position lags the tick
// count by what it holds). platform/music_heard.h decides when that is worth a move; a move
// takes effect with the next block, which starts with a fade out of the music as it was and a
// fade in of the music where it must be.
#include "platform/win32/wave_music.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/music_heard.h"
#include "platform/music_step.h"
#include "platform/platform.h"
#include "platform/win32/acm_decoder.h"

namespace platform {
namespace {

constexpr int kBlockCount = 8;
constexpr int kBlockMilliseconds = 40;
constexpr int kFadeFrames = 96;  // about 2 ms each way around a move
// Waiting for the device to start playing before the music's first frame is queued.
constexpr int kStartTimeoutMilliseconds = 3000;
// The tick count advances in steps of about 16 ms: the clock read is that uncertain.
constexpr double kTickStepMilliseconds = 16;
// The first second's figures tell of the start, not of how the music is held.
constexpr double kOffsetsFromMilliseconds = 1000;

DecodedMusic music;
// The device and all below are the feeding thread's, and others' only under the lock.
std::mutex deviceLock;
HWAVEOUT device = nullptr;
bool closed = false;
HANDLE blockDone = nullptr;
std::array<WAVEHDR, kBlockCount> headers{};
std::array<std::vector<std::int16_t>, kBlockCount> blocks;
int blockFrames = 0;
MusicHeard heard;
MusicOffsets offsets;
double offsetSum = 0;
std::atomic<bool> clockStarted{false};
std::atomic<std::uint32_t> clockZero{0};

std::int16_t sampleAt(std::int64_t musicFrame, int channel) {
  const std::int64_t frames = static_cast<std::int64_t>(music.samples.size()) / music.channels;
  if (musicFrame < 0 || musicFrame >= frames) return 0;
  return music.samples[static_cast<std::size_t>(musicFrame * music.channels + channel)];
}

// Fills a block with the stream frames from heard.streamWritten on: silence before the music,
// then the music as heard maps it. Right after a move (it takes effect where this block
// starts) the music as it was goes on for kFadeFrames, fading out, and the moved music fades in.
void fill(std::vector<std::int16_t>& block) {
  const std::int64_t from = heard.streamWritten;
  const bool moved = heard.lastMoveAt == from;
  for (int f = 0; f < blockFrames; ++f) {
    const std::int64_t frame =
        moved && f < kFadeFrames ? from + f + heard.musicFromStreamBefore : musicFrameAt(heard, from + f);
    for (int c = 0; c < music.channels; ++c)
      block[static_cast<std::size_t>(f * music.channels + c)] = sampleAt(frame, c);
  }
  if (moved) {
    fadeMusicEdge(block.data(), kFadeFrames, music.channels, kFadeFrames, /*fadingIn=*/false);
    fadeMusicEdge(block.data() + kFadeFrames * music.channels, kFadeFrames, music.channels, kFadeFrames,
                  /*fadingIn=*/true);
  }
  musicWritten(heard, blockFrames);
}

void queue(WAVEHDR& header) {
  header.dwFlags &= ~WHDR_DONE;
  waveOutWrite(device, &header, sizeof header);
}

// The stream frame the device plays now, by its own count since it was opened.
bool playingFrame(std::int64_t& frame) {
  MMTIME time{};
  time.wType = TIME_SAMPLES;
  if (waveOutGetPosition(device, &time, sizeof time) != MMSYSERR_NOERROR) return false;
  if (time.wType == TIME_SAMPLES) {
    frame = time.u.sample;
  } else if (time.wType == TIME_BYTES) {
    frame = time.u.cb / (music.channels * sizeof(std::int16_t));
  } else {
    return false;
  }
  return true;
}

// Is the music heard on the clock? Called with the lock held, after a refill.
void measure() {
  std::int64_t playing = 0;
  if (!clockStarted.load(std::memory_order_acquire) || !playingFrame(playing)) return;
  const auto clockMs = static_cast<double>(static_cast<std::int32_t>(GetTickCount() - clockZero.load()));
  if (playing >= heard.musicStartsAt && clockMs >= kOffsetsFromMilliseconds) {
    const double offset = clockMs - 1000.0 * static_cast<double>(musicFrameAt(heard, playing)) / music.rate;
    ++offsets.reports;
    offsetSum += std::abs(offset);
    offsets.meanAbsoluteMilliseconds = offsetSum / offsets.reports;
    if (std::abs(offset) > std::abs(offsets.worstMilliseconds)) offsets.worstMilliseconds = offset;
  }
  if (musicHeardAt(heard, clockMs, playing, kTickStepMilliseconds) != 0) ++offsets.moves;
}

void feed() {
  for (;;) {
    WaitForSingleObject(blockDone, kBlockMilliseconds);
    const std::lock_guard lock(deviceLock);
    if (closed) return;
    bool refilled = false;
    for (int i = 0; i < kBlockCount; ++i) {
      if (!(headers[i].dwFlags & WHDR_DONE)) continue;
      fill(blocks[i]);
      queue(headers[i]);
      refilled = true;
    }
    if (refilled) measure();
  }
}

bool openDevice() {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(music.channels);
  format.nSamplesPerSec = static_cast<DWORD>(music.rate);
  format.wBitsPerSample = 16;
  format.nBlockAlign = static_cast<WORD>(music.channels * 2);
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  blockDone = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  return blockDone && waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(blockDone), 0,
                                  CALLBACK_EVENT) == MMSYSERR_NOERROR;
}

// The blocks go to the device, silent until the music starts.
void startDevice() {
  blockFrames = music.rate * kBlockMilliseconds / 1000;
  heard = {.rate = music.rate};
  for (int i = 0; i < kBlockCount; ++i) {
    blocks[i].assign(static_cast<std::size_t>(blockFrames * music.channels), 0);
    headers[i] = {};
    headers[i].lpData = reinterpret_cast<LPSTR>(blocks[i].data());
    headers[i].dwBufferLength = static_cast<DWORD>(blocks[i].size() * sizeof(std::int16_t));
    waveOutPrepareHeader(device, &headers[i], sizeof headers[i]);
    fill(blocks[i]);
    queue(headers[i]);
  }
}

}  // namespace

// Decodes the music, starts the device and waits until the music's first frame is heard. The
// runtime calls this as long driver work: decoding a whole show's music takes a few seconds
// under Wine, and the device takes its time to start.
void startMusic(const char* fileName) {
  if (!decodeMp3File(fileName, music)) {
    std::fprintf(stderr, "cannot play %s, playing in silence\n", fileName);
    return;
  }
  std::unique_lock lock(deviceLock);
  if (!openDevice()) {
    device = nullptr;
    std::fprintf(stderr, "no audio device, playing in silence\n");
    return;
  }
  startDevice();
  std::thread(feed).detach();
  // The device plays silence until it is known what it plays: the music then follows what is
  // queued, and the show's clock starts as its first frame is heard.
  const DWORD giveUpAt = GetTickCount() + kStartTimeoutMilliseconds;
  std::int64_t playing = 0;
  while ((!playingFrame(playing) || playing == 0) &&
         static_cast<std::int32_t>(GetTickCount() - giveUpAt) < 0) {
    lock.unlock();
    Sleep(2);
    lock.lock();
  }
  LARGE_INTEGER frequency, measuredAt;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&measuredAt);
  musicStartsNext(heard);
  const std::int64_t waitUs =
      std::max<std::int64_t>(0, (heard.musicStartsAt - playing) * 1000000 / music.rate);
  lock.unlock();
  const LONGLONG startAt = measuredAt.QuadPart + waitUs * frequency.QuadPart / 1000000;
  LARGE_INTEGER now;
  for (QueryPerformanceCounter(&now); now.QuadPart < startAt; QueryPerformanceCounter(&now)) {
    const LONGLONG leftMs = (startAt - now.QuadPart) * 1000 / frequency.QuadPart;
    if (leftMs > 4) Sleep(static_cast<DWORD>(leftMs - 4));
  }
  clockZero.store(GetTickCount(), std::memory_order_relaxed);
  clockStarted.store(true, std::memory_order_release);
}

void stopWaveMusic() {
  const std::lock_guard lock(deviceLock);
  if (!device || closed) return;
  closed = true;
  waveOutReset(device);
  for (WAVEHDR& header : headers) waveOutUnprepareHeader(device, &header, sizeof header);
  waveOutClose(device);
}

MusicOffsets waveMusicOffsets() {
  const std::lock_guard lock(deviceLock);
  return offsets;
}

}  // namespace platform
