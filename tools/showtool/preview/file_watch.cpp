#include "tools/showtool/preview/file_watch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/showtool/core/error.h"

namespace showtool {
namespace {

// A close after writing covers saving in place; a rename into the folder covers editors that
// write a new file and move it over the old one. Removals, renames away and things that are
// not written (a FIFO, a link, a directory made in a file's place) are changes too: the reader
// says what became of the file. The folder itself going is reported once.
constexpr std::uint32_t kFileEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_CREATE;
constexpr std::uint32_t kFolderEvents = IN_DELETE_SELF | IN_MOVE_SELF;

bool isRegularFile(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

FileWatch::FileWatch(const std::string& folder, const std::vector<std::string>& relativePaths)
    : folder_(folder), files_(relativePaths) {
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) throw ToolError(std::string("cannot watch files: ") + std::strerror(errno));
  std::vector<std::string> folders = {""};  // the folder itself, for its removal at least
  for (const std::string& path : relativePaths) {
    const std::size_t slash = path.rfind('/');
    const std::string sub = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    if (std::find(folders.begin(), folders.end(), sub) == folders.end()) folders.push_back(sub);
  }
  for (const std::string& sub : folders) {
    const std::string full = folder_ + "/" + sub;
    const int wd = inotify_add_watch(fd_, full.c_str(), kFileEvents | kFolderEvents | IN_ONLYDIR);
    if (wd >= 0) {
      folderOf_[wd] = sub;
    } else if (errno != ENOENT) {
      const int error = errno;
      close(fd_);
      throw ToolError("cannot watch " + full + ": " + std::strerror(error));
    }
  }
}

FileWatch::~FileWatch() {
  if (fd_ >= 0) close(fd_);
}

std::vector<std::string> FileWatch::changed() {
  std::vector<std::string> result, goneFolders;
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) break;  // EAGAIN: nothing more queued
    for (ssize_t offset = 0; offset < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      const auto folder = folderOf_.find(event->wd);
      if (folder == folderOf_.end()) continue;
      if (event->mask & (kFolderEvents | IN_IGNORED)) {
        if (event->mask & kFolderEvents) goneFolders.push_back(folder->second);
        continue;
      }
      if (event->len == 0) continue;
      const std::string path = folder->second + event->name;
      if (std::find(files_.begin(), files_.end(), path) == files_.end()) continue;
      // A regular file just made is still being written: its close brings it.
      if ((event->mask & IN_CREATE) && isRegularFile(folder_ + "/" + path)) continue;
      if (std::find(result.begin(), result.end(), path) == result.end()) result.push_back(path);
    }
  }
  reportGoneFolders(goneFolders);
  return result;
}

void FileWatch::reportGoneFolders(const std::vector<std::string>& gone) {
  if (gone.empty() || rootGone_) return;
  struct stat info {};
  // A whole folder removed takes its subfolders first: one line for it, not one for each.
  const bool rootGone =
      std::find(gone.begin(), gone.end(), "") != gone.end() || stat(folder_.c_str(), &info) != 0;
  if (rootGone) {
    rootGone_ = true;
    std::fprintf(stderr, "showtool: %s: the watched folder is gone; the last good programs stay\n",
                 folder_.c_str());
    return;
  }
  for (const std::string& sub : gone) {
    std::fprintf(stderr, "showtool: %s/%s: the watched folder is gone; its files are no longer followed\n",
                 folder_.c_str(), sub.substr(0, sub.size() - 1).c_str());
  }
}

}  // namespace showtool
