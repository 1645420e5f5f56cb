/*
 * Reads a shader source with care. readSourceFile opens only a regular file and reports a missing
 * one as "removed", then readSourceText reads the descriptor to the end under a size limit.
 */
#include "tools/showtool/preview/source_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/regular_file.h"

namespace showtool {

std::string readSourceText(int fd, std::string& text) {
  // Read to the end, but never past the limit: the file may still be growing.
  std::string content;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::strerror(errno);
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
    // Checked after each read, so at most one buffer beyond the limit is held before giving up.
    if (content.size() > kLargestSourceFile) return "larger than 4 MiB: not a shader source";
  }
  if (content.empty()) return "empty";
  // `text` is changed only on success.
  text = std::move(content);
  return "";
}

std::string readSourceFile(const std::string& path, std::string& text) {
  std::string problem;
  const int fd = platform::openRegularFile(path, problem);
  if (fd < 0) return problem == platform::kNoSuchFile ? "removed" : problem;
  problem = readSourceText(fd, text);
  // Closed whatever the read returned.
  close(fd);
  return problem;
}

}  // namespace showtool
