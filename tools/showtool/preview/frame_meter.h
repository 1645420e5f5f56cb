// The preview's frames per second over the last few frame times, for its title.
//
//   showtool::FrameMeter meter;
//   meter.add(0.1);                     // seconds one frame took
//   double fps = meter.perSecond();      // 0 before any frame
#pragma once

namespace showtool {

class FrameMeter {
 public:
  void add(double seconds) {
    durations_[next_] = seconds;
    next_ = (next_ + 1) % kFrames;
    if (count_ < kFrames) ++count_;
  }
  double perSecond() const {
    double total = 0.0;
    for (int i = 0; i < count_; ++i) total += durations_[i];
    return total > 0.0 ? count_ / total : 0.0;
  }

 private:
  static constexpr int kFrames = 10;
  double durations_[kFrames] = {};
  int next_ = 0;
  int count_ = 0;
};

}  // namespace showtool
