// Opening a file a command reads (a picture to compare, a texture file) as a stdio stream,
// only when it is a regular file (platform/regular_file.h says why).
//
//   std::string problem;
//   showtool::InputFile file = showtool::openInputFile(path, problem);
//   if (!file) throw ToolError("cannot read " + path + ": " + problem);
//   std::fread(buffer, 1, size, file.get());
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace showtool {

struct InputFileCloser {
  void operator()(std::FILE* file) const {
    if (file) std::fclose(file);
  }
};
using InputFile = std::unique_ptr<std::FILE, InputFileCloser>;

// The file open for reading in binary, or null with the reason in `problem`: "missing",
// "a directory, not a file", "a FIFO, not a file", ..., or the system's words.
InputFile openInputFile(const std::string& path, std::string& problem);

}  // namespace showtool
