// Text cells drawn in the 8 x 16 font.
#include "platform/graphics/cell_drawing.h"

#include "platform/graphics/font_8x16.h"
#include "platform/graphics/graphics_screen.h"

namespace frame::platform {

// Repaints the whole pixel buffer on each call, looking up a glyph per cell and writing one colour
// number per pixel.
void DrawTextCells(const TextCells& cells, std::vector<std::uint8_t>& pixels) {
  constexpr int kWidth = GraphicsScreen::kWidth;
  // Sizes the buffer and clears old contents; the loops never reach the rows below the text, so
  // these keep this 0.
  pixels.assign(static_cast<std::size_t>(kWidth * GraphicsScreen::kHeight), 0);
  for (int row = 1; row <= TextCells::kRows; ++row) {
    for (int column = 1; column <= TextCells::kColumns; ++column) {
      const ColouredCell& cell = cells.cell(row, column);
      // Plain char may be signed, so without the cast codes above 127 could index before the
      // table.
      const auto& glyph = kFont8x16[static_cast<unsigned char>(cell.character)];
      const int left = (column - 1) * GraphicsScreen::kCellWidth;
      const int top = (row - 1) * GraphicsScreen::kCellHeight;
      for (int r = 0; r < GraphicsScreen::kCellHeight; ++r) {
        for (int b = 0; b < GraphicsScreen::kCellWidth; ++b) {
          // The top bit is the leftmost pixel: b = 0 tests 0x80, b = 7 tests 0x01.
          const bool on = (glyph[static_cast<std::size_t>(r)] & (0x80 >> b)) != 0;
          // Row 2, column 3 starts at top 16, left 16, so index 16 * 640 + 16 = 10256.
          pixels[static_cast<std::size_t>((top + r) * kWidth + left + b)] =
              static_cast<std::uint8_t>(on ? cell.foreground : cell.background);
        }
      }
    }
  }
}

}  // namespace frame::platform
