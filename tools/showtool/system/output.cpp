#include "tools/showtool/system/output.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/showtool/core/error.h"
#include "tools/showtool/system/signal_cleanup.h"

namespace showtool {
namespace {

std::string errorText(int error) { return std::strerror(error); }

[[noreturn]] void refuse(const std::string& path, const std::string& why) {
  throw ToolError("cannot write " + path + ": " + why);
}

std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string baseNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links (relative ones from their own directory) to the path that is not
// one: the file to replace, which may not exist yet when the last link dangles.
std::string followLinks(const std::string& requested) {
  std::string path = requested;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::vector<char> target(static_cast<std::size_t>(std::max<off_t>(info.st_size, PATH_MAX)) + 1);
    const ssize_t length = readlink(path.c_str(), target.data(), target.size() - 1);
    if (length < 0) refuse(requested, errorText(errno));
    const std::string next(target.data(), static_cast<std::size_t>(length));
    path = next.front() == '/' ? next : directoryOf(path) + next;
  }
  refuse(requested, errorText(ELOOP));
}

long longestNameIn(const std::string& directory) {
  const long limit = pathconf(directory.empty() ? "." : directory.c_str(), _PC_NAME_MAX);
  return limit > 0 ? limit : NAME_MAX;
}

// ".NAME.MARKER-PID.EXT" beside `target` (the marker says what it holds: "partial", "old"), the stem
// shortened (at a character boundary) so that the name fits the directory's name limit and the whole path
// fits PATH_MAX.
std::string temporaryNameFor(const std::string& target, const char* marker, int attempt) {
  const std::string directory = directoryOf(target), base = baseNameOf(target);
  const std::size_t dot = base.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot > 0 && base.size() - dot <= 16;
  std::string stem = hasExtension ? base.substr(0, dot) : base;
  const std::string extension = hasExtension ? base.substr(dot) : "";
  // Without an extension the suffix adds no dot either: encoders would take "partial-PID"
  // for the format.
  const std::string suffix = (hasExtension ? "." : "-") + std::string(marker) + "-" +
                             std::to_string(getpid()) + (attempt > 0 ? "-" + std::to_string(attempt) : "");
  const long budget =
      std::min<long>(longestNameIn(directory), PATH_MAX - 1 - static_cast<long>(directory.size()));
  const long room = budget - static_cast<long>(1 + suffix.size() + extension.size());
  if (room < 0) return "";
  if (static_cast<long>(stem.size()) > room) {
    std::size_t keep = static_cast<std::size_t>(room);
    while (keep > 0 && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80) --keep;  // UTF-8
    stem.resize(keep);
  }
  return directory + "." + stem + suffix + extension;
}

// The kind of file that is never replaced, or "" for one that may be written.
const char* refusedKind(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a directory";
  if (S_ISSOCK(mode)) return "it is a socket";
  if (S_ISBLK(mode)) return "it is a block device";
  return "";
}

// What a path names, for telling whether two paths are one file.
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string resolved;  // where it does not exist: the absolute path it would be created at
};

FileIdentity identityOf(const std::string& path) {
  FileIdentity identity;
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) {
    identity.exists = true;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    return identity;
  }
  std::string target = path;
  try {
    target = followLinks(path);
  } catch (const ToolError&) {
    // A loop of links: compared as spelled; writing to it fails with its own message.
  }
  const std::string directory = directoryOf(target);
  char absolute[PATH_MAX];
  if (realpath(directory.empty() ? "." : directory.c_str(), absolute) != nullptr) {
    identity.resolved = std::string(absolute) + "/" + baseNameOf(target);
  } else {
    identity.resolved = target;
  }
  return identity;
}

// A set member put in place, and what undoes it: `saved` holds the file's old contents under
// a name of their own, or is "" where there was no file.
struct PutInPlace {
  std::string target;
  std::string saved;
  bool movedAside = false;  // no hard link: the target itself was renamed to `saved`
};

