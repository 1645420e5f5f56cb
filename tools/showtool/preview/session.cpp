#include "tools/showtool/preview/session.h"

#include <chrono>
#include <cstdio>
#include <optional>

#include "platform/preview.h"
#include "show/timeline.h"
#include "tools/showtool/core/error.h"
#include "tools/showtool/preview/file_watch.h"
#include "tools/showtool/preview/frame_meter.h"
#include "tools/showtool/preview/live_shaders.h"
#include "tools/showtool/preview/navigation.h"
#include "tools/showtool/preview/picture_window.h"
#include "tools/showtool/preview/play_clock.h"
#include "tools/showtool/preview/shader_files.h"
#include "tools/showtool/render/memory_budget.h"
#include "tools/showtool/render/renderer.h"

namespace showtool {
namespace {

namespace pv = platform::preview;
using SteadyClock = std::chrono::steady_clock;

double secondsBetween(SteadyClock::time_point from, SteadyClock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// The play clock on the steady clock, driving the music when there is one.
class MusicClock {
 public:
  explicit MusicClock(bool hasMusic) : hasMusic_(hasMusic) {}

  void startAt(double seconds) {
    clock_.startAt(seconds, wallSeconds());
    if (hasMusic_) pv::playMusicFrom(seconds);
  }
  void stop() {
    if (hasMusic_) pv::pauseMusic();
  }
  double now() { return clock_.now(wallSeconds(), hasMusic_ ? pv::musicPosition() : -1.0); }

 private:
  static double wallSeconds() {
    return std::chrono::duration<double>(SteadyClock::now().time_since_epoch()).count();
  }

  bool hasMusic_;
  PlayClock clock_;
};

// The music to play: nothing, or a loaded file. A file the user named must play; the default
// one only warns.
bool openMusic(const PreviewSettings& settings) {
  if (settings.music.empty()) {
    if (!settings.musicNote.empty())
      std::fprintf(stderr, "showtool: %s; previewing without music\n", settings.musicNote.c_str());
    return false;
  }
  std::string why;
  switch (pv::openMusic(settings.music, why)) {
    case pv::MusicStatus::kReady:
      return true;
    case pv::MusicStatus::kUnreadable:
      if (settings.musicRequired) throw ToolError("--audio " + why);
      break;
    case pv::MusicStatus::kNoDevice:
      break;
  }
  std::fprintf(stderr, "showtool: %s; previewing without music\n", why.c_str());
  return false;
}

class Preview {
 public:
  // `shaders` and `watch` are both given (--watch) or both null.
  Preview(const PreviewSettings& settings, LiveShaders* shaders, FileWatch* watch, bool hasMusic)
      : shaders_(shaders),
        watch_(watch),
        renderer_(startRenderer(settings.size, shaders)),
        picture_(renderer_.gpu()),
        clock_(hasMusic),
        shown_(settings.start),
        paused_(settings.startPaused) {}

  int run() {
    render(shown_);
    if (!paused_) clock_.startAt(shown_.seconds);
    for (;;) {
      std::optional<player::ShowTime> jump;
      bool repaint = false;
      pv::Event event;
      bool any = pv::waitEvent(event, waitMilliseconds());
      while (any) {
        if (event.type == pv::Event::Type::kClose) return 0;
        if (event.type == pv::Event::Type::kRepaint) repaint = true;
        if (event.type == pv::Event::Type::kKey) {
          if (event.key == pv::Key::kEscape) return 0;
          handleKey(event, jump);
        }
        any = pv::pollEvent(event);
      }
      const bool rebuilt = reloadChangedShaders();
      if (jump) {
        shown_ = *jump;
        if (!paused_) clock_.startAt(shown_.seconds);
        render(shown_);
      } else if (!paused_ && frameIsDue()) {
        playOn();
      } else if (rebuilt) {
        render(shown_);
      } else if (repaint) {
        present();
      }
      updateTitle();
    }
  }

 private:
  void handleKey(const pv::Event& event, std::optional<player::ShowTime>& jump) {
    const player::ShowTime from = jump.value_or(shown_);
    const KeyEffect effect = keyEffect(event.key, event.shift, from, paused_);
    if (effect.togglePause) {
      paused_ = !paused_;
      if (paused_) {
        clock_.stop();
      } else {
        clock_.startAt(from.seconds);
      }
    }
    if (effect.toggleLoop) loop_ = !loop_;
    if (effect.jump) jump = effect.jump;
  }

  static RendererSettings startRenderer(Size size, LiveShaders* shaders) {
    RendererSettings settings{.screen = size};
    if (shaders) settings.buildPrograms = [shaders](player::GpuState& gpu) { shaders->buildAll(gpu); };
    return settings;
  }

  // Rebuilds the programs whose files changed; true when any was replaced.
  bool reloadChangedShaders() {
    if (!watch_) return false;
    const std::vector<std::string> changed = watch_->changed();
    if (changed.empty()) return false;
    const std::vector<int> replaced = shaders_->reload(renderer_.gpu(), changed);
    renderer_.programsReplaced(replaced);
    throwOnGlError("rebuilding programs");
    return !replaced.empty();
  }

  void playOn() {
    player::ShowTime next = timeAtClock(clock_.now());
    if (next.seconds < shown_.seconds) next = shown_;  // the music's position can lag a seek
    const PlayStep step = advancePlay(shown_, next, loop_);
    if (step.jumped) clock_.startAt(step.time.seconds);
    if (step.ended) {
      paused_ = true;
      clock_.stop();
    }
    shown_ = step.time;
    render(shown_);
  }

  void render(player::ShowTime time) {
    const SteadyClock::time_point start = SteadyClock::now();
    renderer_.render(time);
    present();
    // While playing, the rate is that of the frames shown, pacing included; a frame drawn on
    // its own (paused, or the first after resuming) counts the time it took.
    if (!paused_ && playing_) {
      meter_.add(secondsBetween(frameStart_, start));
    } else {
      meter_.add(secondsBetween(start, SteadyClock::now()));
    }
    playing_ = !paused_;
    frameStart_ = start;
  }

  void present() {
    Size drawable;
    pv::drawableSize(drawable.width, drawable.height);
    picture_.showIn(drawable);
    pv::swapWindow();
  }

  // Where swaps do not wait for the display, frames are paced to at most 60 a second, so a
  // tiny picture does not spin the processor.
  bool frameIsDue() const { return pv::swapsAreSynchronised() || millisecondsToNextFrame() == 0; }

  int millisecondsToNextFrame() const {
    const double left = 1.0 / 60.0 - secondsBetween(frameStart_, SteadyClock::now());
    return left > 0.0 ? static_cast<int>(left * 1000.0) + 1 : 0;
  }

  int waitMilliseconds() const {
    if (paused_) return 50;  // also how often the shader folder is looked at
    return frameIsDue() ? 0 : millisecondsToNextFrame();
  }

  void updateTitle() {
    const std::string title = windowTitle(shown_, meter_.perSecond(), paused_, loop_);
    if (title == title_) return;
    pv::setTitle(title);
    title_ = title;
  }

  LiveShaders* shaders_;
  FileWatch* watch_;
  ShowRenderer renderer_;
  PictureTarget picture_;  // made after the renderer's targets: it takes over the screen slot
  MusicClock clock_;
  FrameMeter meter_;
  SteadyClock::time_point frameStart_ = SteadyClock::now();
  player::ShowTime shown_;
  bool paused_;
  bool loop_ = false;
  bool playing_ = false;  // the last frame was drawn while playing
  std::string title_;
};

}  // namespace

int runPreview(const PreviewSettings& settings) {
  refuseSizesBeyondMemory(settings.size, kDriverBytesBeforeOpening);
  std::optional<FileWatch> watch;
  std::optional<LiveShaders> shaders;
  if (!settings.watchFolder.empty()) {
    // Watched before the files are read, so that no save in between is missed.
    watch.emplace(settings.watchFolder, allShaderFiles());
    shaders.emplace(settings.watchFolder);
  }

  std::string why;
  if (pv::initVideo(why) != pv::VideoStatus::kReady) throw ToolError(why);
  const bool hasMusic = openMusic(settings);
  Size desktop;
  pv::desktopSize(desktop.width, desktop.height);
  const Size window = initialWindowSize(settings.size, desktop);
  if (!pv::openWindow(window.width, window.height, why)) throw ToolError(why);
  refuseSizesBeyondTheDriver(settings.size, "--size");
  pv::setTitle("showtool preview: building the show");

  int status = 0;
  {
    Preview preview(settings, shaders ? &*shaders : nullptr, watch ? &*watch : nullptr, hasMusic);
    status = preview.run();
  }
  pv::closeMusic();
  pv::closeWindow();
  return status;
}

}  // namespace showtool
