/*
 * Draws text in a built-in 3x5 bitmap font into an RGB byte buffer stored top row first. drawText
 * finds each character by a linear search of kGlyphs and enlarges every glyph cell to a scale x
 * scale block. It clips each pixel to the image and leaves unknown characters blank while still
 * advancing past them. textWidth gives the matching width, leaving out the spacing column after
 * the last glyph.
 */
#include "tools/showtool/media/font.h"

namespace showtool {
namespace {

struct Glyph {
  char character;
  const char* rows[kGlyphHeight];  // '#' is ink
};

constexpr Glyph kGlyphs[] = {
    {'0', {"###", "#.#", "#.#", "#.#", "###"}}, {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"###", "..#", "###", "#..", "###"}}, {'3', {"###", "..#", ".##", "..#", "###"}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'5', {"###", "#..", "###", "..#", "###"}},
    {'6', {"###", "#..", "###", "#.#", "###"}}, {'7', {"###", "..#", ".#.", ".#.", ".#."}},
    {'8', {"###", "#.#", "###", "#.#", "###"}}, {'9', {"###", "#.#", "###", "..#", "###"}},
    {'S', {".##", "#..", ".#.", "..#", "##."}}, {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'T', {"###", ".#.", ".#.", ".#.", ".#."}}, {'.', {"...", "...", "...", "...", ".#."}},
    {'-', {"...", "...", "###", "...", "..."}}, {':', {"...", ".#.", "...", ".#.", "..."}},
};

const Glyph* findGlyph(char c) {
  for (const Glyph& glyph : kGlyphs) {
    if (glyph.character == c) return &glyph;
  }
  return nullptr;
}

}  // namespace

int textWidth(const std::string& text, int scale) {
  // Each glyph advances 4 columns and the last loses its spacing column, so "12" at scale 2 is
  // (2*4-1)*2 = 14 pixels; empty text is 0.
  return text.empty() ? 0 : (static_cast<int>(text.size()) * kGlyphAdvance - 1) * scale;
}

void drawText(std::vector<std::uint8_t>& rgbTopDown, int width, int height, int x, int y,
              const std::string& text, int scale, std::array<std::uint8_t, 3> colour) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Glyph* glyph = findGlyph(text[i]);
    if (!glyph) continue;
    // The position depends only on the index, so a skipped character such as a space still leaves
    // a gap.
    const int left = x + static_cast<int>(i) * kGlyphAdvance * scale;
    for (int gy = 0; gy < kGlyphHeight * scale; ++gy) {
      for (int gx = 0; gx < kGlyphWidth * scale; ++gx) {
        // Dividing by scale maps each output pixel back to its glyph cell: at scale 3, output rows
        // 0 to 2 all read glyph row 0.
        if (glyph->rows[gy / scale][gx / scale] != '#') continue;
        const int px = left + gx, py = y + gy;
        // Clipping pixel by pixel lets text partly outside the image draw its visible part.
        if (px < 0 || py < 0 || px >= width || py >= height) continue;
        // Rows are stored top first, so pixel (px, py) starts at byte (py*width + px)*3.
        std::uint8_t* pixel = &rgbTopDown[(static_cast<std::size_t>(py) * width + px) * 3];
        pixel[0] = colour[0];
        pixel[1] = colour[1];
        pixel[2] = colour[2];
      }
    }
  }
}

}  // namespace showtool
