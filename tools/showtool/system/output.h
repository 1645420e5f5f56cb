// Output files that appear whole or not at all, and never replace what is not ours.
//
// An AtomicOutput for a requested path P decides how P is written:
// - P missing or a regular file: the bytes go to a temporary name beside it (".P.partial-PID",
//   keeping the extension, which tells encoders the format, and without one where P has none;
//   shortened so that it is never longer than the directory allows) and commit() renames it
//   onto P.
// - P a symbolic link (also a dangling one): the link is followed and the file it points to is
//   replaced in the same way; the link stays.
// - P a character device or a FIFO (/dev/null, a terminal, a pipe): written directly, the
//   bytes streamed as cp does; there is nothing to rename or remove.
// - P a directory, a socket or a block device: refused with one line. Never replaced.
// An OutputSet groups the files of one run (textures, a capture's frames): each is written
// under its temporary name and commit() renames them all together, so the set appears
// complete or not at all.
// A signal removes every pending temporary file and any directory a set created
// (signal_cleanup.h).
//
// refuseOverlappingFiles() is the one check every command makes before it writes anything: no
// output may be an input or another output of the same run, however the two are spelled.
//
//   showtool::refuseOverlappingFiles({{"--out", out}}, {{"the soundtrack", music}});
//   showtool::AtomicOutput out("shots/frame.png");  // throws if P cannot be written
//   writePng(out.temporaryPath(), ...);             // errors name "shots/frame.png"
//   out.commit();
//
//   showtool::OutputSet set("textures", "--out");   // creates the directory if missing
//   writePfm(set.add("noise.pfm"), ...);
//   set.commit();
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace showtool {

class AtomicOutput {
 public:
  // What P is to the command. A set's members must be regular files (or links to them, or
  // missing). A scratch file is a command's own helper beside its output (a segment before
  // its tags): never put in place, so P itself is not checked and may be longer than a name
  // can be; only the shortened temporary name is made.
  enum class Use { kFile, kSetMember, kScratch };

  // Checks P and creates the (empty) temporary file at once, so that an unwritable
  // destination fails before any rendering. Throws ToolError naming P. Messages about a
  // scratch file name `shownAs`, the user's output it serves, rather than a helper name the
  // user never gave.
  explicit AtomicOutput(const std::string& requestedPath, Use use = Use::kFile,
                        const std::string& shownAs = "");
  ~AtomicOutput();  // without commit(): removes the temporary file
  AtomicOutput(const AtomicOutput&) = delete;
  AtomicOutput& operator=(const AtomicOutput&) = delete;

  // The path to write: the temporary name, or P itself when it is written directly.
  const std::string& temporaryPath() const { return writePath_; }
  const std::string& finalPath() const { return requestedPath_; }
  // True for a device or FIFO: the bytes are gone once written, nothing can be checked.
  bool writesDirectly() const { return id_ < 0; }
  void commit();

 private:
  friend class OutputSet;
  std::string requestedPath_;
  std::string targetPath_;  // P with its symbolic links followed: what commit() replaces
  std::string writePath_;
  int id_ = -1;  // entry in the table of temporary files; -1 when written directly
  bool committed_ = false;
};

class OutputSet {
 public:
  // Makes `directory` (one level) if missing; a directory made here is removed again, when
  // empty, if the set is not committed. Throws ToolError naming `option` and the directory.
  OutputSet(const std::string& directory, const char* option);
  ~OutputSet();  // without commit(): removes every temporary file
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;

  // Reserves DIR/name and returns the temporary path to write it to. Safe from any thread.
  std::string add(const std::string& name);
  // Renames every file into place at once (no signal can come in between); if a rename
  // fails, every file already renamed gets its old contents back (or goes, where there was
  // none), so the set is in place whole or not at all, and ToolError names the failing one.
  void commit();

 private:
  std::string directory_;
  int directoryId_ = -1;  // entry in the table of directories to remove; -1 if it existed
  std::mutex mutex_;
  std::vector<std::unique_ptr<AtomicOutput>> files_;
};

// A file a command names, and how a message names its part in the command ("--out", "the
// soundtrack", "the reference picture").
struct NamedFile {
  std::string role;
  std::string path;
};

// Throws ToolError("cannot write OUT: it is also ROLE PATH") when an output is the same file as
// an input or as another output. Files are the same by device and inode where they exist (so a
// symbolic link, a hard link, "./a.png" and "a.png" all meet) and by the path they resolve to
// where they do not (links followed, the directory made absolute). Empty paths are skipped.
void refuseOverlappingFiles(const std::vector<NamedFile>& outputs, const std::vector<NamedFile>& inputs);

// Throws ToolError("OPTION PATH: ...") when the last part of `path` has an extension other than
// `extension` (".png"): a file is never given a name that says another format than its bytes.
// A name without an extension (a device, a FIFO, "frame") is accepted.
void refuseOtherExtension(const std::string& path, const std::string& extension, const char* option);

// The path the user asked for when `writePath` is a pending temporary name, so that messages
// name it; otherwise `writePath` itself.
std::string nameForMessages(const std::string& writePath);

// Replaces every temporary name pending in `text` (a message from ffmpeg) by the user's path.
std::string withRequestedNames(std::string text);

}  // namespace showtool
