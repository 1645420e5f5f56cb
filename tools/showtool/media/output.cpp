/*
 * Keeps output files whole. Each AtomicOutput creates an empty temporary file beside its
 * destination and records that name in a fixed table the signal handler can read. commit() renames
 * the temporary over the destination and frees its table entry; the destructor unlinks the
 * temporary unless commit() already set slot_ to -1. On SIGINT or SIGTERM, the handler first kills
 * and reaps the registered child, then unlinks every name still in the table, reports on stderr
 * and re-raises the signal. The table only takes effect once installCleanupOnSignals has set the
 * handler.
 */
#include "tools/showtool/media/output.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/showtool/cli/error.h"

namespace showtool {
namespace {

// What the signal handler may touch: fixed buffers, flags and a pid, no allocation.
constexpr int kMaxPending = 8;
// Each buffer holds a path plus its terminating NUL, so claimSlot accepts paths of at most 4095
// bytes.
constexpr int kMaxPathLength = 4096;
char gPendingPaths[kMaxPending][kMaxPathLength];
// True means the matching gPendingPaths entry names a temporary file to unlink; as statics they
// all start false.
std::atomic<bool> gPendingUsed[kMaxPending];
// 0 means no child; the handler only acts on a pid above 0.
std::atomic<pid_t> gChild{0};

void onTerminatingSignal(int signal) {
  const pid_t child = gChild.load();
  if (child > 0) {
    // The child is killed and reaped before any unlink, so it can no longer write a file back
    // after it was removed.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  for (int i = 0; i < kMaxPending; ++i) {
    if (gPendingUsed[i].load()) unlink(gPendingPaths[i]);
  }
  static const char message[] = "showtool: interrupted, partial output removed\n";
  [[maybe_unused]] ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
  ::signal(signal, SIG_DFL);
  raise(signal);
}

// compare_exchange_strong lets only one caller win a free entry, even when the main thread and the
// frame writer claim at once.
int claimSlot(const std::string& path) {
  if (path.size() >= kMaxPathLength) throw ToolError("output path too long: " + path);
  // Claimed from the main thread and the frame writer alike. A signal arriving between the
  // claim and the copy at worst unlinks an older temporary name, which no longer exists.
  for (int i = 0; i < kMaxPending; ++i) {
    bool free = false;
    if (!gPendingUsed[i].compare_exchange_strong(free, true)) continue;
    // size() + 1 copies the terminating NUL as well.
    std::memcpy(gPendingPaths[i], path.c_str(), path.size() + 1);
    return i;
  }
  throw ToolError("too many output files open at once");
}

void releaseSlot(int slot) {
  // -1 (no slot, or already committed) is ignored.
  if (slot >= 0) gPendingUsed[slot].store(false);
}

// Keeps the trailing slash, for example "shots/frame.png" gives "shots/"; a bare name gives "", so
// the temporary lands in the current directory like its destination.
std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1);
}

// For example, "shots/frame.png" in process 1234 gives "shots/.frame.partial-1234.png". A dot at
// position 0 counts as part of the stem, so ".env" gives "..env.partial-1234".
std::string temporaryNameFor(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = base.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
  const std::string extension = dot == std::string::npos || dot == 0 ? "" : base.substr(dot);
  return directoryOf(path) + "." + stem + ".partial-" + std::to_string(getpid()) + extension;
}

}  // namespace

void installCleanupOnSignals() {
  struct sigaction action {};
  action.sa_handler = onTerminatingSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
}

// The slot is claimed before open() so the handler can remove the file once it exists. errno is
// saved before releaseSlot and the string building can change it.
AtomicOutput::AtomicOutput(const std::string& finalPath) : finalPath_(finalPath) {
  if (finalPath.empty() || finalPath.back() == '/') throw ToolError("not a file name: \"" + finalPath + "\"");
  struct stat info {};
  if (stat(finalPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    throw ToolError("cannot write " + finalPath + ": it is a directory");
  }
  temporaryPath_ = temporaryNameFor(finalPath);
  slot_ = claimSlot(temporaryPath_);
  const int fd = open(temporaryPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    const int error = errno;
    releaseSlot(slot_);
    throw ToolError("cannot write " + finalPath + ": " + std::strerror(error));
  }
  // Only the file's existence is needed here; writers reopen it through temporaryPath().
  close(fd);
}

AtomicOutput::~AtomicOutput() {
  if (slot_ < 0) return;
  unlink(temporaryPath_.c_str());
  releaseSlot(slot_);
}

void AtomicOutput::commit() {
  // If the rename fails, slot_ stays set, so the destructor still removes the temporary file.
  if (std::rename(temporaryPath_.c_str(), finalPath_.c_str()) != 0) {
    throw ToolError("cannot write " + finalPath_ + ": " + std::strerror(errno));
  }
  releaseSlot(slot_);
  slot_ = -1;
}

void registerChildForCleanup(pid_t child) { gChild.store(child); }

void ensureDirectory(const std::string& path, const char* option) {
  if (path.empty()) throw ToolError(std::string(option) + ": empty directory name");
  // EEXIST also comes from an existing non-directory, which the stat below then refuses.
  if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
    throw ToolError(std::string(option) + " " + path + ": cannot create directory: " + std::strerror(errno));
  }
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    throw ToolError(std::string(option) + " " + path + ": not a directory");
  }
  if (access(path.c_str(), W_OK) != 0) {
    throw ToolError(std::string(option) + " " + path + ": directory is not writable");
  }
}

}  // namespace showtool
