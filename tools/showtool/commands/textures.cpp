// showtool textures: the two textures the warm-up frame generates, as float PFM files with
// their alpha apart, and 8-bit PNG previews. The noise is 1024 x 1024 whatever the screen;
// the lens dirt has the screen's size. capture --textures loads the PFM files back.
#include <memory>
#include <string>

#include "show/render_targets.h"
#include "tools/showtool/commands/commands.h"
#include "tools/showtool/core/args.h"
#include "tools/showtool/media/images.h"
#include "tools/showtool/render/generated_textures.h"
#include "tools/showtool/render/renderer.h"
#include "tools/showtool/system/output.h"

namespace showtool {
namespace {

struct TexturesOptions {
  std::string size = "1280x720";
  std::string outDirectory;
};

// Temporary paths for name.pfm (RGB), name-alpha.pfm and their PNG previews, reserved in the
// set before rendering, so that a name that cannot be written fails at once.
struct TextureFiles {
  std::string rgbPfm, alphaPfm, rgbPng, alphaPng;
};

TextureFiles reserveTexture(OutputSet& set, const std::string& name) {
  return {set.add(name + ".pfm"), set.add(name + "-alpha.pfm"), set.add(name + ".png"),
          set.add(name + "-alpha.png")};
}

void writeTexture(const TextureFiles& files, const std::vector<float>& rgba, int width, int height) {
  const std::vector<float> rgb = takeChannels(rgba, 0, 3);
  const std::vector<float> alpha = takeChannels(rgba, 3, 1);
  writePfm(files.rgbPfm, width, height, 3, rgb.data());
  writePfm(files.alphaPfm, width, height, 1, alpha.data());
  const std::vector<std::uint8_t> rgbBytes = toBytes(rgb), alphaBytes = toBytes(alpha);
  writePng(files.rgbPng, {width, height, 3, rgbBytes.data()});
  writePng(files.alphaPng, {width, height, 1, alphaBytes.data()});
}

int runTextures(const TexturesOptions& options) {
  const Size size = parseSize(options.size, "--size");
  // The eight files appear together or not at all.
  OutputSet set(options.outDirectory, "--out");
  TextureFiles files[kGeneratedTextureCount];
  for (int t = 0; t < kGeneratedTextureCount; ++t) files[t] = reserveTexture(set, kGeneratedTextures[t].name);
  openRenderWindow(size);
  ShowRenderer renderer({.screen = size});  // its warm-up frame generates both textures
  for (int t = 0; t < kGeneratedTextureCount; ++t) {
    const Size side = generatedTextureSize(kGeneratedTextures[t], size);
    const GLuint texture = renderer.gpu().textures[show::firstTexture(kGeneratedTextures[t].target)];
    writeTexture(files[t], readTextureRgba(texture, side.width, side.height), side.width, side.height);
  }
  set.commit();
  return 0;
}

}  // namespace

void addTexturesCommand(CLI::App& app, CommandRunner& chosen) {
  auto options = std::make_shared<TexturesOptions>();
  CLI::App* command = app.add_subcommand(
      "textures", "Write the generated noise and lens-dirt textures as float PFM files and PNG previews");
  command->add_option("--size", options->size, "Screen size, which is the lens dirt's size, WxH")
      ->capture_default_str();
  command
      ->add_option("--out", options->outDirectory,
                   "Directory for noise.pfm, noise-alpha.pfm, dirt.pfm, "
                   "dirt-alpha.pfm and their .png previews")
      ->required();
  command->callback([options, &chosen] { chosen = [options] { return runTextures(*options); }; });
}

}  // namespace showtool
