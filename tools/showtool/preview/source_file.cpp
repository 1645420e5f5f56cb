#include "tools/showtool/preview/source_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace showtool {
namespace {

// What is wrong with a file of this kind and size, or "".
std::string kindProblem(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return "a directory, not a file";
  if (S_ISFIFO(info.st_mode)) return "a FIFO, not a file";
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device, not a file";
  if (S_ISSOCK(info.st_mode)) return "a socket, not a file";
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  if (static_cast<std::size_t>(info.st_size) > kLargestSourceFile)
    return "larger than 4 MiB: not a shader source";
  return "";
}

std::string systemProblem(int error) { return error == ENOENT ? "removed" : std::strerror(error); }

}  // namespace

std::string readSourceFile(const std::string& path, std::string& text) {
  // Looked at before opening, so that no device is opened at all.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return systemProblem(errno);
  if (std::string problem = kindProblem(info); !problem.empty()) return problem;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return systemProblem(errno);
  // And again once open: the name may have been replaced in between.
  std::string problem = fstat(fd, &info) != 0 ? systemProblem(errno) : kindProblem(info);
  std::string content;
  if (problem.empty()) {
    // Read to the end, but never past the limit: the file may still be growing.
    char buffer[65536];
    for (;;) {
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        problem = systemProblem(errno);
        break;
      }
      if (got == 0) break;
      content.append(buffer, static_cast<std::size_t>(got));
      if (content.size() > kLargestSourceFile) {
        problem = "larger than 4 MiB: not a shader source";
        break;
      }
    }
    if (problem.empty() && content.empty()) problem = "empty";
  }
  close(fd);
  if (problem.empty()) text = std::move(content);
  return problem;
}

}  // namespace showtool
