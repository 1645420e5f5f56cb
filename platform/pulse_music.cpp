#include "platform/pulse_music.h"

#include <SDL_timer.h>
#include <mpg123.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/held_stderr.h"
#include "platform/music_heard.h"
#include "platform/music_step.h"

namespace platform {
namespace {

constexpr int kChannels = 2;
constexpr int kFrameBytes = kChannels * static_cast<int>(sizeof(std::int16_t));
// The sound queued in the server. Large enough that a feeding thread starved for a fifth of a
// second on a busy machine does not leave it dry; what is heard is measured, so its size costs
// only the wait before the music starts.
constexpr int kQueueMilliseconds = 250;
// How much the server asks for at a time, and so how often the music heard is measured.
constexpr int kRequestMilliseconds = 40;
// A move's cut is smoothed by fading out before it and in after it, each over about 2 ms: the
// last frames of every write are held back until the next, so that they can still fade out.
constexpr int kFadeFrames = 96;
constexpr std::ptrdiff_t kFadeSamples = std::ptrdiff_t{kFadeFrames} * kChannels;
// Every wait of the music's start (the connection, the stream, the first report of what is
// heard, the wait for the music's first frame) ends this long after the connection began: a
// server that is stopped or stuck would otherwise hold loading for libpulse's own 30 s.
constexpr int kStartTimeoutMilliseconds = 3000;
// A move writes over what the server holds queued from this far past what its sink has taken.
constexpr int kRewriteMarginMilliseconds = 10;
// What is kept of what was written, to fade it out where a move writes over it.
constexpr int kRecentMilliseconds = 2500;

// Everything below is touched by the server's thread (pa_threaded_mainloop) in its callbacks,
// and by the main thread only while it holds that thread's lock.
pa_threaded_mainloop* mainloop = nullptr;
pa_context* context = nullptr;
pa_stream* stream = nullptr;
mpg123_handle* decoder = nullptr;
int rate = 44100;
MusicHeard heard;
bool musicDone = false;              // the decoder has nothing more
bool fadeInNext = false;             // the music moved after the frames held back
bool timingAsked = false;            // a timing update is on its way
std::vector<std::int16_t> heldBack;  // the last frames of the music decoded, not yet written
// What was written lately, from stream frame `recentFrom` on: a move writes over the end of it.
std::vector<std::int16_t> recent;
std::int64_t recentFrom = 0;

bool startTimedOut = false;   // the start's deadline passed
pa_usec_t startDeadline = 0;  // on libpulse's monotonic clock
bool musicPlaying = false;    // the start is over and the music plays
bool lossSaid = false;

// The show's clock's zero, published by the main thread once the music is heard.
std::atomic<bool> clockStarted{false};
std::atomic<std::uint32_t> clockZero{0};

// A server that goes away (killed, or the stream taken from it) leaves the show silent for
// good: said once, in the words the server's library has for it.
void sayLost() {
  if (lossSaid) return;
  lossSaid = true;
  std::fprintf(stderr, "lost the sound server: %s; the show goes on in silence\n",
               pa_strerror(pa_context_errno(context)));
}

void onContextState(pa_context* c, void*) {
  if (musicPlaying && !PA_CONTEXT_IS_GOOD(pa_context_get_state(c))) sayLost();
  pa_threaded_mainloop_signal(mainloop, 0);
}
void onStreamState(pa_stream* s, void*) {
  if (musicPlaying && !PA_STREAM_IS_GOOD(pa_stream_get_state(s))) sayLost();
  pa_threaded_mainloop_signal(mainloop, 0);
}
void signalAfterTiming(pa_stream*, int, void*) { pa_threaded_mainloop_signal(mainloop, 0); }
void onStartDeadline(pa_mainloop_api*, pa_time_event*, const timeval*, void*) {
  startTimedOut = true;
  pa_threaded_mainloop_signal(mainloop, 0);
}

// Waits for the server's thread to signal. False, at once, when the start's deadline passed.
bool waitForServer() {
  if (!startTimedOut) pa_threaded_mainloop_wait(mainloop);
  return !startTimedOut;
}

void sayNotAnswering() {
  std::fprintf(stderr, "the sound server did not answer within %d s, playing in silence\n",
               kStartTimeoutMilliseconds / 1000);
}

// The decoder reads through SDL, like the rest of the platform's file access.
mpg123_ssize_t readFile(void* handle, void* buffer, size_t bytes) {
  return static_cast<mpg123_ssize_t>(SDL_RWread(static_cast<SDL_RWops*>(handle), buffer, 1, bytes));
}
off_t seekFile(void* handle, off_t offset, int whence) {
  const int sdlWhence = whence == SEEK_SET ? RW_SEEK_SET : whence == SEEK_CUR ? RW_SEEK_CUR : RW_SEEK_END;
  return static_cast<off_t>(SDL_RWseek(static_cast<SDL_RWops*>(handle), offset, sdlWhence));
}
void closeFile(void* handle) { SDL_RWclose(static_cast<SDL_RWops*>(handle)); }

// Decodes up to `frames` frames of music into `out`; what the music lacks is silence.
void decode(std::int16_t* out, int frames) {
  std::size_t done = 0;
  const std::size_t wanted = static_cast<std::size_t>(frames) * kFrameBytes;
  auto* bytes = reinterpret_cast<unsigned char*>(out);
  while (!musicDone && done < wanted) {
    std::size_t got = 0;
    const int status = mpg123_read(decoder, bytes + done, wanted - done, &got);
    done += got;
    if (status != MPG123_OK && status != MPG123_NEW_FORMAT && got == 0) musicDone = true;
  }
  std::memset(bytes + done, 0, wanted - done);
}

// Seeks the decoder to a music frame, after a move.
void seekTo(std::int64_t musicFrame) {
  musicDone = mpg123_seek(decoder, static_cast<off_t>(std::max<std::int64_t>(0, musicFrame)), SEEK_SET) < 0;
}

// What the server plays now, from its last report: the stream frame being heard, and how far
// off that may be, in ms. The report is as of the moment the server took it; while the stream
// plays, the time since is added. (libpulse's own interpolation smooths over a second or so,
// and would blur the very jump a stall makes.) False while the stream is not playing.
struct Heard {
  std::int64_t streamFrame = 0;  // being heard
  std::int64_t takenFrame = 0;   // the first the server's sink has not yet taken
  double uncertainMs = 0;
};
bool heardNow(pa_stream* s, Heard& now) {
  pa_usec_t playing = 0;
  const pa_timing_info* report = pa_stream_get_timing_info(s);
  if (!report || !report->playing || report->read_index_corrupt || pa_stream_get_time(s, &playing) < 0)
    return false;
  // As of the moment the server took the report (libpulse adds the request's way there).
  playing -= std::min(playing, report->transport_usec);
  timeval wallNow{};
  pa_gettimeofday(&wallNow);
  const pa_usec_t age =
      pa_timeval_cmp(&wallNow, &report->timestamp) > 0 ? pa_timeval_diff(&wallNow, &report->timestamp) : 0;
  const auto framesIn = [](pa_usec_t usec) {
    return static_cast<std::int64_t>(usec * static_cast<std::uint64_t>(rate) / 1000000);
  };
  now.streamFrame = framesIn(playing + age);
  now.takenFrame = report->read_index / kFrameBytes + framesIn(age);
  // The clock is read in whole ms.
  now.uncertainMs = static_cast<double>(report->transport_usec) / 1000.0 + 1;
  return true;
}

// Keeps `count` frames just written from stream frame `from` on, as written lately.
void remember(const std::int16_t* frames, std::int64_t from, std::int64_t count) {
  if (recent.empty()) recentFrom = from;
  const std::int64_t end = recentFrom + static_cast<std::int64_t>(recent.size()) / kChannels;
  recent.resize(static_cast<std::size_t>(std::max(end, from + count) - recentFrom) * kChannels);
  std::copy_n(frames, count * kChannels, recent.begin() + (from - recentFrom) * kChannels);
  const std::int64_t keep = std::int64_t{rate} * kRecentMilliseconds / 1000;
  const std::int64_t drop = static_cast<std::int64_t>(recent.size()) / kChannels - keep;
  if (drop > 0) {
    recent.erase(recent.begin(), recent.begin() + drop * kChannels);
    recentFrom += drop;
  }
}

// Moves the music from stream frame `from` on, over what the server holds queued: what was
// written fades out just before, the moved music fades in, and the frames held back follow it.
void writeOver(pa_stream* s, std::int64_t from) {
  const std::int64_t sent = heard.streamWritten - static_cast<std::int64_t>(heldBack.size()) / kChannels;
  const std::int64_t fadeFrom = from - kFadeFrames;
  std::vector<std::int16_t> out(static_cast<std::size_t>(sent - fadeFrom + kFadeFrames) * kChannels);
  std::copy_n(recent.begin() + (fadeFrom - recentFrom) * kChannels, kFadeSamples, out.begin());
  fadeMusicEdge(out.data(), kFadeFrames, kChannels, kFadeFrames, /*fadingIn=*/false);
  std::int16_t* moved = out.data() + kFadeSamples;
  const auto movedFrames = static_cast<int>(sent - from + kFadeFrames);
  seekTo(musicFrameAt(heard, from));
  decode(moved, movedFrames);
  fadeMusicEdge(moved, movedFrames, kChannels, kFadeFrames, /*fadingIn=*/true);
  const auto overFrames = static_cast<std::int64_t>(sent - fadeFrom);
  if (pa_stream_write(s, out.data(), static_cast<std::size_t>(overFrames) * kFrameBytes, nullptr,
                      (fadeFrom - sent) * kFrameBytes, PA_SEEK_RELATIVE) != 0)
    return;
  remember(out.data(), fadeFrom, overFrames);
  heldBack.assign(out.begin() + overFrames * kChannels, out.end());
}

// The server has measured what it plays: is the music heard on the clock?
void timingArrived(pa_stream* s, int success, void*) {
  timingAsked = false;
  Heard now;
  if (!success || !clockStarted.load(std::memory_order_acquire) || !heardNow(s, now)) return;
  const auto clockMs = static_cast<double>(static_cast<std::int32_t>(SDL_GetTicks() - clockZero.load()));
  // What the sink has not yet taken can be written over, from a little past it; before the
  // frames kept, the move waits for the next frame written.
  const std::int64_t from = now.takenFrame + std::int64_t{rate} * kRewriteMarginMilliseconds / 1000;
  const std::int64_t sent = heard.streamWritten - static_cast<std::int64_t>(heldBack.size()) / kChannels;
  const bool over = from - kFadeFrames >= recentFrom && from < sent;
  if (musicHeardAt(heard, clockMs, now.streamFrame, now.uncertainMs, over ? from : -1) == 0) return;
  if (over) {
    writeOver(s, from);
    return;
  }
  // The frames held back are the last before the cut; the music goes on from its new place.
  fadeMusicEdge(heldBack.data(), static_cast<int>(heldBack.size()) / kChannels, kChannels, kFadeFrames,
                /*fadingIn=*/false);
  fadeInNext = true;
  seekTo(musicFrameAt(heard, heard.streamWritten));
}

void askForTiming(pa_stream* s) {
  if (timingAsked) return;
  if (pa_operation* op = pa_stream_update_timing_info(s, timingArrived, nullptr)) {
    timingAsked = true;
    pa_operation_unref(op);
  }
}

// The server asks for `bytes` more: the frames held back, then fresh ones, of which the last
// few are held back in turn. The music's stream frames count from the decoder: what is held
// back is as good as written, 2 ms ahead.
void fill(pa_stream* s, std::size_t bytes, void*) {
  const int frames = static_cast<int>(bytes / kFrameBytes);
  if (frames <= 0) return;
  const int held = static_cast<int>(heldBack.size()) / kChannels;
  const int fresh = std::max(0, frames + kFadeFrames - held);
  heldBack.resize(heldBack.size() + static_cast<std::size_t>(fresh) * kChannels, 0);
  std::int16_t* freshFrames = heldBack.data() + static_cast<std::ptrdiff_t>(held) * kChannels;
  // Silence before the music, then the music.
  const auto silent =
      static_cast<int>(std::clamp<std::int64_t>(heard.musicStartsAt - heard.streamWritten, 0, fresh));
  if (silent < fresh) {
    std::int16_t* music = freshFrames + static_cast<std::ptrdiff_t>(silent) * kChannels;
    decode(music, fresh - silent);
    if (fadeInNext) fadeMusicEdge(music, fresh - silent, kChannels, kFadeFrames, true);
    fadeInNext = false;
  }
  musicWritten(heard, fresh);
  if (pa_stream_write(s, heldBack.data(), static_cast<std::size_t>(frames) * kFrameBytes, nullptr, 0,
                      PA_SEEK_RELATIVE) != 0)
    return;
  remember(heldBack.data(), heard.streamWritten - held - fresh, frames);
  heldBack.erase(heldBack.begin(), heldBack.begin() + static_cast<std::ptrdiff_t>(frames) * kChannels);
  askForTiming(s);
}

// The stream frame being heard now, from a fresh report: false while the server has not
// started playing the stream. Called with the lock held.
bool measurePlaying(std::int64_t& streamFrame) {
  pa_operation* op = pa_stream_update_timing_info(stream, signalAfterTiming, nullptr);
  if (!op) return false;
  while (pa_operation_get_state(op) == PA_OPERATION_RUNNING && waitForServer()) {
  }
  // Unanswered, the report at hand is an older one.
  const bool answered = pa_operation_get_state(op) == PA_OPERATION_DONE;
  if (!answered) pa_operation_cancel(op);
  pa_operation_unref(op);
  Heard now;
  if (!answered || !heardNow(stream, now) || now.streamFrame == 0) return false;
  streamFrame = now.streamFrame;
  return true;
}

bool waitForStream() {
  for (;;) {
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY) return true;
    if (!PA_STREAM_IS_GOOD(state) || !waitForServer()) return false;
  }
}

bool openDecoder(SDL_RWops* file, const char* fileName) {
  decoder = mpg123_new(nullptr, nullptr);
  // The decoder's own warnings (a truncated file's "Xing stream size", a damaged frame's
  // resync) mean nothing to a viewer: what plays, plays, and what cannot says so below.
  if (decoder) mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // Every rate the decoder knows, always as 16-bit stereo: the server converts the rate.
  const long* rates = nullptr;
  std::size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  if (decoder) {
    mpg123_format_none(decoder);
    for (std::size_t i = 0; i < rateCount; ++i)
      mpg123_format(decoder, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);
  }
  long fileRate = 0;
  int channels = 0, encoding = 0;
  if (!decoder || mpg123_replace_reader_handle(decoder, readFile, seekFile, closeFile) != MPG123_OK ||
      mpg123_open_handle(decoder, file) != MPG123_OK) {
    SDL_RWclose(file);
  } else if (mpg123_getformat(decoder, &fileRate, &channels, &encoding) == MPG123_OK) {
    rate = static_cast<int>(fileRate);
    return true;
  }
  std::fprintf(stderr, "cannot play %s, playing in silence: %s\n", fileName,
               decoder ? mpg123_strerror(decoder) : "out of memory");
  return false;
}

// Leaves the server, with the lock held: nothing of the music is played from here on.
void leaveServer() {
  if (stream) pa_stream_disconnect(stream);
  pa_context_disconnect(context);
}

}  // namespace

