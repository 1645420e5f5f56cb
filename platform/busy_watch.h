// Keeps something checked on a second thread while this one waits in a call that cannot be cut
// short: a driver building a program's code can take most of a second on a software rasterizer,
// and Escape must not wait for it. Between begin() and end() the check runs every `period`;
// it never runs at the same time as code outside those two, so it may use what that code uses
// (the players' own connection to the X server) with no further locking: end() waits for a
// check under way. The check may end the process.
//
//   static platform::BusyWatch watch([] { if (stopAsked()) endNow(); }, std::chrono::milliseconds(20));
//   watch.begin();   // this thread calls nothing the check uses from here...
//   glFinish();
//   watch.end();     // ...to here
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class BusyWatch {
 public:
  BusyWatch(std::function<void()> check, std::chrono::milliseconds period);
  ~BusyWatch();  // stops the thread; call outside begin() ... end()
  BusyWatch(const BusyWatch&) = delete;
  BusyWatch& operator=(const BusyWatch&) = delete;

  void begin();
  void end();

 private:
  void watch();

  std::function<void()> check_;
  std::chrono::milliseconds period_;
  std::mutex mutex_;  // held by the watching thread while it checks
  std::condition_variable changed_;
  bool busy_ = false;
  bool quit_ = false;
  std::thread thread_;  // last: starts once the rest exists
};

}  // namespace platform
