#include "tools/showtool/media/images.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "tools/showtool/cli/error.h"

namespace showtool {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const {
    if (file) std::fclose(file);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File openForWriting(const std::string& path) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) throw ToolError("cannot write " + path + ": " + std::strerror(errno));
  return file;
}

void closeChecked(File& file, const std::string& path) {
  const bool failed = std::ferror(file.get()) != 0;
  if (std::fclose(file.release()) != 0 || failed) throw ToolError("cannot write " + path + ": disk full?");
}

}  // namespace

void writePng(const std::string& path, const Image8& image) {
  File file = openForWriting(path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw ToolError("cannot write " + path + ": out of memory");
  }
  std::vector<png_bytep> rows(image.height);
  const std::size_t stride = static_cast<std::size_t>(image.width) * image.channels;
  for (int y = 0; y < image.height; ++y) {
    rows[y] = const_cast<png_bytep>(image.bottomUpRows + stride * (image.height - 1 - y));
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw ToolError("cannot write " + path + ": PNG encoding failed");
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, image.width, image.height, 8,
               image.channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  closeChecked(file, path);
}

void writePfm(const std::string& path, int width, int height, int channels, const float* bottomUpRows) {
  static_assert(std::endian::native == std::endian::little, "PFM with scale -1 is little-endian");
  File file = openForWriting(path);
  std::fprintf(file.get(), "%s\n%d %d\n-1.0\n", channels == 1 ? "Pf" : "PF", width, height);
  const std::size_t count = static_cast<std::size_t>(width) * height * channels;
  std::fwrite(bottomUpRows, sizeof(float), count, file.get());
  closeChecked(file, path);
}

std::vector<float> takeChannels(const std::vector<float>& rgba, int first, int channels) {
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
    const float v = std::isnan(values[i]) ? 0.0f : std::clamp(values[i], 0.0f, 1.0f);
    out[i] = static_cast<std::uint8_t>(std::lround(v * 255.0f));
  }
  return out;
}

}  // namespace showtool
