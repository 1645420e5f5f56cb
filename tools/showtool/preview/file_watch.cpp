#include "tools/showtool/preview/file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tools/showtool/core/error.h"

namespace showtool {

FileWatch::FileWatch(const std::string& folder, const std::vector<std::string>& relativePaths)
    : files_(relativePaths) {
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) throw ToolError(std::string("cannot watch files: ") + std::strerror(errno));
  std::vector<std::string> folders;
  for (const std::string& path : relativePaths) {
    const std::size_t slash = path.rfind('/');
    const std::string sub = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    if (std::find(folders.begin(), folders.end(), sub) == folders.end()) folders.push_back(sub);
  }
  for (const std::string& sub : folders) {
    const std::string full = folder + "/" + sub;
    // A close after writing covers saving in place; a rename into the folder covers editors
    // that write a new file and move it over the old one.
    const int wd = inotify_add_watch(fd_, full.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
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
  std::vector<std::string> result;
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) break;  // EAGAIN: nothing more queued
    for (ssize_t offset = 0; offset < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      const auto folder = folderOf_.find(event->wd);
      if (folder == folderOf_.end() || event->len == 0) continue;
      const std::string path = folder->second + event->name;
      if (std::find(files_.begin(), files_.end(), path) == files_.end()) continue;
      if (std::find(result.begin(), result.end(), path) == result.end()) result.push_back(path);
    }
  }
  return result;
}

}  // namespace showtool
