#include "tools/showtool/media/png_read.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "tools/showtool/core/args.h"
#include "tools/showtool/core/error.h"
#include "tools/showtool/system/input_file.h"

namespace showtool {
namespace {

// libpng reports errors through a callback that must not return; this one keeps the message
// for the ToolError and jumps back. Warnings (unknown chunks and the like) are not failures.
struct ReadFailure {
  char message[200];
};

void keepErrorAndJump(png_structp png, png_const_charp message) {
  auto* failure = static_cast<ReadFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

}  // namespace

RgbImage readPngRgb(const std::string& path) {
  std::string problem;
  const InputFile file = openInputFile(path, problem);
  if (!file) throw ToolError("cannot read " + path + ": " + problem);
  return readPngRgb(file.get(), path);
}

RgbImage readPngRgb(std::FILE* file, const std::string& path) {
  png_byte signature[8] = {};
  if (std::fread(signature, 1, sizeof signature, file) != sizeof signature ||
      png_sig_cmp(signature, 0, sizeof signature) != 0) {
    throw ToolError("cannot read " + path + ": not a PNG file");
  }
  ReadFailure failure{};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, keepErrorAndJump, ignoreWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw ToolError("cannot read " + path + ": out of memory");
  }
  // Declared before setjmp so that a jump back finds them whole.
  RgbImage image;
  std::vector<png_byte> rgba;
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw ToolError("cannot read " + path + ": " + failure.message);
  }
  png_init_io(png, file);
  png_set_sig_bytes(png, sizeof signature);
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // RGBA whatever the file holds
  png_read_update_info(png, info);
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
  if (png_get_rowbytes(png, info) != stride) png_error(png, "unexpected row layout after conversion to RGBA");
  rgba.resize(stride * image.height);
  rows.resize(image.height);
  for (int y = 0; y < image.height; ++y) rows[y] = &rgba[stride * (image.height - 1 - y)];
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  const std::size_t pixels = rgba.size() / 4;
  image.bottomUpRows.resize(pixels * 3);
  bool opaque = true;
  for (std::size_t p = 0; p < pixels; ++p) {
    for (int k = 0; k < 3; ++k) image.bottomUpRows[3 * p + k] = rgba[4 * p + k];
    opaque = opaque && rgba[4 * p + 3] == 255;
  }
  if (!opaque) {
    image.alpha.resize(pixels);
    for (std::size_t p = 0; p < pixels; ++p) image.alpha[p] = rgba[4 * p + 3];
  }
  return image;
}

}  // namespace showtool
