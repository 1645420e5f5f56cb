// Reading a shader source that someone else may replace at any moment with anything: only a
// regular file (platform/regular_file.h) of a sane size is read, so that a FIFO, a device, a
// link to /dev/zero or a huge file put in its place is reported in one phrase instead of
// hanging the preview or filling its memory.
//
//   std::string text;
//   const std::string problem = showtool::readSourceFile("shaders/post/grading.glsl", text);
//   if (!problem.empty()) report(problem);   // "removed", "a FIFO, not a file", "empty", ...
#pragma once

#include <cstddef>
#include <string>

namespace showtool {

// No shader source comes near this; anything larger is not one.
inline constexpr std::size_t kLargestSourceFile = 4u << 20;

// Fills `text` and returns "" when `path` names a readable, non-empty regular file of at most
// kLargestSourceFile bytes (links followed). Otherwise leaves `text` alone and returns what is
// wrong: "removed" (nothing there, or a link to nothing), "a directory, not a file", "a FIFO,
// not a file", "a device, not a file", "a socket, not a file", "empty", "larger than 4 MiB: not
// a shader source", or the system's reason.
std::string readSourceFile(const std::string& path, std::string& text);

// The reading part of readSourceFile, from an open descriptor: "" with `text` filled, or
// "empty", "larger than 4 MiB: not a shader source" or the system's reason.
std::string readSourceText(int fd, std::string& text);

}  // namespace showtool
