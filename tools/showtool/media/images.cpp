/*
 * Writes 8-bit PNG through libpng and float PFM through stdio, and converts RGBA float buffers
 * into channel subsets and bytes. Files are opened with openForWriting and closed with
 * closeChecked. Failures to open, encode, write or flush all end in cannotWrite, which throws a
 * ToolError naming the path shown to the user. libpng's errors go to onPngError, which records the
 * message and errno and jumps back to the setjmp in encodePng.
 */
#include "tools/showtool/media/images.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "tools/showtool/core/error.h"
#include "tools/showtool/system/output.h"

namespace showtool {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const {
    // The deleter skips null.
    if (file) std::fclose(file);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Messages name the path the user asked for, not the temporary name being written.
[[noreturn]] void cannotWrite(const std::string& path, const std::string& why) {
  throw ToolError("cannot write " + nameForMessages(path) + ": " + why);
}

File openForWriting(const std::string& path) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) cannotWrite(path, std::strerror(errno));
  return file;
}

void closeChecked(File& file, const std::string& path) {
  errno = 0;
  // Flushing before close makes buffered write errors show up here. errno is saved before fclose
  // can change it.
  const bool failed = std::fflush(file.get()) != 0 || std::ferror(file.get()) != 0;
  const int error = errno;
  // release() hands the FILE to fclose, so the deleter does not close it a second time. fclose
  // runs even when the flush failed.
  if (std::fclose(file.release()) != 0 || failed) {
    cannotWrite(path,
                error != 0 ? std::strerror(error) : (errno != 0 ? std::strerror(errno) : "write error"));
  }
}

// libpng reports through these instead of printing on stderr: an error keeps its text and the
// errno of the failed write (ENOSPC, EFBIG), then returns to writePng's setjmp.
struct PngErrors {
  std::string message;
  int error = 0;
};

void onPngError(png_structp png, png_const_charp message) {
  auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
  // Taken first, while it still holds the errno of a failed write.
  errors->error = errno;
  errors->message = message;
  // Does not return: control goes back to the setjmp in encodePng, which then returns false.
  png_longjmp(png, 1);
}

// Warnings are dropped, so nothing reaches stderr.
void onPngWarning(png_structp, png_const_charp) {}

// Returns false, with `errors` filled in, when libpng fails. Kept apart from writePng so that
// no C++ object lives across the setjmp.
bool encodePng(png_structp png, png_infop info, std::FILE* file, const Image8& image, png_bytep* rows) {
  // setjmp returns nonzero only when onPngError jumps back.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  // Any channel count other than 1 or 4 is written as RGB.
  png_set_IHDR(png, info, image.width, image.height, 8,
               image.channels == 1   ? PNG_COLOR_TYPE_GRAY
               : image.channels == 4 ? PNG_COLOR_TYPE_RGBA
                                     : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

void writePng(const std::string& path, const Image8& image) {
  File file = openForWriting(path);
  PngErrors errors;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, onPngError, onPngWarning);
  // info is created only if png exists; either failure is reported as lack of memory.
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    cannotWrite(path, "out of memory");
  }
  // PNG row 0 is the top, which is the last stored row: with height 90, rows[0] points at stored
  // row 89.
  std::vector<png_bytep> rows(image.height);
  const std::size_t stride = static_cast<std::size_t>(image.width) * image.channels;
  for (int y = 0; y < image.height; ++y) {
    rows[y] = const_cast<png_bytep>(image.bottomUpRows + stride * (image.height - 1 - y));
  }
  errno = 0;  // so that only a failed write leaves an errno for the message
  const bool encoded = encodePng(png, info, file.get(), image, rows.data());
  // Destroyed before any throw, since nothing else frees the libpng structures.
  png_destroy_write_struct(&png, &info);
  if (!encoded) {
    // An errno such as ENOSPC gives a clearer message than libpng's own text, so it wins when it
    // is set.
    cannotWrite(path,
                errors.error != 0 ? std::strerror(errors.error) : "PNG encoding failed: " + errors.message);
  }
  closeChecked(file, path);
}

void writePfm(const std::string& path, int width, int height, int channels, const float* bottomUpRows) {
  // Scale -1.0 declares little-endian, and the floats are written in native order, so only
  // little-endian builds compile.
  static_assert(std::endian::native == std::endian::little, "PFM with scale -1 is little-endian");
  File file = openForWriting(path);
  // For example "PF\n640 360\n-1.0\n". Any channel count other than 1 gets "PF".
  std::fprintf(file.get(), "%s\n%d %d\n-1.0\n", channels == 1 ? "Pf" : "PF", width, height);
  const std::size_t count = static_cast<std::size_t>(width) * height * channels;
  errno = 0;
  // A short count means the write failed; errno is 0 beforehand so that a stale value is not
  // reported.
  if (std::fwrite(bottomUpRows, sizeof(float), count, file.get()) != count) {
    cannotWrite(path, errno != 0 ? std::strerror(errno) : "write error");
  }
  closeChecked(file, path);
}

std::vector<float> takeChannels(const std::vector<float>& rgba, int first, int channels) {
  // A trailing partial pixel is ignored. first 0 with 3 channels gives RGB; first 3 with 1 channel
  // gives alpha.
  const std::size_t pixels = rgba.size() / 4;
  std::vector<float> out(pixels * channels);
  for (std::size_t p = 0; p < pixels; ++p) {
    for (int c = 0; c < channels; ++c) out[p * channels + c] = rgba[p * 4 + first + c];
  }
  return out;
}

std::vector<std::uint8_t> toBytes(const std::vector<float>& values) {
  std::vector<std::uint8_t> out(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    // NaN maps to 0 explicitly. Other values are clamped and rounded, so 0.5 becomes lround(127.5)
    // = 128.
    const float v = std::isnan(values[i]) ? 0.0f : std::clamp(values[i], 0.0f, 1.0f);
    out[i] = static_cast<std::uint8_t>(std::lround(v * 255.0f));
  }
  return out;
}

}  // namespace showtool
