// showtool textures: the two textures the warm-up frame generates, as float PFM files with
// their alpha apart, and 8-bit PNG previews. The noise is 1024 x 1024 whatever the screen;
// the lens dirt has the screen's size.
#include <memory>
#include <string>

#include "tools/showtool/cli/args.h"
#include "tools/showtool/commands/commands.h"
#include "tools/showtool/media/images.h"
#include "tools/showtool/media/output.h"
#include "tools/showtool/render/renderer.h"

namespace showtool {
namespace {

constexpr int kDirtTexture = 0;
constexpr int kNoiseTexture = 1;
constexpr int kNoiseSide = 1024;

struct TexturesOptions {
  std::string size = "1280x720";
  std::string outDirectory;
};

void writeAtomically(const std::string& path, const std::function<void(const std::string&)>& write) {
  AtomicOutput out(path);
  write(out.temporaryPath());
  out.commit();
}

// name.pfm (RGB), name-alpha.pfm, and their PNG previews.
void writeTexture(const std::string& directory, const std::string& name, const std::vector<float>& rgba,
                  int width, int height) {
  const std::string base = directory + "/" + name;
  const std::vector<float> rgb = takeChannels(rgba, 0, 3);
  const std::vector<float> alpha = takeChannels(rgba, 3, 1);
  writeAtomically(base + ".pfm", [&](const std::string& p) { writePfm(p, width, height, 3, rgb.data()); });
  writeAtomically(base + "-alpha.pfm",
                  [&](const std::string& p) { writePfm(p, width, height, 1, alpha.data()); });
  const std::vector<std::uint8_t> rgbBytes = toBytes(rgb), alphaBytes = toBytes(alpha);
  writeAtomically(base + ".png", [&](const std::string& p) {
    writePng(p, {width, height, 3, rgbBytes.data()});
  });
  writeAtomically(base + "-alpha.png", [&](const std::string& p) {
    writePng(p, {width, height, 1, alphaBytes.data()});
  });
}

int runTextures(const TexturesOptions& options) {
  const Size size = parseSize(options.size, "--size");
  ensureDirectory(options.outDirectory, "--out");
  openRenderWindow(size);
  ShowRenderer renderer(size);  // its warm-up frame generates both textures
  player::GpuState& gpu = renderer.gpu();
  writeTexture(options.outDirectory, "noise",
               readTextureRgba(gpu.textures[kNoiseTexture], kNoiseSide, kNoiseSide), kNoiseSide, kNoiseSide);
  writeTexture(options.outDirectory, "dirt",
               readTextureRgba(gpu.textures[kDirtTexture], size.width, size.height), size.width, size.height);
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
