/*
 * Places the frames of one rate on the show's clock and picks the frames a capture span holds.
 * Frame n sits at n * den / num seconds. spanOf checks the requested bounds, finds the first frame
 * at or after `fromSeconds`, and counts on while frames stay before `toSeconds` and inside the
 * show. It throws UsageError when the span is outside the show, reversed, or holds no frame.
 */
#include "tools/showtool/plan/span.h"

#include <cmath>
#include <string>

#include "tools/showtool/core/error.h"
#include "tools/showtool/core/show_time.h"

namespace showtool {
namespace {

double exactFrameSeconds(long long n, FrameRate rate) {
  // The product n * den is formed in long long before any division, so a whole frame time is
  // exact. For example, 30000/1001 fps makes frame 30 sit at 30030 / 30000 = 1.001 s.
  return static_cast<double>(n * rate.den) / static_cast<double>(rate.num);
}

}  // namespace

double CaptureSpan::firstSeconds() const { return exactFrameSeconds(firstFrame, rate); }

double CaptureSpan::durationSeconds() const {
  return static_cast<double>(frameCount) * static_cast<double>(rate.den) / static_cast<double>(rate.num);
}

CaptureSpan spanOf(double fromSeconds, double toSeconds, FrameRate rate) {
  const std::string spanText = "span " + timeText(fromSeconds) + " to " + timeText(toSeconds) + " s";
  if (fromSeconds < 0.0 || fromSeconds >= player::kShowEndSeconds ||
      toSeconds > player::kShowEndSeconds + 1e-9) {
    throw UsageError(spanText + ": outside the show, which runs from 0 to " +
                     timeText(player::kShowEndSeconds) + " s (beat 222)");
  }
  if (!(toSeconds > fromSeconds)) throw UsageError(spanText + " is empty: --to must be after --from");
  CaptureSpan span;
  span.rate = rate;
  // The float estimate may land one frame late, so it is stepped back one and then advanced to the
  // first exact frame time at or after `fromSeconds`. At 60/1 with from 1.0, n goes 60 → 59 → 60.
  long long n = static_cast<long long>(std::floor(fromSeconds * rate.perSecond()));
  if (n > 0) --n;
  while (exactFrameSeconds(n, rate) < fromSeconds) ++n;
  span.firstFrame = n;
  // The last frame must also be one the renderer shows: its float beats below the end.
  while (exactFrameSeconds(n, rate) < toSeconds &&
         player::isInShow(player::timeOfFrame(n, rate.num, rate.den)))
    ++n;
  span.frameCount = n - span.firstFrame;
  // A span narrower than a frame can hold none: from 0.01 to 0.015 s at 60 fps starts at frame 1
  // (0.0167 s), which is already past `to`.
  if (span.frameCount == 0) {
    throw UsageError(spanText + " holds no frame at " + timeText(rate.perSecond()) + " frames per second");
  }
  return span;
}

}  // namespace showtool
