// The stop signals: noted by the handler on whichever thread takes them, read by another (the
// watch kept during long driver work); a second one while the first is pending ends the process
// at once; one the process started with ignored stays ignored. Each case runs in a process of its
// own, since a caught signal stays noted for the process's life.
#include "platform/stop_signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <thread>

#include "platform/platform.h"

// The cases end their processes with _Exit, before ThreadSanitizer would turn a race it reported
// into a failed status: under it, the first report ends the process at once instead.
extern "C" const char* __tsan_default_options() { return "halt_on_error=1"; }

namespace {

class StopSignals : public testing::Test {
 protected:
  // A fresh process for each case, started from scratch: forking a process with threads would
  // not do under ThreadSanitizer.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(StopSignals, ANoteIsSeenFromAnotherThread) {
  EXPECT_EXIT(
      {
        platform::catchStopSignals();
        std::thread watch([] {
          while (platform::stopSignal() == 0) std::this_thread::yield();
          std::_Exit(platform::stopSignal());
        });
        std::raise(SIGTERM);
        watch.join();
        std::_Exit(100);  // not reached: the watch ends the process
      },
      testing::ExitedWithCode(SIGTERM), "");
}

TEST_F(StopSignals, ASecondWhileTheFirstIsPendingEndsAtOnce) {
  EXPECT_EXIT(
      {
        platform::catchStopSignals();
        std::raise(SIGINT);
        if (platform::stopSignal() != SIGINT) std::_Exit(100);
        std::raise(SIGHUP);
        std::_Exit(101);
      },
      testing::ExitedWithCode(128 + SIGHUP), "");
}

TEST_F(StopSignals, OneIgnoredAtTheStartStaysIgnored) {
  EXPECT_EXIT(
      {
        std::signal(SIGHUP, SIG_IGN);
        platform::catchStopSignals();
        std::raise(SIGHUP);
        std::_Exit(platform::stopSignal());
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
