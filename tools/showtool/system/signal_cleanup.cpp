/*
 * Keeps one process-wide registry of child processes, temporary files and created directories
 * behind a mutex, and a detached thread that waits for the cleanup signals and then empties it.
 * Callers change the registry only while a CleanupHold holds that mutex. The signal thread locks
 * the same mutex before cleaning and never unlocks it. So a change in progress finishes first, and
 * any hold taken afterwards blocks until the process ends. installCleanupOnSignals must run before
 * other threads start, so that each of them inherits the blocked mask and only sigwait receives
 * these signals.
 */
#include "tools/showtool/system/signal_cleanup.h"

#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

namespace showtool {
namespace {

// What the signal thread cleans up. The signal thread keeps the mutex locked from the moment
// it starts cleaning.
struct CleanupRegistry {
  std::mutex mutex;
  // One counter serves both maps, so entry numbers are unique across files and directories: a file
  // gets 0, then a directory 1, then a file 2.
  int nextEntry = 0;
  std::map<int, PendingFile> files;
  std::map<int, std::string> directories;
  std::vector<pid_t> children;
};

// Never destroyed: the signal thread may still hold its lock while the process exits.
CleanupRegistry& registry() {
  static CleanupRegistry* table = new CleanupRegistry;
  return *table;
}

[[noreturn]] void cleanUpAndDie(int signal) {
  CleanupRegistry& table = registry();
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
  // This thread still has the signal blocked by the mask installCleanupOnSignals set. With the
  // default action restored, unblocking delivers the pending signal and ends the process; _exit is
  // reached only if that does not happen.
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  _exit(128 + signal);
}

}  // namespace

const sigset_t& cleanupSignals() {
  static const sigset_t signals = [] {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, signal);
    return set;
  }();
  return signals;
}

void installCleanupOnSignals() {
  const sigset_t signals = cleanupSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread([signals] {
    int signal = 0;
    // sigwait returns non-zero only on error; the loop waits again rather than cleaning up without
    // a signal.
    while (sigwait(&signals, &signal) != 0) {
    }
    cleanUpAndDie(signal);
  }).detach();
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

CleanupHold::CleanupHold() { registry().mutex.lock(); }
CleanupHold::~CleanupHold() { registry().mutex.unlock(); }

int addPendingFile(const CleanupHold&, const PendingFile& file) {
  CleanupRegistry& table = registry();
  table.files[table.nextEntry] = file;
  return table.nextEntry++;
}

void forgetPendingFile(const CleanupHold&, int entry) { registry().files.erase(entry); }

std::vector<PendingFile> pendingFiles(const CleanupHold&) {
  std::vector<PendingFile> files;
  for (const auto& [entry, file] : registry().files) files.push_back(file);
  return files;
}

int addCreatedDirectory(const CleanupHold&, const std::string& directory) {
  CleanupRegistry& table = registry();
  table.directories[table.nextEntry] = directory;
  return table.nextEntry++;
}

void forgetCreatedDirectory(const CleanupHold&, int entry) { registry().directories.erase(entry); }

pid_t startChildForCleanup(const std::function<pid_t()>& start) {
  const CleanupHold hold;
  CleanupRegistry& table = registry();
  const pid_t child = start();
  if (child > 0) table.children.push_back(child);  // kill(0) would hit the whole process group
  return child;
}

void forgetChildForCleanup(pid_t child) {
  const CleanupHold hold;
  CleanupRegistry& table = registry();
  table.children.erase(std::remove(table.children.begin(), table.children.end(), child),
                       table.children.end());
}

}  // namespace showtool
