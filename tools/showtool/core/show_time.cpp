#include "tools/showtool/core/show_time.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tools/showtool/core/args.h"
#include "tools/showtool/core/error.h"

namespace showtool {
namespace {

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
                  valueText.c_str(), player::kShowEndBeats);
  } else {
    std::snprintf(line, sizeof line,
                  "%s %s: outside the show, which runs from 0 up to %.*g s (beat %g, not included)", option,
                  valueText.c_str(), std::clamp(digits + 1, 9, 17), player::kShowEndSeconds,
                  player::kShowEndBeats);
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

player::ShowTime timeAtSeconds(double seconds, const char* option, const std::string& typed) {
  if (!(seconds >= 0.0) || !(seconds < player::kShowEndSeconds)) outsideShow(option, seconds, false, typed);
  return player::timeNearestSeconds(seconds);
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
  if (milliseconds < 0 || !(seconds >= 0.0) || !(seconds < player::kShowEndSeconds))
    return timeAtSeconds(seconds, option, text);
  return player::timeNearestSeconds(player::showTimeAt(static_cast<std::uint32_t>(milliseconds)).seconds);
}

player::ShowTime timeAtBeat(double beats, const char* option, const std::string& typed) {
  if (!(beats >= 0.0) || !(beats < player::kShowEndBeats)) outsideShow(option, beats, true, typed);
  return player::timeNearestBeat(beats);
}

player::ShowTime timeAtBeatText(const std::string& text, const char* option) {
  return timeAtBeat(parseNumber(text, option), option, text);
}

}  // namespace showtool