SoundServer connectPulseMusic() {
  mainloop = pa_threaded_mainloop_new();
  if (!mainloop) return SoundServer::kAbsent;
  context = pa_context_new(pa_threaded_mainloop_get_api(mainloop), "nightshow");
  if (!context) return SoundServer::kAbsent;
  pa_context_set_state_callback(context, onContextState, nullptr);
  startDeadline = pa_rtclock_now() + pa_usec_t{kStartTimeoutMilliseconds} * PA_USEC_PER_MSEC;
  pa_time_event* deadline = pa_context_rttime_new(context, startDeadline, onStartDeadline, nullptr);
  bool ready = false;
  pa_threaded_mainloop_lock(mainloop);
  if (deadline && pa_threaded_mainloop_start(mainloop) == 0 && quietUnlessItWorks([] {
        return pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) == 0;
      })) {
    for (;;) {
      const pa_context_state_t state = pa_context_get_state(context);
      if (state == PA_CONTEXT_READY) ready = true;
      if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state) || !waitForServer()) break;
    }
  }
  const bool timedOut = !ready && startTimedOut;
  if (!ready) pa_context_disconnect(context);
  pa_threaded_mainloop_unlock(mainloop);
  if (ready) return SoundServer::kConnected;
  pa_threaded_mainloop_stop(mainloop);
  pa_context_unref(context);
  pa_threaded_mainloop_free(mainloop);  // with the deadline's event
  context = nullptr;
  mainloop = nullptr;
  if (!timedOut) return SoundServer::kAbsent;
  sayNotAnswering();
  return SoundServer::kNotAnswering;
}

