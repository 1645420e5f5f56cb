// What a terminating signal leaves behind, and the thread that cleans it up. SIGINT, SIGTERM,
// SIGHUP and SIGQUIT kill the registered child processes (the encoder, ffprobe), remove every
// pending temporary file and every directory an output set made, print one line, and end the
// process with that signal. output.cpp registers its files here; child_process.cpp its children.
//
//   showtool::installCleanupOnSignals();   // in main(), before any thread starts
//
//   CleanupRegistry& table = showtool::cleanupRegistry();
//   std::lock_guard lock(table.mutex);     // the cleanup waits while this is held
//   table.files[id] = {temporaryPath, requestedPath};
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace showtool {

// Blocks the four signals in the calling thread (and so in every thread started later) and
// starts the thread that handles them; SIGPIPE and SIGXFSZ are ignored, so that a dead
// encoder or a file-size limit shows as a write error. Call once, before any other thread.
void installCleanupOnSignals();

// Child processes the signal cleanup kills (SIGKILL) and reaps before it removes files, so
// that none can write a file again after it was removed (startChild() in child_process.h uses
// these). startChildForCleanup calls `start` (which starts a child and returns its process id,
// or throws) with the cleanup held off, and registers the child: no signal can fall between
// the two. forgetChildForCleanup removes that one child, and no other, from the list.
pid_t startChildForCleanup(const std::function<pid_t()>& start);
void forgetChildForCleanup(pid_t child);

// What the signal thread cleans up. Every change happens under the mutex, and the signal
// thread keeps it locked from the moment it starts cleaning: after that no temporary file is
// created, renamed into place or forgotten, and no child is forgotten.
struct PendingFile {
  std::string temporary;
  std::string requested;
};
struct CleanupRegistry {
  std::mutex mutex;
  int nextId = 0;
  std::map<int, PendingFile> files;
  std::map<int, std::string> directories;  // made by an OutputSet of this run
  std::vector<pid_t> children;
};
CleanupRegistry& cleanupRegistry();

}  // namespace showtool
