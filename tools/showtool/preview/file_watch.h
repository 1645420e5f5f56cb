// Tells which of a set of files under a folder were written or replaced, without blocking,
// over Linux's inotify. Editors save in place (a write and a close) or by renaming a new file
// over the old one; both are seen, and so is a file removed or replaced by something that is
// never written (a FIFO, a link, a directory), for the reader to report. The folders holding
// the files are watched rather than the files, so a replaced file is still followed; a watched
// folder that is removed is said once on stderr.
//
//   showtool::FileWatch watch("shaders", {"lib/common.glsl", "post/grading.glsl"});
//   for (const std::string& path : watch.changed()) reload(path);   // relative, each once
#pragma once

#include <map>
#include <string>
#include <vector>

namespace showtool {

class FileWatch {
 public:
  // Folders of `relativePaths` that do not exist are left out (their files are never seen).
  // Throws ToolError when the system refuses to watch.
  FileWatch(const std::string& folder, const std::vector<std::string>& relativePaths);
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // The watched files written, replaced or removed since the last call, in the order first seen.
  std::vector<std::string> changed();

 private:
  void reportGoneFolders(const std::vector<std::string>& gone);

  std::string folder_;
  bool rootGone_ = false;
  int fd_ = -1;
  std::map<int, std::string> folderOf_;  // watch descriptor -> relative folder ("" or "lib/")
  std::vector<std::string> files_;
};

}  // namespace showtool
