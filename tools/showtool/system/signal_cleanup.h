// What a terminating signal leaves behind, and the thread that cleans it up. SIGINT, SIGTERM,
// SIGHUP and SIGQUIT kill the registered child processes (the encoder, ffprobe), remove every
// pending temporary file and every directory an output set made, print one line, and end the
// process with that signal. output.cpp registers its files here; child_process.cpp its children.
//
//   showtool::installCleanupOnSignals();   // in main(), before any thread starts
//
//   showtool::CleanupHold hold;            // the clean-up waits while this lives
//   create(temporaryPath);
//   int entry = showtool::addPendingFile(hold, {temporaryPath, requestedPath});
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <functional>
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

// The signals that end showtool with the clean-up; a child process gets their defaults back.
const sigset_t& cleanupSignals();

// Holds the clean-up off while it lives: a signal that comes meanwhile is handled when it
// ends, and once the clean-up has begun no hold can be taken. Every change to the lists below
// happens under a hold, so that no temporary file is created, renamed into place or forgotten
// between a signal and its clean-up.
class CleanupHold {
 public:
  CleanupHold();
  ~CleanupHold();
  CleanupHold(const CleanupHold&) = delete;
  CleanupHold& operator=(const CleanupHold&) = delete;
};

// A temporary file the clean-up removes, and the name the user asked for, which messages use.
struct PendingFile {
  std::string temporary;
  std::string requested;
};
int addPendingFile(const CleanupHold&, const PendingFile& file);  // returns its entry
void forgetPendingFile(const CleanupHold&, int entry);
std::vector<PendingFile> pendingFiles(const CleanupHold&);

// A directory an output set made, removed by the clean-up when it is empty.
int addCreatedDirectory(const CleanupHold&, const std::string& directory);  // returns its entry
void forgetCreatedDirectory(const CleanupHold&, int entry);

}  // namespace showtool
