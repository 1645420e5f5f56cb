// showtool inspect: what the frame renderer computes on the CPU at one moment: the scene,
// its local time, every curve's value, the camera matrices, and the passes a frame then draws.
// No GL is needed.
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "player/curves.h"
#include "player/gpu_state.h"
#include "show/passes.h"
#include "show/string_table.h"
#include "show/timeline.h"
#include "tools/showtool/commands/commands.h"
#include "tools/showtool/commands/time_options.h"
#include "tools/showtool/core/args.h"
#include "tools/showtool/core/show_time.h"

namespace showtool {
namespace {

// Only --size's aspect reaches the frustum, and its 1280x720 default matches the still command's;
// --json switches the whole report to one JSON object.
struct InspectOptions {
  TimeChoice time;
  std::string size = "1280x720";
  bool json = false;
};

// Nine significant digits read back as the same float; JSON has no NaN or infinity.
std::string number(float value) {
  if (!std::isfinite(value)) return "null";
  char text[32];
  // %.9g keeps the shortest form that round-trips a float, so 0.1f prints as 0.100000001, not 0.1.
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// The separator goes before every value but the first, so a count of zero gives an empty string.
std::string numberList(const float* values, int count, const char* separator) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i ? separator : "") + number(values[i]);
  return text;
}

// A scene's curves sit side by side in CurveTable from the scene's first curve, so index i here is
// the same i that frame.uniformValues uses for that curve.
const show::CurveDesc& sceneCurve(int scene, int i) {
  return show::CurveTable[show::firstCurve(show::SceneCurveTable[scene]) + i];
}

// Any pass list other than the city one is reported as "water".
const char* passListName(int scene) {
  return show::ScenePassList[scene] == show::kCityPassList ? "city" : "water";
}

// The passes a frame of the show draws in this scene, in order (not the generators, which only
// the warm-up frame draws).
std::vector<int> framePasses(int scene) {
  std::vector<int> passes;
  // Passes that draw a static target are dropped, leaving only what every ordinary frame draws.
  for (const int pass : show::passList(scene)) {
    if (!show::drawsStaticTarget(pass)) passes.push_back(pass);
  }
  return passes;
}

// "target 3" or "the screen"
std::string targetName(int pass) {
  // The text report names the target behind the slot, while the JSON gives the raw targetSlot, so
  // the two outputs number targets differently.
  const int slot = show::PassTable[pass].targetSlot;
  return slot == show::kScreenSlot ? "the screen" : "target " + std::to_string(show::targetOfSlot(slot));
}

void printJson(player::ShowTime time, int scene, float localTime, const player::FrameState& frame) {
  std::printf("{\"seconds\": %s, \"beats\": %s, \"scene\": %d, \"localTime\": %s, \"curves\": [",
              secondsText(time.seconds).c_str(), number(time.beats).c_str(), scene,
              number(localTime).c_str());
  // Each curve prints componentCount floats, for example one for a scalar and three for a vector.
  for (int i = 0; i < show::SceneCurveTable[scene].curveCount; ++i) {
    const show::CurveDesc& curve = sceneCurve(scene, i);
    std::printf("%s{\"name\": \"%s\", \"values\": [%s]}", i ? ", " : "", show::StringTable[curve.nameIndex],
                numberList(frame.uniformValues[i], curve.componentCount, ", ").c_str());
  }
  // uV and uFrustum are each printed flat as 16 floats, in memory order.
  std::printf("], \"uV\": [%s], \"uFrustum\": [%s], \"passes\": [", numberList(frame.uV, 16, ", ").c_str(),
              numberList(frame.uFrustum, 16, ", ").c_str());
  const std::vector<int> passes = framePasses(scene);
  for (std::size_t i = 0; i < passes.size(); ++i) {
    const show::PassDesc& pass = show::PassTable[passes[i]];
    std::printf("%s{\"pass\": %d, \"name\": \"%s\", \"program\": %d, \"targetSlot\": %d}", i ? ", " : "",
                passes[i], show::PassName[passes[i]], pass.programIndex, pass.targetSlot);
  }
  std::printf("]}\n");
}

void printText(player::ShowTime time, int scene, float localTime, const player::FrameState& frame,
               Size size) {
  const show::SceneDesc& desc = show::SceneTable[scene];
  std::printf("time        %s s, beat %s\n", secondsText(time.seconds).c_str(), number(time.beats).c_str());
  std::printf("scene       %d (%s, beats %s to %s), local time %s\n", scene, passListName(scene),
              number(desc.startBeat).c_str(), number(desc.endBeat).c_str(), number(localTime).c_str());
  std::printf("curves\n");
  for (int i = 0; i < show::SceneCurveTable[scene].curveCount; ++i) {
    const show::CurveDesc& curve = sceneCurve(scene, i);
    std::printf("  %-28s %s\n", show::StringTable[curve.nameIndex],
                numberList(frame.uniformValues[i], curve.componentCount, "  ").c_str());
  }
  std::printf("uV          (columns as GLSL sees them: rotation rows, then the position)\n");
  // Each group of four consecutive floats is one column, since that is how GLSL reads the matrix.
  for (std::ptrdiff_t column = 0; column < 4; ++column) {
    std::printf("  uV[%td]      %s\n", column, numberList(frame.uV + 4 * column, 4, "  ").c_str());
  }
  std::printf("uFrustum    (corner directions for %dx%d: bottom-left, bottom-right, top-left, top-right)\n",
              size.width, size.height);
  // The four corners come in the order the header line names them.
  for (std::ptrdiff_t corner = 0; corner < 4; ++corner) {
    std::printf("  uFrustum[%td] %s\n", corner, numberList(frame.uFrustum + 4 * corner, 4, "  ").c_str());
  }
  std::printf("passes      (as a frame draws them: pass, name, program, into)\n");
  for (int pass : framePasses(scene)) {
    std::printf("  %-3d %-32s program %-3d %s\n", pass, show::PassName[pass],
                show::PassTable[pass].programIndex, targetName(pass).c_str());
  }
}

int runInspect(const InspectOptions& options) {
  // Time comes first because the scene and its local time both follow from the beat count.
  const player::ShowTime time = resolveTime(options.time);
  const Size size = parseSize(options.size, "--size");
  // The scene is found from beats, not seconds, and local time is measured from that scene's
  // start.
  const int scene = player::findScene(time.beats);
  const float localTime = player::sceneLocalTime(scene, time.beats);
  player::FrameState frame;
  // The frame is filled for the parsed size, so the printed frustum depends on --size while the
  // curves and uV do not.
  player::evaluateScene(frame, scene, localTime, size.width, size.height);
  if (options.json) {
    printJson(time, scene, localTime, frame);
  } else {
    printText(time, scene, localTime, frame, size);
  }
  // A write that failed (a closed pipe or a full disk) shows up at the flush or in ferror, and
  // yields status 1 so a cut-short report never counts as success.
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

}  // namespace

void addInspectCommand(CLI::App& app, CommandRunner& chosen) {
  // The options live behind a shared_ptr because CLI11 writes into them during parsing and the
  // stored runner reads them later, long after this function has returned.
  auto options = std::make_shared<InspectOptions>();
  CLI::App* command = app.add_subcommand(
      "inspect", "Print the scene, local time, curve values, camera matrices and passes at one moment");
  addTimeOptions(*command, options->time);
  command->add_option("--size", options->size, "Screen size for the frustum's aspect, WxH")
      ->capture_default_str();
  command->add_flag("--json", options->json, "Print one JSON object");
  // The callback runs only when "inspect" is parsed; it does no work itself and only chooses the
  // runner that main() calls.
  command->callback([options, &chosen] { chosen = [options] { return runInspect(*options); }; });
}

}  // namespace showtool
