/*
 * Opens a path for reading only when both its name and the opened descriptor are regular files,
 * else gives -1 and a reason. openRegularFile does the stat, non-blocking open, fstat and return
 * to blocking; openRegularStream wraps its descriptor in stdio, and regularFileProblem opens and
 * closes it just for the reason.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// ENOENT becomes kNoSuchFile so callers can compare against it; any other error gets strerror's
// words.
std::string systemProblem(int error) { return error == ENOENT ? kNoSuchFile : std::strerror(error); }

}  // namespace

const char* kindProblem(mode_t mode) {
  if (S_ISREG(mode)) return "";
  if (S_ISDIR(mode)) return "a directory, not a file";
  if (S_ISFIFO(mode)) return "a FIFO, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
  if (S_ISSOCK(mode)) return "a socket, not a file";
  return "not a regular file";
}

int openRegularFile(const std::string& path, std::string& problem) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    problem = systemProblem(errno);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    problem = kindProblem(info.st_mode);
    return -1;
  }
  // O_NONBLOCK keeps open() from waiting on a FIFO put there after the stat.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    problem = systemProblem(errno);
    return -1;
  }
  const bool described = fstat(fd, &info) == 0;
  if (described && !S_ISREG(info.st_mode)) {
    problem = kindProblem(info.st_mode);
  } else if (!described || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    problem = systemProblem(errno);
  } else {
    return fd;
  }
  close(fd);
  return -1;
}

std::FILE* openRegularStream(const std::string& path, std::string& problem) {
  const int fd = openRegularFile(path, problem);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "rb");
  if (!file) {
    problem = systemProblem(errno);
    close(fd);
  }
  return file;
}

std::string regularFileProblem(const std::string& path) {
  std::string problem;
  const int fd = openRegularFile(path, problem);
  if (fd >= 0) close(fd);
  return problem;
}

}  // namespace platform
