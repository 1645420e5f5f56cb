// showtool compare: a new picture against its reference under the tolerance of the reference
// frames (media/image_compare.h). Prints one line on how far they differ, writes the amplified
// difference picture when asked, and fails when the new picture is beyond the tolerance, of
// another size, or either file cannot be read: a comparison that cannot be made never passes.
#include <cstdio>
#include <memory>
#include <string>

#include "tools/showtool/commands/commands.h"
#include "tools/showtool/core/error.h"
#include "tools/showtool/media/image_compare.h"
#include "tools/showtool/media/images.h"
#include "tools/showtool/media/png_read.h"
#include "tools/showtool/system/output.h"

namespace showtool {
namespace {

struct CompareOptions {
  std::string reference;
  std::string actual;
  std::string difference;
};

int runCompare(const CompareOptions& options) {
  if (!options.difference.empty()) refuseOtherExtension(options.difference, ".png", "--difference");
  refuseOverlappingFiles({{"--difference", options.difference}},
                         {{"the reference", options.reference}, {"the new picture", options.actual}});
  const RgbImage reference = readPngRgb(options.reference);
  const RgbImage actual = readPngRgb(options.actual);
  const Comparison comparison = compareImages(reference, actual, kFrameTolerance);
  if (!options.difference.empty()) {
    AtomicOutput out(options.difference);
    writePng(out.temporaryPath(), differenceImage(reference, actual).view());
    out.commit();
  }
  std::printf("%s\n", describe(comparison, kFrameTolerance).c_str());
  std::fflush(stdout);
  if (!comparison.withinTolerance) {
    throw ToolError(options.actual + " differs from " + options.reference + " beyond the tolerance");
  }
  return 0;
}

}  // namespace

void addCompareCommand(CLI::App& app, CommandRunner& chosen) {
  auto options = std::make_shared<CompareOptions>();
  CLI::App* command = app.add_subcommand(
      "compare", "Compare a picture with its reference under the reference frames' tolerance");
  command->add_option("reference", options->reference, "The reference PNG")->required();
  command->add_option("new", options->actual, "The PNG to check against it")->required();
  command->add_option("--difference", options->difference,
                      "Also write the difference, amplified 16 times, to this PNG");
  command->callback([options, &chosen] { chosen = [options] { return runCompare(*options); }; });
}

}  // namespace showtool