void playPulseMusic(SDL_RWops* file, const char* fileName) {
  if (!openDecoder(file, fileName)) return;
  const pa_sample_spec spec{
      .format = PA_SAMPLE_S16LE, .rate = static_cast<std::uint32_t>(rate), .channels = kChannels};
  const auto bytesFor = [&](int ms) {
    return static_cast<std::uint32_t>(std::int64_t{rate} * ms / 1000 * kFrameBytes);
  };
  const pa_buffer_attr buffer{.maxlength = static_cast<std::uint32_t>(-1),
                              .tlength = bytesFor(kQueueMilliseconds),
                              .prebuf = static_cast<std::uint32_t>(-1),
                              .minreq = bytesFor(kRequestMilliseconds),
                              .fragsize = static_cast<std::uint32_t>(-1)};
  pa_threaded_mainloop_lock(mainloop);
  heard = {.rate = rate};
  stream = pa_stream_new(context, "soundtrack", &spec, nullptr);
  bool ready = false;
  if (stream) {
    pa_stream_set_state_callback(stream, onStreamState, nullptr);
    pa_stream_set_write_callback(stream, fill, nullptr);
    // The time heard may step back when a report corrects the estimate: that is the point.
    const auto flags = PA_STREAM_NOT_MONOTONIC;
    ready =
        pa_stream_connect_playback(stream, nullptr, &buffer, flags, nullptr, nullptr) == 0 && waitForStream();
  }
  // The stream plays silence until it has started and it is known what it plays: the music
  // then follows what is queued, and the show's clock starts as its first frame is heard.
  std::int64_t playing = 0;
  bool measured = false;
  while (ready && !(measured = measurePlaying(playing)) && !startTimedOut &&
         pa_stream_get_state(stream) == PA_STREAM_READY) {
    pa_threaded_mainloop_unlock(mainloop);
    SDL_Delay(2);
    pa_threaded_mainloop_lock(mainloop);
  }
  if (!measured) {
    if (startTimedOut) {
      sayNotAnswering();
    } else if (ready) {
      sayLost();
    } else {
      std::fprintf(stderr, "no audio device, playing in silence: %s\n",
                   pa_strerror(pa_context_errno(context)));
    }
    leaveServer();
    pa_threaded_mainloop_unlock(mainloop);
    return;
  }
  const std::uint64_t perMs = SDL_GetPerformanceFrequency() / 1000;
  const std::uint64_t measuredAt = SDL_GetPerformanceCounter();
  musicStartsNext(heard);
  musicPlaying = true;
  // Up to the start's deadline: past it, the clock starts anyway and the music is moved to it.
  const auto untilDeadlineUs =
      static_cast<std::int64_t>(startDeadline - std::min(startDeadline, pa_rtclock_now()));
  const std::int64_t waitUs =
      std::clamp<std::int64_t>((heard.musicStartsAt - playing) * 1000000 / rate, 0, untilDeadlineUs);
  pa_threaded_mainloop_unlock(mainloop);
  // Asleep until just before, then watching the counter: the clock must start on the frame.
  const std::uint64_t startAt =
      measuredAt + static_cast<std::uint64_t>(waitUs) * SDL_GetPerformanceFrequency() / 1000000;
  if (startAt > SDL_GetPerformanceCounter() + 4 * perMs)
    SDL_Delay(static_cast<Uint32>((startAt - SDL_GetPerformanceCounter()) / perMs - 4));
  while (SDL_GetPerformanceCounter() < startAt) {
  }
  clockZero.store(SDL_GetTicks(), std::memory_order_relaxed);
  clockStarted.store(true, std::memory_order_release);
}

}  // namespace platform
