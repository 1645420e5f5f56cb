#include "tools/showtool/core/progress.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <utility>

namespace showtool {
namespace {

std::string clockText(double seconds) {
  const long total = std::lround(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
  return text;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

ProgressLine::ProgressLine(long long total, std::string unit, std::string rateUnit)
    : total_(total),
      unit_(std::move(unit)),
      rateUnit_(std::move(rateUnit)),
      terminal_(isatty(STDERR_FILENO) != 0),
      start_(std::chrono::steady_clock::now()) {}

ProgressLine::~ProgressLine() {
  if (onScreen_) std::fputs("\r\033[K", stderr);
}

void ProgressLine::update(long long done) {
  const double elapsed = secondsSince(start_);
  const bool finished = done == total_;
  // A step over before its first line shows none at all, not even its last: a failure that
  // follows at once then stands alone as its one line.
  if (finished ? !shownOnce_ : elapsed - lastShown_ < (terminal_ ? 0.25 : 5.0)) return;
  lastShown_ = elapsed;
  shownOnce_ = true;
  const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0.0;
  const double left = rate > 0 ? static_cast<double>(total_ - done) / rate : 0.0;
  std::fprintf(stderr, "%s%s %lld/%lld  %.1f %s  %s left%s", terminal_ ? "\r\033[K" : "", unit_.c_str(), done,
               total_, rate, rateUnit_.c_str(), clockText(left).c_str(), terminal_ && !finished ? "" : "\n");
  onScreen_ = terminal_ && !finished;
}

}  // namespace showtool
