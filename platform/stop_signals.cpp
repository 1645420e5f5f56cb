// SIGINT, SIGTERM and SIGHUP end the show the way Escape does. A signal's default action would kill
// the process with the display still in the show's mode: the X server keeps a RandR mode after its
// client is gone.
#include "platform/stop_signals.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <initializer_list>

#include "platform/platform.h"

namespace platform {
namespace {

// Written by the handler, read by whichever thread checks: the main one, or the watch kept
// during long driver work. A volatile sig_atomic_t is safe for the handler's own thread only.
std::atomic<int> gStopSignal = 0;
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only use a lock-free atomic");

void noteStopSignal(int signal) {
  // A second signal while the first is still pending means the show is stuck (a draw that does
  // not return): end now, as the default action would have.
  if (gStopSignal.exchange(signal) != 0) std::_Exit(128 + signal);
}

}  // namespace

void catchStopSignals() {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = noteStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
  }
}

int stopSignal() { return gStopSignal; }

}  // namespace platform
