#include "tools/showtool/media/png_read.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include "tools/showtool/core/args.h"
#include "tools/showtool/core/error.h"
#include "tools/showtool/system/input_file.h"

namespace showtool {
namespace {

// libpng reports errors through a callback that must not return; this one keeps the message
// for the ToolError and jumps back. Warnings (unknown chunks and the like) are not failures,
// but the last one is kept: a side beyond the limit is a warning ("Image width exceeds user
// limit in IHDR") followed by an error that says less ("Invalid IHDR data").
struct ReadFailure {
  char message[200];
  char lastWarning[200];
};

void keepErrorAndJump(png_structp png, png_const_charp message) {
  auto* failure = static_cast<ReadFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  png_longjmp(png, 1);
}

void keepWarning(png_structp png, png_const_charp message) {
  auto* failure = static_cast<ReadFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->lastWarning, sizeof failure->lastWarning, "%s", message);
}

// Frees libpng's structures however the read ends: returned, refused, or out of memory.
struct ReadStructs {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~ReadStructs() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// The most deflate can expand: about 1032 bytes out for every byte in, reached only by
// long runs of one byte. A header claiming more pixels than the whole file could inflate to
// is refused before anything of that size is allocated.
constexpr double kMostInflatedPerByte = 1033.0;

// The file's length, or -1 where it cannot be told (a stream that cannot seek); the stream is
// left where it was.
long fileLength(std::FILE* file) {
  const long here = std::ftell(file);
  if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long length = std::ftell(file);
  if (std::fseek(file, here, SEEK_SET) != 0) return -1;
  return length;
}

std::string sizeText(png_uint_32 width, png_uint_32 height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

RgbImage readPngRgb(const std::string& path) {
  std::string problem;
  const InputFile file = openInputFile(path, problem);
  if (!file) throw ToolError("cannot read " + path + ": " + problem);
  return readPngRgb(file.get(), path);
}

RgbImage readPngRgb(std::FILE* file, const std::string& path) {
  const long length = fileLength(file);
  png_byte signature[8] = {};
  if (std::fread(signature, 1, sizeof signature, file) != sizeof signature ||
      png_sig_cmp(signature, 0, sizeof signature) != 0) {
    throw ToolError("cannot read " + path + ": not a PNG file");
  }
  ReadFailure failure{};
  ReadStructs read;
  read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, keepErrorAndJump, keepWarning);
  read.info = read.png ? png_create_info_struct(read.png) : nullptr;
  if (!read.info) throw ToolError("cannot read " + path + ": out of memory");
  png_structp png = read.png;
  png_infop info = read.info;
  // Declared before setjmp so that a jump back finds them whole.
  RgbImage image;
  std::vector<png_byte> rgba;
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    const std::string why = failure.message;
    throw ToolError("cannot read " + path + ": " +
                    (why == "Invalid IHDR data" && failure.lastWarning[0] ? failure.lastWarning : why));
  }
  png_init_io(png, file);
  png_set_sig_bytes(png, sizeof signature);
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const double claimedBytes =
      static_cast<double>(width) * height * png_get_channels(png, info) * png_get_bit_depth(png, info) / 8.0;
  if (length >= 0 && claimedBytes > kMostInflatedPerByte * static_cast<double>(length)) {
    throw ToolError("cannot read " + path + ": damaged (its header claims " + sizeText(width, height) +
                    " pixels, more than a file of " + std::to_string(length) + " bytes can hold)");
  }
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // RGBA whatever the file holds
  png_read_update_info(png, info);
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
  if (png_get_rowbytes(png, info) != stride) png_error(png, "unexpected row layout after conversion to RGBA");
  try {
    rgba.resize(stride * image.height);
    rows.resize(image.height);
    image.bottomUpRows.reserve(rgba.size() / 4 * 3);
  } catch (const std::bad_alloc&) {
    throw ToolError("cannot read " + path + ": not enough memory for its " + sizeText(width, height) +
                    " pixels");
  }
  for (int y = 0; y < image.height; ++y) rows[y] = &rgba[stride * (image.height - 1 - y)];
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  const std::size_t pixels = rgba.size() / 4;
  image.bottomUpRows.resize(pixels * 3);
  bool opaque = true;
  for (std::size_t p = 0; p < pixels; ++p) {
    for (int k = 0; k < 3; ++k) image.bottomUpRows[3 * p + k] = rgba[4 * p + k];
    opaque = opaque && rgba[4 * p + 3] == 255;
  }
  if (!opaque) {
    rows = {};
    rgba.resize(pixels);  // the alpha, packed into the front of the buffer it is read from
    for (std::size_t p = 0; p < pixels; ++p) rgba[p] = rgba[4 * p + 3];
    image.alpha = std::move(rgba);
  }
  return image;
}

}  // namespace showtool
