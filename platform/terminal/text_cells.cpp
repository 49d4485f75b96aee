// Text cells and their cursor.
#include "platform/terminal/text_cells.h"

#include <algorithm>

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

}  // namespace frame::platform