// Gives the file at step.target a second name (a hard link, so that it stays in place until
// it is replaced; where the file system has none, it is moved aside). Returns 0 or the error.
int keepOldContents(PutInPlace& step) {
  struct stat info {};
  if (lstat(step.target.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
  if (S_ISDIR(info.st_mode)) return EISDIR;  // never moved aside: no file may replace it
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string saved = temporaryNameFor(step.target, "old", attempt);
    if (saved.empty()) return ENAMETOOLONG;
    if (link(step.target.c_str(), saved.c_str()) == 0) {
      step.saved = saved;
      return 0;
    }
    if (errno == EEXIST) continue;
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) return errno;
    if (access(saved.c_str(), F_OK) == 0) continue;
    if (std::rename(step.target.c_str(), saved.c_str()) != 0) return errno;
    step.saved = saved;
    step.movedAside = true;
    return 0;
  }
  return EEXIST;
}

// Undoes keepOldContents for a step whose file was not replaced after all.
void dropOldContents(const PutInPlace& step) {
  if (step.movedAside) {
    std::rename(step.saved.c_str(), step.target.c_str());
  } else if (!step.saved.empty()) {
    unlink(step.saved.c_str());
  }
}

// Undoes a step: the old contents back under their name, or the new file gone.
void putBack(const PutInPlace& step) {
  if (step.saved.empty()) {
    unlink(step.target.c_str());
  } else {
    std::rename(step.saved.c_str(), step.target.c_str());
  }
}

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  if (a.exists != b.exists) return false;
  return a.exists ? a.device == b.device && a.inode == b.inode : a.resolved == b.resolved;
}

}  // namespace

void refuseOverlappingFiles(const std::vector<NamedFile>& outputs, const std::vector<NamedFile>& inputs) {
  std::vector<std::pair<const NamedFile*, FileIdentity>> seen;
  for (const NamedFile& input : inputs) {
    if (!input.path.empty()) seen.emplace_back(&input, identityOf(input.path));
  }
  const std::size_t inputCount = seen.size();
  for (const NamedFile& output : outputs) {
    if (output.path.empty()) continue;
    const FileIdentity identity = identityOf(output.path);
    for (std::size_t i = 0; i < seen.size(); ++i) {
      if (!sameFile(identity, seen[i].second)) continue;
      const NamedFile& other = *seen[i].first;
      const std::string what = i < inputCount ? other.role + " " + other.path + ", which this command reads"
                                              : other.role + " " + other.path;
      refuse(output.path, "it is also " + what);
    }
    seen.emplace_back(&output, identity);
  }
}

void refuseOtherExtension(const std::string& path, const std::string& extension, const char* option) {
  const std::string base = baseNameOf(path);
  const std::size_t dot = base.rfind('.');
  if (dot == std::string::npos || dot == 0) return;
  std::string given = base.substr(dot);
  for (char& c : given) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (given == extension) return;
  std::string format = extension.substr(1);
  for (char& c : format) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  throw UsageError(std::string(option) + " " + path + ": only " + format +
                   " is written here; give a name ending in " + extension);
}

AtomicOutput::AtomicOutput(const std::string& requestedPath, Use use, const std::string& shownAs)
    : requestedPath_(requestedPath), targetPath_(requestedPath), writePath_(requestedPath) {
  const std::string& path = requestedPath;
  if (path.empty() || path.back() == '/') throw ToolError("not a file name: \"" + path + "\"");
  struct stat info {};
  mode_t mode = 0666;
  bool replacing = false;
  if (use == Use::kScratch) {
    // Never renamed into place: only its directory matters, and the temporary name fits it.
  } else if (stat(path.c_str(), &info) == 0) {
    if (*refusedKind(info.st_mode)) refuse(path, refusedKind(info.st_mode));
    if (!S_ISREG(info.st_mode)) {
      // A device or a FIFO: streamed into directly, as cp and ffmpeg do.
      if (use == Use::kSetMember) refuse(path, "not a regular file");
      if (access(path.c_str(), W_OK) != 0) refuse(path, errorText(errno));
      return;
    }
    // Replacing a file we could not write to would overrule its permissions.
    if (access(path.c_str(), W_OK) != 0) refuse(path, errorText(errno));
    mode = info.st_mode & 07777;
    replacing = true;
  } else if (errno != ENOENT) {
    refuse(path, errorText(errno));
  }
  if (use != Use::kScratch) {
    targetPath_ = followLinks(path);
    if (static_cast<long>(baseNameOf(targetPath_).size()) > longestNameIn(directoryOf(targetPath_))) {
      refuse(path, errorText(ENAMETOOLONG));
    }
  }

  const std::string& shown = shownAs.empty() ? requestedPath_ : shownAs;
  const CleanupHold hold;
  for (int attempt = 0;; ++attempt) {
    writePath_ = temporaryNameFor(targetPath_, "partial", attempt);
    if (writePath_.empty()) refuse(shown, errorText(ENAMETOOLONG));
    const int fd = open(writePath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST && attempt < 100) continue;  // someone else's file: leave it
    if (fd < 0) refuse(shown, errorText(errno));
    // The replacement keeps the file's owner (where we may give it) and permissions, as
    // writing into it would.
    if (replacing) {
      [[maybe_unused]] const int owned = fchown(fd, info.st_uid, info.st_gid);
      fchmod(fd, mode);
    }
    close(fd);
    break;
  }
  id_ = addPendingFile(hold, {writePath_, shown});
}

