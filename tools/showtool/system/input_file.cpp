#include "tools/showtool/system/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace showtool {

InputFile openInputFile(const std::string& path, std::string& problem) {
  // Without waiting for a writer when it is a FIFO; what it is shows once it is open.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    problem = errno == ENOENT ? "missing" : std::strerror(errno);
    return nullptr;
  }
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    problem = S_ISDIR(status.st_mode) ? "a directory, not a file" : "not a regular file";
    close(fd);
    return nullptr;
  }
  // Blocking reads again, as stdio expects.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = fdopen(fd, "rb");
  if (!file) {
    problem = std::strerror(errno);
    close(fd);
    return nullptr;
  }
  return InputFile(file);
}

}  // namespace showtool
