// Opening a file someone hands a program (a soundtrack, a picture, a texture, a segment, a
// shader source) only when it is a regular file: a FIFO would block open() or read() with
// nothing to end it but a signal, and a device such as /dev/zero would feed it without end.
// The name is looked at before opening, so that no device is ever opened, and the open file
// again, since the name may have been replaced in between; the open does not wait for a FIFO's
// writer. No SDL, no GL: the players and showtool both use it.
//
//   std::string problem;
//   const int fd = platform::openRegularFile(path, problem);   // -1: problem says why
//   if (problem == platform::kNoSuchFile) ...                  // nothing there: say it your way
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

namespace platform {

// The problem of a name with nothing behind it (nor behind the link it is).
inline constexpr const char* kNoSuchFile = "no such file";

// Why a file of this mode is not a regular file ("a directory, not a file", "a FIFO, not a
// file", "a device, not a file", "a socket, not a file", "not a regular file"); "" when it is.
const char* kindProblem(mode_t mode);

// `path` open for reading (blocking, close-on-exec) for the caller to close, or -1 with
// `problem` set: kNoSuchFile, one of kindProblem's phrases, or the system's words.
int openRegularFile(const std::string& path, std::string& problem);

// The same as a stdio stream for the caller to fclose; null with `problem` set.
std::FILE* openRegularStream(const std::string& path, std::string& problem);

// "" when `path` is a regular file this process can open for reading; otherwise the problem
// as openRegularFile says it.
std::string regularFileProblem(const std::string& path);

}  // namespace platform
