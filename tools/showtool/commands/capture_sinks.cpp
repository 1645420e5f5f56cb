/*
 * Builds the sink that receives a capture's RGB frames, with one class per CaptureOutput. Each
 * sink takes its destination at construction, starts any encoder only in start(), and puts its
 * results under their final names only in finish(). PNG sets go through an OutputSet; a video and
 * a segment go through AtomicOutput temporaries, and the segment passes through a second scratch
 * file that is tagged before it is put in place. VideoSink and SegmentSink hold the plan by
 * reference, so the plan must outlive them.
 */
#include "tools/showtool/commands/capture_sinks.h"

#include <cstdio>
#include <optional>
#include <string>

#include "tools/showtool/core/build_identity.h"
#include "tools/showtool/media/encoder.h"
#include "tools/showtool/media/images.h"
#include "tools/showtool/media/segment_file.h"
#include "tools/showtool/render/renderer.h"
#include "tools/showtool/system/output.h"

namespace showtool {
namespace {

// DIR/frame_NNNNNN.png, numbered from the show's start so that shards fill one folder.
class PngSetSink final : public CaptureSink {
 public:
  explicit PngSetSink(const CapturePlan& plan) : size_(plan.size), frames_(plan.outPath, "--frames") {}

  FrameQueue::Writer start() override {
    return [this](long long n, const std::vector<std::uint8_t>& rgb) {
      char name[32];
      // Frames are named by their number from the show's start, so frame 900 becomes
      // frame_000900.png whichever shard wrote it.
      std::snprintf(name, sizeof name, "frame_%06lld.png", n);
      writePng(frames_.add(name), {size_.width, size_.height, 3, rgb.data()});
    };
  }
  void finish() override { frames_.commit(); }

 private:
  Size size_;
  OutputSet frames_;
};

// The frames through ffmpeg into `encoderOutput`.
EncoderRequest encoderRequest(const CapturePlan& plan, const std::string& encoderOutput,
                              const std::string& music) {
  return {plan.size, plan.part.rate,           encoderOutput,
          music,     plan.part.firstSeconds(), plan.part.durationSeconds(),
          plan.crf};
}

FrameQueue::Writer encoderWriter(Encoder& encoder) {
  // The frame number is dropped because the encoder takes frames in the order they are written;
  // the lambda holds a reference, so the encoder must outlive every call.
  return
      [&encoder](long long, const std::vector<std::uint8_t>& rgb) { encoder.write(rgb.data(), rgb.size()); };
}

// A whole video, with the chosen music cut to the span.
class VideoSink final : public CaptureSink {
 public:
  explicit VideoSink(const CapturePlan& plan) : plan_(plan), video_(plan.outPath) {}

  FrameQueue::Writer start() override {
    // The warning comes here rather than at construction, so a dry run, which only opens the sink,
    // prints no music warning.
    plan_.music.warnIfSilent();
    encoder_.emplace(encoderRequest(plan_, video_.temporaryPath(), plan_.music.path));
    return encoderWriter(*encoder_);
  }
  void finish() override {
    encoder_->finish();
    video_.commit();
  }

 private:
  const CapturePlan& plan_;
  AtomicOutput video_;
  std::optional<Encoder> encoder_;
};

// A shard's video without sound, copied from the encoder's file with the tags join checks.
class SegmentSink final : public CaptureSink {
 public:
  explicit SegmentSink(const CapturePlan& plan)
      : plan_(plan),
        segment_(plan.outPath),
        encoded_(plan.outPath + ".encoding" + kSegmentExtension, AtomicOutput::Use::kScratch, plan.outPath) {}

  FrameQueue::Writer start() override {
    encoder_.emplace(encoderRequest(plan_, encoded_.temporaryPath(), ""));
    return encoderWriter(*encoder_);
  }
  void finish() override {
    encoder_->finish();
    // These fields match the ones planCapture gives segmentMismatch, except the last, which here
    // carries driverDescription().
    const SegmentInfo info{buildIdentity(), plan_.size, plan_.crf, plan_.span,
                           *plan_.shard,    plan_.part, "",        driverDescription()};
    writeTaggedSegment(encoded_.temporaryPath(), segment_.temporaryPath(), info);
    segment_.commit();
  }

 private:
  const CapturePlan& plan_;
  AtomicOutput segment_;
  AtomicOutput encoded_;  // the encoder's output before tagging; never put in place
  std::optional<Encoder> encoder_;
};

}  // namespace

std::unique_ptr<CaptureSink> openCaptureSink(const CapturePlan& plan) {
  switch (plan.output) {
    case CaptureOutput::kFrames:
      return std::make_unique<PngSetSink>(plan);
    case CaptureOutput::kSegment:
      return std::make_unique<SegmentSink>(plan);
    case CaptureOutput::kVideo:
      break;
  }
  // kVideo and any value outside the enum both get a VideoSink.
  return std::make_unique<VideoSink>(plan);
}

}  // namespace showtool
