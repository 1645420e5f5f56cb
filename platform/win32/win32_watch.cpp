// The watch over long driver work on Windows: a thread of its own reads Escape every 20 ms while
// the main thread is inside a program's build or a first draw, and ends the show itself.
// GetAsyncKeyState reads the keyboard's state from any thread.
#include <windows.h>

#include <chrono>

#include "platform/busy_watch.h"
#include "platform/platform.h"

namespace platform {
namespace {

BusyWatch& watch() {
  static BusyWatch busy(
      [] {
        if (GetAsyncKeyState(VK_ESCAPE) != 0) exitProcess(0);
      },
      std::chrono::milliseconds(20));
  return busy;
}

}  // namespace

LongDriverWork::LongDriverWork() { watch().begin(); }

LongDriverWork::~LongDriverWork() { watch().end(); }

}  // namespace platform
