/*
 * Loads precomputed textures from PFM files and checks them against the sizes the render targets
 * need for the given screen. Each texture comes as a three-channel colour file and a one-channel
 * alpha file. readGeneratedTextures interleaves the two into one RGBA float array per texture,
 * keeping the files' bottom-up row order.
 */
#include "tools/showtool/render/generated_textures.h"

#include "show/passes.h"
#include "show/render_targets.h"
#include "tools/showtool/core/error.h"
#include "tools/showtool/media/pfm_read.h"

namespace showtool {
namespace {

std::string sizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

FloatImage readPart(const std::string& directory, const std::string& file, int channels, Size size,
                    Size screen, const char* option) {
  FloatImage image;
  try {
    image = readPfm(directory + "/" + file);
  } catch (const ToolError& error) {
    // Read failures are prefixed with the command-line option, so the message names the argument
    // that led to the file.
    throw ToolError(std::string(option) + " " + error.what());
  }
  if (image.channels != channels) {
    throw ToolError(std::string(option) + " " + directory + "/" + file + ": " +
                    std::to_string(image.channels) + " channels, expected " + std::to_string(channels));
  }
  if (image.width != size.width || image.height != size.height) {
    // The hint about --size is added only when the expected size equals the screen size.
    const bool screenSized = size.width == screen.width && size.height == screen.height;
    throw ToolError(std::string(option) + " " + directory + "/" + file + " is " +
                    sizeText(image.width, image.height) + ", expected " + sizeText(size.width, size.height) +
                    (screenSized ? ": make the textures with the capture's --size" : ""));
  }
  return image;
}

}  // namespace

bool drawsGeneratedTexture(int programIndex) {
  for (int pass = 0; pass < show::kPassCount; ++pass) {
    // True when any pass that runs the program draws a static target.
    if (show::PassTable[pass].programIndex == programIndex && show::drawsStaticTarget(pass)) return true;
  }
  return false;
}

Size generatedTextureSize(const GeneratedTexture& texture, Size screen) {
  const show::TargetSize size = show::renderTargetSize(texture.target, screen.width, screen.height);
  return {size.width, size.height};
}

GeneratedTextures readGeneratedTextures(const std::string& directory, Size screen, const char* option) {
  GeneratedTextures textures;
  for (int t = 0; t < kGeneratedTextureCount; ++t) {
    const std::string name = kGeneratedTextures[t].name;
    const Size size = generatedTextureSize(kGeneratedTextures[t], screen);
    const FloatImage rgb = readPart(directory, name + ".pfm", 3, size, screen, option);
    const FloatImage alpha = readPart(directory, name + "-alpha.pfm", 1, size, screen, option);
    std::vector<float>& rgba = textures.rgba[t];
    // Multiplied as size_t so the pixel count does not overflow int.
    const std::size_t pixels = static_cast<std::size_t>(size.width) * size.height;
    rgba.resize(pixels * 4);
    for (std::size_t p = 0; p < pixels; ++p) {
      // Pixel 2 takes rgb values 6 to 8 into rgba 8 to 10, and alpha value 2 into rgba 11.
      for (int c = 0; c < 3; ++c) rgba[p * 4 + c] = rgb.bottomUpRows[p * 3 + c];
      rgba[p * 4 + 3] = alpha.bottomUpRows[p];
    }
  }
  return textures;
}

}  // namespace showtool
