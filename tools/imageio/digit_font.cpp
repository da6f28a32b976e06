/*
 * Stamps short numbers into an RGB picture: each set bit of a character's glyph becomes a square
 * of scale x scale pixels, written straight over what was there. The grey drawDigits passes its
 * shade on as three equal channels, so the colour version does all the drawing. textWidth counts
 * characters with the same spacing as the drawing loop, which lets a caller place a label before
 * drawing it.
 */
#include "digit_font.h"

namespace ostrel::imageio {

namespace {

// Each character's seven rows, the top first; bit 4 is the leftmost dot.
constexpr std::uint8_t glyphs[11][7] = {
    {0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e},  // 0
    {0x04, 0x0c, 0x04, 0x04, 0x04, 0x04, 0x0e},  // 1
    {0x0e, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1f},  // 2
    {0x1f, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0e},  // 3
    {0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02},  // 4
    {0x1f, 0x10, 0x1e, 0x01, 0x01, 0x11, 0x0e},  // 5
    {0x06, 0x08, 0x10, 0x1e, 0x11, 0x11, 0x0e},  // 6
    {0x1f, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},  // 7
    {0x0e, 0x11, 0x11, 0x0e, 0x11, 0x11, 0x0e},  // 8
    {0x0e, 0x11, 0x11, 0x0f, 0x01, 0x02, 0x0c},  // 9
    {0x00, 0x00, 0x00, 0x1f, 0x00, 0x00, 0x00},  // -
};

const std::uint8_t *glyphOf(char c) {
  if (c >= '0' && c <= '9') return glyphs[c - '0'];
  if (c == '-') return glyphs[10];
  return nullptr;
}

}  // namespace

int textWidth(const std::string &text, int scale) {
  if (text.empty()) return 0;
  const int n = static_cast<int>(text.size());
  // There is no gap after the last character: three characters at scale 2 take 2 * (3 * 5 + 2 * 1)
  // = 34 pixels.
  return scale * (n * DigitFont::width + (n - 1) * DigitFont::gap);
}

void drawDigits(RgbImage &picture, const std::string &text, int left, int top, int scale,
                std::uint8_t shade) {
  drawDigits(picture, text, left, top, scale, shade, shade, shade);
}

void drawDigits(RgbImage &picture, const std::string &text, int left, int top, int scale,
                std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  for (std::size_t n = 0; n < text.size(); ++n) {
    const std::uint8_t *glyph = glyphOf(text[n]);
    if (glyph == nullptr) continue;
    // Counted from n, not from the glyphs drawn, so a character without a glyph still takes up its
    // place.
    const int x0 = left + static_cast<int>(n) * scale * (DigitFont::width + DigitFont::gap);
    for (int row = 0; row < DigitFont::height; ++row)
      for (int column = 0; column < DigitFont::width; ++column) {
        // Column 0 tests bit 4, so a row of 0x11 lights columns 0 and 4.
        if (!((glyph[row] >> (DigitFont::width - 1 - column)) & 1)) continue;
        for (int dy = 0; dy < scale; ++dy)
          for (int dx = 0; dx < scale; ++dx) {
            const int x = x0 + column * scale + dx, y = top + row * scale + dy;
            if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) continue;
            std::uint8_t *p =
                picture.pixels.data() + (static_cast<std::size_t>(y) * picture.width + x) * 3;
            p[0] = red, p[1] = green, p[2] = blue;
          }
      }
  }
}

}  // namespace ostrel::imageio
