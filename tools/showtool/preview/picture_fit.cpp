#include "tools/showtool/preview/picture_fit.h"

#include <algorithm>

namespace showtool {

Size initialWindowSize(Size picture, Size desktop) {
  if (desktop.width <= 0 || desktop.height <= 0) return picture;
  const int scale =
      std::max(1, std::min(desktop.width * 3 / 4 / picture.width, desktop.height * 3 / 4 / picture.height));
  return {picture.width * scale, picture.height * scale};
}

Rect letterbox(Size picture, Size drawable) {
  if (drawable.width <= 0 || drawable.height <= 0) return {};
  // Compared as cross products so that the exact aspect needs no rounding.
  const long long wide = static_cast<long long>(drawable.width) * picture.height;
  const long long tall = static_cast<long long>(drawable.height) * picture.width;
  Rect r;
  if (wide >= tall) {  // the window is wider than the picture: bars left and right
    r.height = drawable.height;
    r.width = static_cast<int>(tall / picture.height);
  } else {
    r.width = drawable.width;
    r.height = static_cast<int>(wide / picture.width);
  }
  r.x = (drawable.width - r.width) / 2;
  r.y = (drawable.height - r.height) / 2;
  return r;
}

}  // namespace showtool
