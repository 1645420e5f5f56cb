#include "platform/busy_watch.h"

#include <utility>

namespace platform {

BusyWatch::BusyWatch(std::function<void()> check, std::chrono::milliseconds period)
    : check_(std::move(check)), period_(period), thread_([this] { watch(); }) {}

BusyWatch::~BusyWatch() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  changed_.notify_one();
  thread_.join();
}

void BusyWatch::begin() {
  {
    std::lock_guard lock(mutex_);
    busy_ = true;
  }
  changed_.notify_one();
}

void BusyWatch::end() {
  {
    std::lock_guard lock(mutex_);  // waits for a check under way
    busy_ = false;
  }
  changed_.notify_one();
}

void BusyWatch::watch() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return busy_ || quit_; });
    if (quit_) return;
    // A full period of this busy stretch first: the caller checks for itself outside it.
    if (changed_.wait_for(lock, period_, [this] { return !busy_ || quit_; })) continue;
    check_();
  }
}

}  // namespace platform
