// Text cells, their cursor and their drawing in the 8 x 16 font.
#include "platform/text_cells.h"

#include <algorithm>

#include "platform/font_8x16.h"
#include "platform/graphics_screen.h"

namespace frame::platform {

TextCells::TextCells() : cells_(static_cast<std::size_t>(kRows * kColumns)) {}

void TextCells::locate(int row, int column) {
  row_ = std::clamp(row, 1, kRows);
  column_ = std::clamp(column, 1, kColumns);
  pendingWrap_ = false;
}

void TextCells::colour(int foreground, int background) {
  foreground_ = foreground & 15;
  background_ = background & 15;
}

void TextCells::write(std::string_view text) {
  for (const char c : text) {
    if (pendingWrap_) lineEnd();
    cells_[Index(row_, column_)] = {c, foreground_, background_};
    ++changes_;
    if (column_ == kColumns) {
      pendingWrap_ = true;
    } else {
      ++column_;
    }
  }
}

void TextCells::lineEnd() {
  pendingWrap_ = false;
  column_ = 1;
  if (row_ == kRows) {
    scrollUp();
  } else {
    ++row_;
  }
}

void TextCells::scrollUp() {
  std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kColumns, cells_.end(), ColouredCell{' ', foreground_, background_});
  ++changes_;
}

void TextCells::clear() {
  std::fill(cells_.begin(), cells_.end(), ColouredCell{' ', foreground_, background_});
  row_ = column_ = 1;
  pendingWrap_ = false;
  ++changes_;
}

void DrawTextCells(const TextCells& cells, std::vector<std::uint8_t>& pixels) {
  constexpr int kWidth = GraphicsScreen::kWidth;
  pixels.assign(static_cast<std::size_t>(kWidth * GraphicsScreen::kHeight), 0);
  for (int row = 1; row <= TextCells::kRows; ++row) {
    for (int column = 1; column <= TextCells::kColumns; ++column) {
      const ColouredCell& cell = cells.cell(row, column);
      const auto& glyph = kFont8x16[static_cast<unsigned char>(cell.character)];
      const int left = (column - 1) * GraphicsScreen::kCellWidth;
      const int top = (row - 1) * GraphicsScreen::kCellHeight;
      for (int r = 0; r < GraphicsScreen::kCellHeight; ++r) {
        for (int b = 0; b < GraphicsScreen::kCellWidth; ++b) {
          const bool on = (glyph[static_cast<std::size_t>(r)] & (0x80 >> b)) != 0;
          pixels[static_cast<std::size_t>((top + r) * kWidth + left + b)] =
              static_cast<std::uint8_t>(on ? cell.foreground : cell.background);
        }
      }
    }
  }
}

}  // namespace frame::platform
