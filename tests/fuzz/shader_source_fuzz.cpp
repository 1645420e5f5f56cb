// Any bytes as a shader source the preview watches, read as it reads one (through the
// file's name), then the driver's log placed at the fragments' files and lines, with the
// same bytes taken as the log: a log quotes the source. Never a crash or an overflow.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/showtool/preview/shader_log.h"
#include "tools/showtool/preview/source_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A file in memory, opened again by its name in /proc as the preview opens its files.
  static const int fd = memfd_create("fuzz.glsl", MFD_CLOEXEC);
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string text;
  const std::string problem = showtool::readSourceFile(path, text);
  if (problem != (size == 0 ? "empty" : "") || (size > 0 && text != bytes)) __builtin_trap();
  const std::vector<showtool::FragmentLines> fragments =
      showtool::fragmentLines({"lib/common.glsl", "post/grading.glsl"}, {text, text});
  showtool::locateLog(bytes, fragments);
  return 0;
}
