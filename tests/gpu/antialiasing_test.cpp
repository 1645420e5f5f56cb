// The final anti-aliasing filter (program 20) on small synthetic images.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/gpu/post_pass_helpers.h"

namespace {

constexpr int kAntialiasingProgram = 20;

float luma(const post::Rgba& c) { return .299f * c[0] + .587f * c[1] + .114f * c[2]; }

// The filter over an image of width x height whose pixel (x, y) is colour(x, y).
rig::Image antialiased(int width, int height, const std::function<post::Rgba(int x, int y)>& colour) {
  static const rig::Program program = post::showProgram(kAntialiasingProgram);
  return rig::render(program.name, width, height, post::inputs({post::texture(width, height, colour)}));
}

// Luma comes from RGB alone: an image of one colour whose alpha changes from pixel to pixel is
// below every threshold, so each pixel is its own sample, alpha included, bit for bit.
TEST(Antialiasing, AlphaTakesNoPartInTheLuma) {
  constexpr int kSize = 9;
  const auto colour = [](int x, int y) {
    return post::Rgba{0.4f, 0.5f, 0.6f, static_cast<float>((x * 37 + y * 11) % 7) * 50 - 100};
  };
  const rig::Image out = antialiased(kSize, kSize, colour);
  // The border pixels' neighbours lie outside, in the clamped border.
  for (int y = 1; y < kSize - 1; ++y) {
    for (int x = 1; x < kSize - 1; ++x) EXPECT_EQ(out.at(x, y), colour(x, y)) << x << "," << y;
  }
}

// Below the minimum contrast nothing moves: flat areas, faint texture at any brightness, and
// different hues of equal luma.
TEST(Antialiasing, LowContrastPassesUnchanged) {
  constexpr int kSize = 12;
  struct Case {
    const char* name;
    post::Rgba (*colour)(int x, int y);
  } cases[] = {
      {"flat",
       [](int, int) {
         return post::Rgba{0.4f, 0.5f, 0.6f, 1};
       }},
      {"faint on black",
       [](int x, int y) {
         const float v = 0.08f * static_cast<float>((x * 7 + y * 3) % 5) / 4;
         return post::Rgba{v, v, v, 1};
       }},
      {"faint on bright",
       [](int x, int y) {
         const float v = 0.92f + 0.08f * static_cast<float>((x * 5 + y * 2) % 3) / 2;
         return post::Rgba{v, v, v, 1};
       }},
      {"equal-luma hues",
       [](int x, int y) {
         return (x + y) % 2 ? post::Rgba{1, 0, 0, 1} : post::Rgba{0, .299f / .587f, 0, 1};
       }},
  };
  for (const Case& c : cases) {
    const rig::Image out = antialiased(kSize, kSize, c.colour);
    // The border pixels' neighbour reads blend with the clamped sampling's black border.
    for (int y = 1; y < kSize - 1; ++y) {
      for (int x = 1; x < kSize - 1; ++x) {
        for (int ch = 0; ch < 4; ++ch)
          ASSERT_EQ(out.at(x, y)[ch], c.colour(x, y)[ch]) << c.name << " " << x << "," << y;
      }
    }
  }
}

// An isolated bright pixel: full sub-pixel contrast moves its sample 0.75 pixel toward the
// dark next row, keeping a quarter of the brightness.
TEST(Antialiasing, IsolatedBrightPixelMovesThreeQuartersOfAPixel) {
  constexpr int kSize = 9;
  const rig::Image out = antialiased(kSize, kSize, [](int x, int y) {
    return x == 4 && y == 4 ? post::Rgba{1, 0.8f, 0.6f, 1} : post::Rgba{0, 0, 0, 1};
  });
  EXPECT_NEAR(out.at(4, 4)[0], 0.25f, 1e-3f);
  EXPECT_NEAR(out.at(4, 4)[1], 0.2f, 1e-3f);
  EXPECT_NEAR(out.at(4, 4)[2], 0.15f, 1e-3f);
  EXPECT_EQ(out.at(4, 4)[3], 1.0f);
}

// A bright line between two neighbour lines of equal luma but different hue: the gradients tie,
// and the filter blends toward the S side, (0, +1) for a horizontal line and (+1, 0) for a
// vertical one, never toward the other.
TEST(Antialiasing, EqualGradientsTakeTheSSide) {
  constexpr int kSize = 16, kLine = 8;
  const post::Rgba white = {1, 1, 1, 1};
  const post::Rgba red = {0.5f, 0, 0, 1};                    // the N (or W) neighbour line
  const post::Rgba green = {0, 0.5f * .299f / .587f, 0, 1};  // the S (or E) one, same luma
  ASSERT_NEAR(luma(red), luma(green), 1e-6f);
  for (const bool horizontalLine : {true, false}) {
    const rig::Image out = antialiased(kSize, kSize, [&](int x, int y) {
      const int across = horizontalLine ? y : x;
      if (across == kLine) return white;
      if (across == kLine - 1) return red;
      if (across == kLine + 1) return green;
      return post::Rgba{0, 0, 0, 1};
    });
    for (int along = 4; along < 12; ++along) {
      const post::Rgba c = horizontalLine ? out.at(along, kLine) : out.at(kLine, along);
      // Moving toward green keeps red and blue equal and below green; toward red, red would lead.
      EXPECT_LT(c[2], 1.0f) << "the line pixel should move (horizontal " << horizontalLine << ")";
      EXPECT_NEAR(c[0], c[2], 1e-5f) << "horizontal " << horizontalLine << " at " << along;
      EXPECT_GT(c[1], c[0]) << "horizontal " << horizontalLine << " at " << along;
    }
  }
}

// A shallow black-and-white staircase: the span term does the work along the edge, and it
// never moves a sample by more than half a pixel, so no pixel changes by more than half the
// contrast (the sub-pixel term stays below that on such an edge).
TEST(Antialiasing, SpanTermMovesAtMostHalfAPixel) {
  constexpr int kWidth = 48, kHeight = 16;
  for (const bool steep : {false, true}) {
    const int w = steep ? kHeight : kWidth, h = steep ? kWidth : kHeight;
    auto colour = [steep](int x, int y) {
      const int along = steep ? y : x, across = steep ? x : y;
      const float v = across * 7 >= along + 28 ? 1.0f : 0.0f;
      return post::Rgba{v, v, v, 1};
    };
    const rig::Image out = antialiased(w, h, colour);
    float largestChange = 0;
    for (int y = 1; y < h - 1; ++y) {
      for (int x = 1; x < w - 1; ++x) {
        const float change = std::fabs(out.at(x, y)[0] - colour(x, y)[0]);
        ASSERT_LE(change, 0.5f + 1e-3f) << x << "," << y << " steep " << steep;
        largestChange = std::max(largestChange, change);
      }
    }
    EXPECT_GT(largestChange, 0.3f) << "the staircase should be smoothed (steep " << steep << ")";
  }
}

// A horizontal edge with two one-row steps: white from row 4 left of column 4, from row 5 up to
// column 9, from row 6 beyond. Along row 5 the search finds the ends of the middle segment, and
// the span term blends each pixel toward the black row below by 0.5 minus its distance to the
// nearer end over the segment's length (worked by hand from the filter's steps).
TEST(Antialiasing, SpanOffsetFollowsTheNearerEndOfTheEdge) {
  constexpr int kWidth = 16, kHeight = 10;
  auto colour = [](int x, int y) {
    const int edge = x < 4 ? 4 : x < 10 ? 5 : 6;
    const float v = y >= edge ? 1.0f : 0.0f;
    return post::Rgba{v, v, v, 1};
  };
  const rig::Image out = antialiased(kWidth, kHeight, colour);
  struct Expected {
    int x;
    float value;
  } expected[] = {
      {7, 1.0f - (0.5f - 2.5f / 7.0f)},  // ends 4.5 and 2.5 pixels away
      {8, 1.0f - (0.5f - 2.5f / 7.0f)},  // 4.5 and 2.5
      {9, 1.0f - (0.5f - 1.0f / 9.5f)},  // 8.5 and 1.0
  };
  for (const Expected& e : expected) {
    EXPECT_NEAR(out.at(e.x, 5)[0], e.value, 5e-3f) << "column " << e.x;
  }
  // Below the edge the span is not good (both sides dark) and only the small sub-pixel term acts.
  EXPECT_NEAR(out.at(7, 4)[0], std::pow((3 - 2 / 3.0f) / 9, 2) * 0.75f, 5e-3f);
}

// An edge that runs straight to the left for the whole search and steps up at column 32: the
// left end is never found and stops after the last step, 20.5 pixels out, while the right end
// is found at the step. The span blend follows from those two distances.
TEST(Antialiasing, AnEndNeverFoundStopsTwentyAndAHalfPixelsOut) {
  constexpr int kWidth = 40, kHeight = 10;
  auto colour = [](int x, int y) {
    const float v = y >= (x < 32 ? 5 : 6) ? 1.0f : 0.0f;
    return post::Rgba{v, v, v, 1};
  };
  const rig::Image out = antialiased(kWidth, kHeight, colour);
  struct Expected {
    int x;
    float rightEnd;  // where the search finds the step, in pixels from the pixel centre
  } expected[] = {
      {28, 4.5f},  // found at the third read
      {24, 8.5f},  // found at the fourth, the last read
  };
  for (const Expected& e : expected) {
    const float span = 0.5f - e.rightEnd / (e.rightEnd + 20.5f);
    EXPECT_NEAR(out.at(e.x, 5)[0], 1.0f - span, 5e-3f) << "column " << e.x;
  }
}

}  // namespace