AtomicOutput::~AtomicOutput() {
  if (id_ < 0) return;
  const CleanupHold hold;
  if (!committed_) unlink(writePath_.c_str());
  forgetPendingFile(hold, id_);
}

void AtomicOutput::commit() {
  if (id_ < 0) return;  // written directly
  const CleanupHold hold;
  if (std::rename(writePath_.c_str(), targetPath_.c_str()) != 0) refuse(requestedPath_, errorText(errno));
  committed_ = true;
  forgetPendingFile(hold, id_);
  id_ = -1;
}

OutputSet::OutputSet(const std::string& directory, const char* option) : directory_(directory) {
  if (directory.empty()) throw ToolError(std::string(option) + ": empty directory name");
  const CleanupHold hold;
  if (mkdir(directory.c_str(), 0777) == 0) {
    directoryId_ = addCreatedDirectory(hold, directory);
  } else if (errno != EEXIST) {
    throw ToolError(std::string(option) + " " + directory + ": cannot create directory: " + errorText(errno));
  }
  struct stat info {};
  if (stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    throw ToolError(std::string(option) + " " + directory + ": not a directory");
  }
  if (access(directory.c_str(), W_OK | X_OK) != 0) {
    throw ToolError(std::string(option) + " " + directory + ": directory is not writable");
  }
}

OutputSet::~OutputSet() {
  files_.clear();
  if (directoryId_ < 0) return;
  const CleanupHold hold;
  rmdir(directory_.c_str());  // only if it is still empty: a committed set's files stay
  forgetCreatedDirectory(hold, directoryId_);
}

std::string OutputSet::add(const std::string& name) {
  const std::string separator = directory_.back() == '/' ? "" : "/";
  auto file = std::make_unique<AtomicOutput>(directory_ + separator + name, AtomicOutput::Use::kSetMember);
  std::lock_guard lock(mutex_);
  files_.push_back(std::move(file));
  return files_.back()->temporaryPath();
}

void OutputSet::commit() {
  std::lock_guard setLock(mutex_);
  // Held throughout, so that no signal's clean-up falls between a file put in place and the
  // old contents put back.
  const CleanupHold hold;
  std::vector<PutInPlace> done;
  for (const auto& file : files_) {
    PutInPlace step{file->targetPath_, ""};
    int error = keepOldContents(step);
    if (error == 0 && std::rename(file->writePath_.c_str(), step.target.c_str()) != 0) {
      error = errno;
      dropOldContents(step);
    }
    if (error != 0) {
      for (auto it = done.rbegin(); it != done.rend(); ++it) putBack(*it);
      refuse(file->requestedPath_, errorText(error));
    }
    done.push_back(step);
  }
  for (const PutInPlace& step : done) {
    if (!step.saved.empty()) unlink(step.saved.c_str());
  }
  for (auto& file : files_) {
    file->committed_ = true;
    forgetPendingFile(hold, file->id_);
    file->id_ = -1;
  }
  if (directoryId_ >= 0) forgetCreatedDirectory(hold, directoryId_);
  directoryId_ = -1;
}

std::string nameForMessages(const std::string& writePath) {
  const CleanupHold hold;
  for (const PendingFile& file : pendingFiles(hold)) {
    if (file.temporary == writePath) return file.requested;
  }
  return writePath;
}

std::string withRequestedNames(std::string text) {
  const CleanupHold hold;
  for (const PendingFile& file : pendingFiles(hold)) {
    for (std::size_t at = text.find(file.temporary); at != std::string::npos;
         at = text.find(file.temporary, at + file.requested.size())) {
      text.replace(at, file.temporary.size(), file.requested);
    }
  }
  return text;
}

}  // namespace showtool
