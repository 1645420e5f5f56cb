/*
 * Opens a regular file through platform::openRegularStream and rewrites its no-such-file reason to
 * the word "missing".
 */
#include "tools/showtool/system/input_file.h"

#include "platform/regular_file.h"

namespace showtool {

InputFile openInputFile(const std::string& path, std::string& problem) {
  InputFile file(platform::openRegularStream(path, problem));
  if (problem == platform::kNoSuchFile) problem = "missing";
  return file;
}

}  // namespace showtool
