/*
 * Runs one writer thread fed from a bounded deque under a single mutex and condition variable.
 * push and finish wait on the condition the writer signals after each frame, and the first writer
 * error is kept and rethrown to them.
 */
#include "tools/showtool/render/frame_queue.h"

namespace showtool {

FrameQueue::FrameQueue(Writer writer, std::size_t capacity)
    : writer_(std::move(writer)), capacity_(capacity), thread_([this] { run(); }) {}

FrameQueue::~FrameQueue() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    frames_.clear();
  }
  changed_.notify_all();
  thread_.join();
}

void FrameQueue::push(long long frameNumber, std::vector<std::uint8_t>&& rgbBottomUp) {
  std::unique_lock lock(mutex_);
  // Waits for room; an error also wakes it, so a failed writer never leaves push blocked.
  changed_.wait(lock, [this] { return frames_.size() < capacity_ || error_; });
  if (error_) std::rethrow_exception(error_);
  frames_.emplace_back(frameNumber, std::move(rgbBottomUp));
  changed_.notify_all();
}

void FrameQueue::finish() {
  std::unique_lock lock(mutex_);
  // writing_ covers the frame already taken off the deque but not yet written.
  changed_.wait(lock, [this] { return (frames_.empty() && !writing_) || error_; });
  if (error_) std::rethrow_exception(error_);
}

void FrameQueue::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return closing_ || !frames_.empty(); });
    if (closing_) return;
    auto frame = std::move(frames_.front());
    frames_.pop_front();
    writing_ = true;
    // Written outside the lock so push can queue the next frame meanwhile.
    lock.unlock();
    std::exception_ptr error;
    try {
      writer_(frame.first, frame.second);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    writing_ = false;
    if (error) {
      error_ = error;
      // error_ stays set, so every later push and finish throws it.
      frames_.clear();
    }
    changed_.notify_all();
  }
}

}  // namespace showtool
