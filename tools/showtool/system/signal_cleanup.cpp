#include "tools/showtool/system/signal_cleanup.h"

#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace showtool {
namespace {

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

[[noreturn]] void cleanUpAndDie(int signal) {
  CleanupRegistry& table = cleanupRegistry();
  table.mutex.lock();
  for (pid_t child : table.children) kill(child, SIGKILL);
  for (pid_t child : table.children) waitpid(child, nullptr, 0);
  for (const auto& [id, file] : table.files) unlink(file.temporary.c_str());
  for (const auto& [id, directory] : table.directories) rmdir(directory.c_str());
  const char* name = sigabbrev_np(signal);
  std::fprintf(stderr, "showtool: interrupted by SIG%s; unfinished files removed\n", name ? name : "?");
  std::fflush(stderr);
  ::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  raise(signal);  // pending until the unblock below, then ends the process with the signal
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  _exit(128 + signal);
}

}  // namespace

// Never destroyed: the signal thread may still hold its lock while the process exits.
CleanupRegistry& cleanupRegistry() {
  static CleanupRegistry* table = new CleanupRegistry;
  return *table;
}

void installCleanupOnSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal : kCleanupSignals) sigaddset(&signals, signal);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread([signals] {
    int signal = 0;
    while (sigwait(&signals, &signal) != 0) {
    }
    cleanUpAndDie(signal);
  }).detach();
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

pid_t startChildForCleanup(const std::function<pid_t()>& start) {
  CleanupRegistry& table = cleanupRegistry();
  std::lock_guard lock(table.mutex);
  const pid_t child = start();
  if (child > 0) table.children.push_back(child);  // kill(0) would hit the whole process group
  return child;
}

void forgetChildForCleanup(pid_t child) {
  CleanupRegistry& table = cleanupRegistry();
  std::lock_guard lock(table.mutex);
  table.children.erase(std::remove(table.children.begin(), table.children.end(), child),
                       table.children.end());
}

}  // namespace showtool
