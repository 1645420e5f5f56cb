// showtool preview: the show in a resizable window at a size the machine keeps up with,
// started anywhere, paused, stepped, looped, with the music at the same place, and with
// shader edits shown as they are saved (--watch). The run itself is preview/session.cpp.
#include <sys/stat.h>

#include <memory>
#include <string>

#include "tools/showtool/commands/commands.h"
#include "tools/showtool/commands/time_options.h"
#include "tools/showtool/core/args.h"
#include "tools/showtool/core/error.h"
#include "tools/showtool/media/music_file.h"
#include "tools/showtool/preview/session.h"

namespace showtool {
namespace {

struct PreviewOptions {
  TimeChoice time;
  std::string size = "480x270";
  std::string watch;
  std::string audio;
  bool noAudio = false;
  bool paused = false;
};

bool isDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int runPreviewCommand(const PreviewOptions& options) {
  PreviewSettings settings;
  const bool timeGiven = !options.time.beat.empty() || !options.time.seconds.empty();
  if (timeGiven) settings.start = resolveTime(options.time);
  settings.size = parseSize(options.size, "--size");
  settings.startPaused = options.paused;
  if (!options.watch.empty() && !isDirectory(options.watch)) {
    throw ToolError("--watch " + options.watch + ": not a folder");
  }
  settings.watchFolder = options.watch;
  if (!options.noAudio) {
    if (!options.audio.empty()) {
      // Decoded before any window opens, whether or not a sound device turns up later.
      requireAudioOption(options.audio);
      settings.music = options.audio;
      settings.musicRequired = true;
    } else if (const std::string problem = defaultMusicProblem(); !problem.empty()) {
      settings.musicNote = problem;
    } else {
      settings.music = kDefaultMusicFile;
    }
  }
  return runPreview(settings);
}

}  // namespace

void addPreviewCommand(CLI::App& app, CommandRunner& chosen) {
  auto options = std::make_shared<PreviewOptions>();
  CLI::App* command = app.add_subcommand(
      "preview", "Play the show in a window: pause, step, seek, loop a scene, live-edit its shaders");
  addTimeOptions(*command, options->time);
  command->add_option("--size", options->size, "Size the show renders at, WxH; the window scales it")
      ->capture_default_str();
  command->add_option("--watch", options->watch,
                      "Shader folder (such as shaders/) whose .glsl files are rebuilt when saved");
  CLI::Option* audio =
      command->add_option("--audio", options->audio,
                          "Music to play along; default Vantorel.mp3 in the working directory if present");
  CLI::Option* noAudio = command->add_flag("--no-audio", options->noAudio, "Play without music");
  audio->excludes(noAudio);
  noAudio->excludes(audio);
  command->add_flag("--paused", options->paused, "Start paused");
  command->footer(
      "Keys: Space pause/play; Left/Right one beat; Shift+Left/Right one 1/60 s frame while paused;\n"
      "Up/Down start of the previous/next scene; Home start of the show; L loop the scene;\n"
      "Escape or closing the window quits.");
  command->callback([options, &chosen] { chosen = [options] { return runPreviewCommand(*options); }; });
}

}  // namespace showtool
