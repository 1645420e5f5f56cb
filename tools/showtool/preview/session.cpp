#include "tools/showtool/preview/session.h"

#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

#include "platform/preview.h"
#include "player/curves.h"
#include "player/frame_renderer.h"
#include "player/gpu_resources.h"
#include "show/timeline.h"
#include "tools/showtool/core/error.h"
#include "tools/showtool/preview/file_watch.h"
#include "tools/showtool/preview/live_shaders.h"
#include "tools/showtool/preview/navigation.h"
#include "tools/showtool/preview/picture_window.h"
#include "tools/showtool/preview/shader_files.h"
#include "tools/showtool/preview/uniform_replay.h"
#include "tools/showtool/render/memory_budget.h"
#include "tools/showtool/render/renderer.h"

namespace showtool {
namespace {

namespace pv = platform::preview;
using SteadyClock = std::chrono::steady_clock;

double secondsBetween(SteadyClock::time_point from, SteadyClock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Where playing stands: the music's position while the music plays, otherwise the wall clock
// going on from the last position known (music shorter than the show, or none).
class PlayClock {
 public:
  explicit PlayClock(bool hasMusic) : hasMusic_(hasMusic) {}

  void startAt(double seconds) {
    anchorSeconds_ = seconds;
    anchorTime_ = SteadyClock::now();
    if (hasMusic_) pv::playMusicFrom(seconds);
  }

  void stop() {
    if (hasMusic_) pv::pauseMusic();
  }

  double now() {
    const SteadyClock::time_point wall = SteadyClock::now();
    const double music = hasMusic_ ? pv::musicPosition() : -1.0;
    if (music >= 0.0) {
      anchorSeconds_ = music;
      anchorTime_ = wall;
      return music;
    }
    return anchorSeconds_ + secondsBetween(anchorTime_, wall);
  }

 private:
  bool hasMusic_;
  double anchorSeconds_ = 0.0;
  SteadyClock::time_point anchorTime_ = SteadyClock::now();
};

// Frames per second over the last few frame times.
class FrameMeter {
 public:
  void add(double seconds) {
    durations_[next_] = seconds;
    next_ = (next_ + 1) % kFrames;
    if (count_ < kFrames) ++count_;
  }
  double perSecond() const {
    double total = 0.0;
    for (int i = 0; i < count_; ++i) total += durations_[i];
    return total > 0.0 ? count_ / total : 0.0;
  }

 private:
  static constexpr int kFrames = 10;
  double durations_[kFrames] = {};
  int next_ = 0;
  int count_ = 0;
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

void refuseSizesBeyondTheDriver(Size size) {
  GLint maxTexture = 0, maxViewport[2] = {};
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
  if (size.width > maxTexture || size.height > maxTexture || size.width > maxViewport[0] ||
      size.height > maxViewport[1]) {
    throw ToolError("--size " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                    " exceeds what the GL driver renders (" + std::to_string(maxTexture) + " per side)");
  }
}

class Preview {
 public:
  // `shaders` and `watch` are both given (--watch) or both null.
  Preview(const PreviewSettings& settings, LiveShaders* shaders, FileWatch* watch, bool hasMusic)
      : size_(settings.size),
        shaders_(shaders),
        watch_(watch),
        clock_(hasMusic),
        paused_(settings.startPaused) {
    gpu_.screenWidth = size_.width;
    gpu_.screenHeight = size_.height;
    if (shaders_) {
      shaders_->buildAll(gpu_);
    } else {
      for (int i = 0; i < show::kProgramCount; ++i) player::buildProgram(gpu_, i);
    }
    replay_ = std::make_unique<UniformReplay>(gpu_);
    player::createRenderTargets(gpu_);
    picture_ = std::make_unique<PictureTarget>(gpu_);
    player::renderFrame(gpu_, 0.0f, 0.0f, true);  // fills the noise and lens-dirt textures
    throwOnGlError("the warm-up frame");
    shown_ = settings.start;
  }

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
    const int scene = player::findScene(from.beats);
    switch (event.key) {
      case pv::Key::kSpace:
        paused_ = !paused_;
        if (paused_) {
          clock_.stop();
        } else {
          clock_.startAt(from.seconds);
        }
        break;
      case pv::Key::kLeft:
      case pv::Key::kRight: {
        const int direction = event.key == pv::Key::kRight ? 1 : -1;
        if (!event.shift) {
          jump = stepBeats(from, direction);
        } else if (paused_) {
          jump = stepGridFrames(from, direction);
        }
        break;
      }
      case pv::Key::kUp:
        jump = sceneStart(scene - 1);
        break;
      case pv::Key::kDown:
        if (scene + 1 < show::kSceneCount) jump = sceneStart(scene + 1);
        break;
      case pv::Key::kHome:
        jump = showStart();
        break;
      case pv::Key::kL:
        loop_ = !loop_;
        break;
      default:
        break;
    }
  }

  // Rebuilds the programs whose files changed; true when any was replaced.
  bool reloadChangedShaders() {
    if (!watch_) return false;
    const std::vector<std::string> changed = watch_->changed();
    if (changed.empty()) return false;
    const std::vector<int> replaced = shaders_->reload(gpu_, changed);
    bool generators = false;
    for (int p : replaced) {
      replay_->programReplaced(p);
      generators = generators || p == 0 || p == 1;
    }
    // The noise and lens-dirt textures are made once at start-up; new generators remake them.
    if (generators) player::renderFrame(gpu_, 0.0f, 0.0f, true);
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
    replay_->prepareFor(time);
    player::renderFrame(gpu_, time.seconds, time.beats, false);
    throwOnGlError("rendering a frame");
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
    picture_->showIn(drawable);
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

  Size size_;
  LiveShaders* shaders_;
  FileWatch* watch_;
  player::GpuState gpu_;
  std::unique_ptr<UniformReplay> replay_;
  std::unique_ptr<PictureTarget> picture_;
  PlayClock clock_;
  FrameMeter meter_;
  SteadyClock::time_point frameStart_ = SteadyClock::now();
  player::ShowTime shown_{0.0f, 0.0f};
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
  refuseSizesBeyondTheDriver(settings.size);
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
