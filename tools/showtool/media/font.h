// A tiny built-in bitmap font (3 x 5 pixels per glyph) for labels on contact sheets: digits,
// a few capitals, '.', '-', ':' and space. Unknown characters draw as blanks.
//
//   showtool::drawText(pixels, width, height, x, y, "S10 B122", 2, {230, 230, 230});
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace showtool {

inline constexpr int kGlyphWidth = 3;
inline constexpr int kGlyphHeight = 5;
inline constexpr int kGlyphAdvance = 4;  // glyph plus one column of space

// Width in pixels of `text` drawn at `scale`.
int textWidth(const std::string& text, int scale);

// Draws into an RGB image stored top row first; pixels outside the image are skipped.
void drawText(std::vector<std::uint8_t>& rgbTopDown, int width, int height, int x, int y,
              const std::string& text, int scale, std::array<std::uint8_t, 3> colour);

}  // namespace showtool
