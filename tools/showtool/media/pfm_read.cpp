/*
 * Reads a float PFM whole and accepts only one layout. The file has three header lines of at most
 * 32 bytes each: a kind of "PF" or "Pf", exactly two sides from 1 to kMaxSide, and a negative
 * scale. Exactly width × height × channels little-endian floats follow, every one finite. readPfm
 * only loads the bytes; parsePfm does all checking, so it can also be given bytes directly.
 */
#include "tools/showtool/media/pfm_read.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "tools/showtool/core/error.h"
#include "tools/showtool/system/input_file.h"

namespace showtool {
namespace {

// The largest side writePfm is ever asked for (GL drivers stop far below it).
constexpr int kMaxSide = 1 << 16;

[[noreturn]] void refuse(const std::string& path, const std::string& why) {
  throw ToolError(path + ": " + why);
}

// Reads in 64 KiB chunks until fread returns 0; ferror then tells a read error from the end of the
// file.
std::string wholeFile(const std::string& path) {
  std::string problem;
  const InputFile file = openInputFile(path, problem);
  if (!file) refuse(path, problem);
  std::string data;
  char buffer[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) data.append(buffer, got);
  if (std::ferror(file.get())) refuse(path, "cannot be read");
  return data;
}

}  // namespace

FloatImage readPfm(const std::string& path) { return parsePfm(wholeFile(path), path); }

FloatImage parsePfm(const std::string& data, const std::string& path) {
  // The body is copied straight into floats, which gives the right values only on a little-endian
  // host.
  static_assert(std::endian::native == std::endian::little, "PFM with a negative scale is little-endian");

  // Three text lines: the kind, "W H", the scale (negative: little-endian), then the floats.
  std::size_t bodyStart = 0;
  std::string lines[3];
  for (std::string& line : lines) {
    const std::size_t end = data.find('\n', bodyStart);
    // A missing newline, or a line over 32 bytes, ends parsing, so a file of another kind is
    // refused after its first line.
    if (end == std::string::npos || end - bodyStart > 32) refuse(path, "not a little-endian float PFM file");
    line = data.substr(bodyStart, end - bodyStart);
    bodyStart = end + 1;
  }
  FloatImage image;
  image.channels = lines[0] == "PF" ? 3 : lines[0] == "Pf" ? 1 : 0;
  std::istringstream size(lines[1]), scale(lines[2]);
  double scaleValue = 0.0;
  char extra = 0;
  // A successful read into extra means text after the two sides: "4 3 1" is refused.
  if (image.channels == 0 || !(size >> image.width >> image.height) || (size >> extra) ||
      !(scale >> scaleValue) || scaleValue >= 0.0) {
    refuse(path, "not a little-endian float PFM file");
  }
  if (image.width < 1 || image.height < 1 || image.width > kMaxSide || image.height > kMaxSide) {
    refuse(path, "damaged (size " + lines[1] + ")");
  }
  // For example, a 4x3 "PF" gives 36 floats, so the body must be exactly 144 bytes.
  const std::size_t count = static_cast<std::size_t>(image.width) * image.height * image.channels;
  if (data.size() - bodyStart != count * sizeof(float)) {
    refuse(path, "damaged (" + std::to_string(data.size() - bodyStart) + " bytes of floats for " +
                     std::to_string(image.width) + "x" + std::to_string(image.height) + ", expected " +
                     std::to_string(count * sizeof(float)) + ")");
  }
  image.bottomUpRows.resize(count);
  std::memcpy(image.bottomUpRows.data(), data.data() + bodyStart, count * sizeof(float));
  // Every value is checked, so one NaN or infinity anywhere refuses the whole file.
  for (float value : image.bottomUpRows) {
    if (!std::isfinite(value)) refuse(path, "damaged (a value that is not a finite number)");
  }
  return image;
}

}  // namespace showtool
