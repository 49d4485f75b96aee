// The 80 x 25 text screen held as cells, for a display that draws it itself
// (the plot's window): each cell a code page 437 character in a foreground
// and a background colour, and the cursor. The graphics part draws them
// (platform/graphics/cell_drawing.h).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace frame::platform {

struct ColouredCell {
  char character = ' ';
  int foreground = 7;
  int background = 0;
  friend bool operator==(const ColouredCell&, const ColouredCell&) = default;
};

class TextCells {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  TextCells();

  // The cursor at row, column (from 1).
  void locate(int row, int column);
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  void colour(int foreground, int background);
  // Writes characters at the cursor in the current colours. A character in
  // column 80 leaves the cursor there; the next one goes to the next row.
  void write(std::string_view text);
  // Column 1 of the next row; on row 25 the screen moves up by one row.
  void lineEnd();
  // Every cell blank in the current colours; the cursor home.
  void clear();

  const ColouredCell& cell(int row, int column) const { return cells_[Index(row, column)]; }
  // Counts the changes, so that a display can tell whether to draw again.
  unsigned long changes() const { return changes_; }

 private:
  static std::size_t Index(int row, int column) {
    return static_cast<std::size_t>((row - 1) * kColumns + (column - 1));
  }
  void scrollUp();

  std::vector<ColouredCell> cells_;
  int row_ = 1, column_ = 1;
  bool pendingWrap_ = false;
  int foreground_ = 7, background_ = 0;
  unsigned long changes_ = 0;
};

}  // namespace frame::platform
