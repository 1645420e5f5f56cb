// Hands finished frames to a writer thread (encoder pipe or PNG files), so that writing
// overlaps rendering the next frame. The queue holds a few frames; push() waits when it is
// full. An error thrown by the writer comes back out of the next push() or finish().
//
//   showtool::FrameQueue queue([&](long long n, const std::vector<std::uint8_t>& rgb) { ... });
//   queue.push(n, std::move(pixels));
//   queue.finish();
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace showtool {

class FrameQueue {
 public:
  using Writer = std::function<void(long long frameNumber, const std::vector<std::uint8_t>& rgbBottomUp)>;

  explicit FrameQueue(Writer writer, std::size_t capacity = 3);
  ~FrameQueue();  // abandons frames not yet written
  FrameQueue(const FrameQueue&) = delete;
  FrameQueue& operator=(const FrameQueue&) = delete;

  void push(long long frameNumber, std::vector<std::uint8_t>&& rgbBottomUp);
  // Waits until every frame is written.
  void finish();

 private:
  void run();

  Writer writer_;
  std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<long long, std::vector<std::uint8_t>>> frames_;
  bool closing_ = false;
  bool writing_ = false;
  std::exception_ptr error_;
  std::thread thread_;
};

}  // namespace showtool
