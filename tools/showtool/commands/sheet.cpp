// showtool sheet: a contact sheet of stills, N per scene spread evenly over the scene (one
// means its middle), in a grid, each labelled with its scene and beat.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "player/curves.h"
#include "show/timeline.h"
#include "tools/showtool/commands/commands.h"
#include "tools/showtool/core/args.h"
#include "tools/showtool/core/error.h"
#include "tools/showtool/core/show_time.h"
#include "tools/showtool/media/font.h"
#include "tools/showtool/media/images.h"
#include "tools/showtool/render/renderer.h"
#include "tools/showtool/system/output.h"

namespace showtool {
namespace {

// Pixels between cells and around the sheet's edge.
constexpr int kGap = 4;
constexpr std::array<std::uint8_t, 3> kBackground = {24, 24, 24};
constexpr std::array<std::uint8_t, 3> kInk = {230, 230, 230};

struct SheetOptions {
  std::string out;
  std::string size = "320x180";
  std::string perScene = "1";
};

// A cell is one still, its label band below and a gap; the sheet adds one gap more on the left and
// top, so a 320x180 still in 4 columns gives a sheet 4 + 4 * 324 = 1300 wide.
struct Layout {
  Size still;
  int columns, rows, labelScale, labelHeight;
  int cellWidth() const { return still.width + kGap; }
  int cellHeight() const { return still.height + labelHeight + kGap; }
  Size sheet() const { return {kGap + columns * cellWidth(), kGap + rows * cellHeight()}; }
};

Layout layoutFor(Size still, int count, int perScene) {
  Layout layout;
  layout.still = still;
  // From three per scene on, each scene fills exactly one row. Otherwise the grid is near square:
  // 10 shots give ceil(sqrt(10)) = 4 columns and (10 + 3) / 4 = 3 rows.
  layout.columns = perScene >= 3 ? perScene : static_cast<int>(std::ceil(std::sqrt(count)));
  layout.rows = (count + layout.columns - 1) / layout.columns;
  // The label grows with the still: 100 / 80 gives 1, while the default 320 / 80 = 4 is clamped to
  // 3.
  layout.labelScale = std::clamp(still.width / 80, 1, 3);
  layout.labelHeight = (kGlyphHeight + 3) * layout.labelScale;
  return layout;
}

// Copies a still (rows bottom to top, as read back) into the sheet (rows top to bottom).
void placeStill(std::vector<std::uint8_t>& sheet, int sheetWidth, int left, int top, Size still,
                const std::vector<std::uint8_t>& bottomUp) {
  const std::size_t rowBytes = static_cast<std::size_t>(still.width) * 3;
  for (int y = 0; y < still.height; ++y) {
    // Output row y takes source row height-1-y, so the still's top row lands at `top`.
    const std::uint8_t* source = &bottomUp[rowBytes * (still.height - 1 - y)];
    std::memcpy(&sheet[(static_cast<std::size_t>(top + y) * sheetWidth + left) * 3], source, rowBytes);
  }
}

int runSheet(const SheetOptions& options) {
  const Size still = parseSize(options.size, "--size");
  // Accepted range is 1 to 64 stills per scene.
  const int perScene = parseCount(options.perScene, "--per-scene", 1, 64);
  struct Shot {
    int scene;
    player::ShowTime time;
  };
  std::vector<Shot> shots;
  for (int scene = 0; scene < show::kSceneCount; ++scene) {
    const show::SceneDesc& desc = show::SceneTable[scene];
    for (int k = 0; k < perScene; ++k) {
      // The (k + 0.5) / perScene offsets centre each still in its share of the scene: over beats 0
      // to 8, one still falls at 4 and two fall at 2 and 6.
      const double beat = desc.startBeat + (k + 0.5) * (desc.endBeat - desc.startBeat) / perScene;
      shots.push_back({scene, timeAtBeat(beat)});
    }
  }
  const Layout layout = layoutFor(still, static_cast<int>(shots.size()), perScene);
  const Size sheetSize = layout.sheet();
  // The check runs before the 3-bytes-per-pixel buffer is allocated, and the product is taken in
  // long long so that a large width times height cannot overflow int.
  if (static_cast<long long>(sheetSize.width) * sheetSize.height > 400LL * 1000 * 1000) {
    throw UsageError("the sheet would exceed 400 megapixels: use a smaller --size or --per-scene");
  }
  // The destination is checked and claimed before the render window opens, so a bad --out fails
  // before any rendering.
  refuseOtherExtension(options.out, ".png", "--out");
  AtomicOutput out(options.out);

  std::vector<std::uint8_t> sheet(static_cast<std::size_t>(sheetSize.width) * sheetSize.height * 3);
  // The background is filled byte by byte, so i % 3 steps through red, green and blue.
  for (std::size_t i = 0; i < sheet.size(); ++i) sheet[i] = kBackground[i % 3];
  // The window is opened at the size of one still, and each render is read back from it at that
  // same size.
  openRenderWindow(still);
  ShowRenderer renderer({.screen = still});
  for (std::size_t i = 0; i < shots.size(); ++i) {
    renderer.render(shots[i].time);
    // Shot i goes to column i % columns and row i / columns: with 4 columns, shot 6 lands in
    // column 2, row 1.
    const int left = kGap + static_cast<int>(i) % layout.columns * layout.cellWidth();
    const int top = kGap + static_cast<int>(i) / layout.columns * layout.cellHeight();
    placeStill(sheet, sheetSize.width, left, top, still, readScreenRgb(still));
    char label[48];
    std::snprintf(label, sizeof label, "S%d B%.5g", shots[i].scene, shots[i].time.beats);
    // The label starts 2 * labelScale pixels below the still, inside its labelHeight band.
    drawText(sheet, sheetSize.width, sheetSize.height, left, top + still.height + 2 * layout.labelScale,
             label, layout.labelScale, kInk);
  }
  // writePng takes rows bottom to top, as GL gives them.
  std::vector<std::uint8_t> bottomUp(sheet.size());
  const std::size_t rowBytes = static_cast<std::size_t>(sheetSize.width) * 3;
  // This reverses the placement flip, so the finished sheet goes to writePng bottom row first.
  for (int y = 0; y < sheetSize.height; ++y) {
    std::memcpy(&bottomUp[rowBytes * (sheetSize.height - 1 - y)], &sheet[rowBytes * y], rowBytes);
  }
  writePng(out.temporaryPath(), {sheetSize.width, sheetSize.height, 3, bottomUp.data()});
  out.commit();
  return 0;
}

}  // namespace

// This follows the same pattern as the other commands: the options are shared with the runner, and
// the runner is chosen only when "sheet" is parsed.
void addSheetCommand(CLI::App& app, CommandRunner& chosen) {
  auto options = std::make_shared<SheetOptions>();
  CLI::App* command = app.add_subcommand("sheet", "Render a labelled contact sheet of stills, N per scene");
  command->add_option("--out", options->out, "PNG file to write")->required();
  command->add_option("--size", options->size, "Size of each still, WxH")->capture_default_str();
  command->add_option("--per-scene", options->perScene, "Stills per scene, spread evenly (1: the middle)")
      ->capture_default_str();
  command->callback([options, &chosen] { chosen = [options] { return runSheet(*options); }; });
}

}  // namespace showtool
