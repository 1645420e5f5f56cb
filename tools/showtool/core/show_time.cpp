#include "tools/showtool/core/show_time.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "player/curves.h"
#include "show/timeline.h"
#include "tools/showtool/core/args.h"
#include "tools/showtool/core/error.h"

namespace showtool {
namespace {

// "+ 0.0f" turns -0 into 0, so that "--beat -0" is time 0 rather than "-0 s".
player::ShowTime fromFloatSeconds(float seconds) {
  seconds += 0.0f;
  return {seconds, seconds * player::kBeatsPerSecond};
}

// A request below the end can still round onto it: the float seconds nearest 158.57142 s have
// beats of exactly 222.0f. Such a request takes the last float time inside the show, as a
// capture's last frame does.
player::ShowTime stepBackIntoShow(player::ShowTime time) {
  while (time.seconds > 0.0f && !isInShow(time)) time = fromFloatSeconds(std::nextafter(time.seconds, 0.0f));
  return time;
}

// Refused values are at or past the end (or negative), so the end is printed with a digit more
// than the value needs: "158.5714286 ... up to 158.57142857 s" shows at once which is larger.
// The value is echoed as typed where there is a text, so that 44 digits stay 44 digits.
[[noreturn]] void outsideShow(const char* option, double value, bool inBeats, const std::string& typed) {
  const std::string valueText = typed.empty() ? timeText(value) : typed;
  int digits = 0;
  for (char c : valueText.substr(0, valueText.find_first_of("eE"))) digits += c >= '0' && c <= '9';
  char line[240];
  if (inBeats) {
    std::snprintf(line, sizeof line,
                  "%s %s: outside the show, which runs from beat 0 up to beat %g (not included)", option,
                  valueText.c_str(), kShowEndBeats);
  } else {
    std::snprintf(line, sizeof line,
                  "%s %s: outside the show, which runs from 0 up to %.*g s (beat %g, not included)", option,
                  valueText.c_str(), std::clamp(digits + 1, 9, 17), kShowEndSeconds, kShowEndBeats);
  }
  throw UsageError(line);
}

}  // namespace

std::string timeText(double value) {
  value += 0.0;
  char text[40];
  // Start with the whole-number digits, so that 160 prints as "160", not "1.6e+02".
  const int wholeDigits = std::fabs(value) >= 1.0 ? static_cast<int>(std::log10(std::fabs(value))) + 1 : 1;
  for (int precision = wholeDigits <= 17 ? wholeDigits : 1; precision <= 17; ++precision) {
    std::snprintf(text, sizeof text, "%.*g", precision, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

int sceneAt(float beats) { return player::findScene(beats); }

bool isInShow(player::ShowTime time) { return time.seconds >= 0.0f && player::findScene(time.beats) >= 0; }

player::ShowTime timeAtSeconds(double seconds, const char* option, const std::string& typed) {
  if (!(seconds >= 0.0) || !(seconds < kShowEndSeconds)) outsideShow(option, seconds, false, typed);
  return stepBackIntoShow(fromFloatSeconds(static_cast<float>(seconds)));
}

long long wholeMilliseconds(const std::string& text) {
  std::size_t at = text[0] == '+' || text[0] == '-' ? 1 : 0;
  const std::size_t dot = text.find('.');
  const std::string whole = text.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
  std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
  const auto decimal = [](const std::string& digits) {
    return digits.find_first_not_of("0123456789") == std::string::npos;
  };
  if ((whole.empty() && fraction.empty()) || !decimal(whole) || !decimal(fraction) || fraction.size() > 3 ||
      whole.size() > 9) {
    return -1;
  }
  fraction.resize(3, '0');
  return (whole.empty() ? 0 : std::atoll(whole.c_str())) * 1000 + std::atoll(fraction.c_str());
}

std::string secondsText(float seconds) {
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(seconds));
  std::string shown = text;
  // A float that is a short decimal but not the player's time at that millisecond, such as
  // 0.875 reached by --beat: a fourth decimal keeps it from reading back as the tick.
  if (wholeMilliseconds(shown) >= 0 && timeAtSecondsText(shown).seconds != seconds) {
    shown += shown.find('.') == std::string::npos
                 ? ".0000"
                 : std::string(4 - (shown.size() - shown.find('.') - 1), '0');
  }
  return shown;
}

player::ShowTime timeAtSecondsText(const std::string& text, const char* option) {
  const double seconds = parseNumber(text, option);
  const long long milliseconds = wholeMilliseconds(text);
  if (milliseconds < 0 || !(seconds >= 0.0) || !(seconds < kShowEndSeconds))
    return timeAtSeconds(seconds, option, text);
  const player::ShowTime tick = player::showTimeAt(static_cast<std::uint32_t>(milliseconds));
  return stepBackIntoShow(fromFloatSeconds(tick.seconds));
}

player::ShowTime timeAtBeat(double beats, const char* option, const std::string& typed) {
  if (!(beats >= 0.0) || !(beats < kShowEndBeats)) outsideShow(option, beats, true, typed);
  const float wanted = static_cast<float>(beats);
  // Not every float beat is reachable as seconds x 1.4: look at the floats around the
  // quotient and keep the one whose beats land nearest.
  float candidate = static_cast<float>(beats / kExactBeatsPerSecond);
  for (int i = 0; i < 4 && candidate > 0.0f; ++i) candidate = std::nextafter(candidate, 0.0f);
  player::ShowTime best = fromFloatSeconds(candidate);
  for (int i = 0; i < 8; ++i) {
    candidate = std::nextafter(candidate, 1e9f);
    const player::ShowTime time = fromFloatSeconds(candidate);
    const double distance = std::fabs(static_cast<double>(time.beats) - wanted);
    const double bestDistance = std::fabs(static_cast<double>(best.beats) - wanted);
    if (distance < bestDistance || (distance == bestDistance && time.beats > best.beats)) best = time;
  }
  return stepBackIntoShow(best);
}

player::ShowTime timeAtBeatText(const std::string& text, const char* option) {
  return timeAtBeat(parseNumber(text, option), option, text);
}

player::ShowTime timeOfFrame(long long n, long long rateNum, long long rateDen) {
  return fromFloatSeconds(
      static_cast<float>(static_cast<double>(n * rateDen) / static_cast<double>(rateNum)));
}

player::ShowTime gridFrameTime(int n) {
  const long long milliseconds = static_cast<long long>(n) * 1000 / kGridFramesPerSecond;
  return player::showTimeAt(static_cast<std::uint32_t>(milliseconds));
}

int lastGridFrameOfScene(int scene) {
  // The grid is walked once: about 9500 frames, a few microseconds each.
  static const std::array<int, show::kSceneCount> lastFrames = [] {
    std::array<int, show::kSceneCount> frames;
    frames.fill(-1);
    for (int n = 0;; ++n) {
      const int m = player::findScene(gridFrameTime(n).beats);
      if (m < 0) break;
      frames[m] = n;
    }
    return frames;
  }();
  return scene >= 0 && scene < show::kSceneCount ? lastFrames[scene] : -1;
}

double placeInScene(int scene, double beats) {
  const show::SceneDesc& desc = show::SceneTable[scene];
  return std::clamp((beats - desc.startBeat) / (desc.endBeat - desc.startBeat), 0.0, 1.0);
}

double secondsAtPlace(int scene, double place) {
  const show::SceneDesc& desc = show::SceneTable[scene];
  return (desc.startBeat + place * (desc.endBeat - desc.startBeat)) / kExactBeatsPerSecond;
}

}  // namespace showtool
