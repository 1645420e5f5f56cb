// The watch kept while the player waits in long driver work: it checks while the caller is busy,
// and never while the caller is not (the check uses a connection the caller uses outside).
#include "platform/busy_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using std::chrono::milliseconds;

TEST(BusyWatch, ChecksEveryPeriodWhileBusyAndNeverOutside) {
  bool callerBusy = false;  // plain: the watch's lock is all that orders it
  int checks = 0;
  int checksOutside = 0;
  platform::BusyWatch watch(
      [&] {
        ++checks;
        if (!callerBusy) ++checksOutside;
      },
      milliseconds(5));

  std::this_thread::sleep_for(milliseconds(30));
  EXPECT_EQ(checks, 0) << "checked before any busy stretch";

  for (int stretch = 0; stretch < 3; ++stretch) {
    callerBusy = true;
    watch.begin();
    std::this_thread::sleep_for(milliseconds(100));
    watch.end();
    callerBusy = false;
    const int after = checks;
    EXPECT_GE(after, stretch + 1) << "a stretch of 20 periods went unchecked";
    std::this_thread::sleep_for(milliseconds(30));
    EXPECT_EQ(checks, after) << "checked after end() returned";
  }
  EXPECT_EQ(checksOutside, 0);
}

TEST(BusyWatch, StretchesShorterThanAPeriodAreNotChecked) {
  // The caller checks for itself between stretches; a stretch that ends within a period needs none.
  int checks = 0;
  platform::BusyWatch watch([&] { ++checks; }, std::chrono::seconds(10));  // far beyond any stretch here
  for (int n = 0; n < 20; ++n) {
    watch.begin();
    watch.end();
  }
  EXPECT_EQ(checks, 0);
}

}  // namespace
