// Where the show's picture goes in the preview window: its first size, and its place in a
// window of any size (arithmetic only, so that CPU tests check it without GL).
//
//   const showtool::Rect r = showtool::letterbox(picture, drawable);  // then blit into r
#pragma once

#include "tools/showtool/core/args.h"

namespace showtool {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The picture scaled by the largest whole number that keeps it within three quarters of the
// desktop, and at least 1; the picture's own size when the desktop's is unknown.
Size initialWindowSize(Size picture, Size desktop);

// The largest rectangle of the picture's aspect inside the drawable, centred.
Rect letterbox(Size picture, Size drawable);

}  // namespace showtool
