// Where the preview's playing stands: the music's position while the music plays, otherwise a
// steady clock going on from the last position known (music shorter than the show, or none).
// Plain arithmetic on seconds: the caller reads the clocks and drives the music.
//
//   showtool::PlayClock clock;
//   clock.startAt(12.0, wallSeconds());                        // and start the music there
//   double seconds = clock.now(wallSeconds(), musicPosition()); // -1: no music playing
#pragma once

namespace showtool {

class PlayClock {
 public:
  // Playing starts (again) at `showSeconds` when the wall clock reads `wallSeconds`.
  void startAt(double showSeconds, double wallSeconds) {
    anchorShow_ = showSeconds;
    anchorWall_ = wallSeconds;
  }

  // The show time now. A music position (>= 0) is taken as it is and becomes the point the
  // wall clock goes on from once the music ends.
  double now(double wallSeconds, double musicSeconds) {
    if (musicSeconds >= 0.0) startAt(musicSeconds, wallSeconds);
    return anchorShow_ + (wallSeconds - anchorWall_);
  }

 private:
  double anchorShow_ = 0.0;
  double anchorWall_ = 0.0;
};

}  // namespace showtool
