// Output files that appear whole or not at all. An AtomicOutput writes under a temporary
// name in the destination's directory and renames it into place on commit(); destroyed
// without commit(), or on SIGINT/SIGTERM, it removes the temporary file. The signal handler
// also kills a registered child process (the encoder) first, so that it cannot recreate
// the file after it was removed.
//
//   showtool::installCleanupOnSignals();
//   showtool::AtomicOutput out("shots/frame.png");   // throws if the directory is unwritable
//   writePng(out.temporaryPath(), ...);
//   out.commit();
#pragma once

#include <sys/types.h>

#include <string>

namespace showtool {

// SIGINT and SIGTERM remove every pending temporary file, kill the registered child and end
// the process with the signal; SIGPIPE is ignored so that a dead encoder shows as a write
// error rather than ending the process silently.
void installCleanupOnSignals();

class AtomicOutput {
 public:
  // Creates the (empty) temporary file at once, so an unwritable destination fails before
  // any rendering. The temporary name keeps the extension, which tells encoders the format.
  explicit AtomicOutput(const std::string& finalPath);
  ~AtomicOutput();
  AtomicOutput(const AtomicOutput&) = delete;
  AtomicOutput& operator=(const AtomicOutput&) = delete;

  const std::string& temporaryPath() const { return temporaryPath_; }
  const std::string& finalPath() const { return finalPath_; }
  void commit();

 private:
  std::string finalPath_;
  std::string temporaryPath_;
  int slot_ = -1;  // entry in the signal handler's table of files to remove
};

// The child process the signal handler must kill before removing files; 0 for none.
void registerChildForCleanup(pid_t child);

// Makes `path` an existing directory (creating one level if needed); throws otherwise.
void ensureDirectory(const std::string& path, const char* option);

}  // namespace showtool
