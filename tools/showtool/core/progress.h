// Progress of a long step on stderr: "frame 120/4758  3.1 fps  1:02 left". On a terminal the
// line is rewritten in place a few times a second and erased if the step ends early (so that
// an error stands alone); elsewhere (logs, batch jobs) a plain line every few seconds. A step
// that ends before its first line is due (a quarter second, or five in a log) shows nothing.
//
//   showtool::ProgressLine progress(total, "frame", "fps");
//   progress.update(done);   // the last update (done == total) ends the line
#pragma once

#include <chrono>
#include <string>

namespace showtool {

class ProgressLine {
 public:
  // `unit` names what is counted ("frame"), `rateUnit` its rate ("fps").
  ProgressLine(long long total, std::string unit, std::string rateUnit);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void update(long long done);

 private:
  long long total_;
  std::string unit_;
  std::string rateUnit_;
  bool terminal_;
  std::chrono::steady_clock::time_point start_;
  double lastShown_ = 0.0;
  bool onScreen_ = false;
  bool shownOnce_ = false;
};

}  // namespace showtool
