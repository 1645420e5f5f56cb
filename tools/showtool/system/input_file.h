// Opening a file a command reads (a picture to compare, a texture file), only when it is a
// regular file: a FIFO given as an input would block the command in open() with nothing to
// end it but a signal, and a device (/dev/zero) would feed it without end.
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
// "not a regular file", or the system's words.
InputFile openInputFile(const std::string& path, std::string& problem);

}  // namespace showtool
