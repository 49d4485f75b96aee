// The menu screen of the two menu programs: a block background, a header
// band, six items and a highlight bar that the arrow keys move; Enter takes
// the highlighted item, a digit from 1 to 6 takes that item at once.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/keyboard.h"
#include "platform/terminal/text_screen.h"

namespace frame {

// What a program shows on its menu screen.
struct MenuDefinition {
  // The header band from row 1: each text centred in 80 columns ("" is a
  // blank row).
  std::vector<std::string> headerRows;
  // The six item texts, with their own leading and trailing blanks.
  std::array<std::string, 6> items;
  // The plot comes from its graphics screen: the text screen is cleared first.
  bool clearFirst = false;
  // The colours HighlightItem leaves behind, when not those of the highlight.
  std::optional<std::pair<int, int>> coloursAfterHighlight;
};

// A header row: floor((80 - length) / 2) blanks, the text, blanks to column 80.
std::string CentredHeaderRow(const std::string& text);

class MenuScreen {
 public:
  static constexpr int kItemColumn = 26;
  static constexpr int kFirstItemRow = 7;
  static constexpr int kLastItemRow = 17;
  static constexpr int kBackgroundRows = 24;

  MenuScreen(platform::TextScreen& screen, platform::KeySource& keyboard, MenuDefinition definition);

  // Builds the whole screen (background, header band, items) and
  // highlights item 1.
  void draw();
  // Waits for keys until an item is chosen and returns its number, 1 to 6;
  // the chosen item is then the highlighted one.
  int choose();
  // Moves the highlight back to item 1 without drawing the screen again:
  // the highlighted item is written back plain first.
  void highlightFirstItem();

  // The highlight row, one of 7, 9, ..., 17.
  int highlightRow() const { return highlightRow_; }
  int highlightedItem() const { return (highlightRow_ - 5) / 2; }

  platform::TextScreen& screen;
  platform::KeySource& keyboard;
  const MenuDefinition definition;

 private:
  friend void UnhighlightItem(MenuScreen& menu);
  friend void HighlightItem(MenuScreen& menu);
  int highlightRow_ = kFirstItemRow;
};

// The item at the highlight row in 15 on 1.
void UnhighlightItem(MenuScreen& menu);
// The item at the highlight row in 9 on 7.
void HighlightItem(MenuScreen& menu);

}  // namespace frame
