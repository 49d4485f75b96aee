// What the menu tests read off the screen: the item rows, the highlighted
// items, and text files of numbered lines.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tests/support/pty_terminal.h"

namespace frame::test_support {

inline constexpr std::array<int, 6> kMenuItemRows = {7, 9, 11, 13, 15, 17};
inline constexpr std::array<const char*, 6> kMainMenuItems = {" 1  INPUT FILE CREATION ", " 2  CHECK MODEL ",
                                                              " 3  RUN ANALYSIS ",        " 4  PLOT STRUCTURE ",
                                                              " 5  VIEW/PRINT OUTPUT ",   " 6  EXIT "};

// The items shown in the highlight colours, 9 on 7.
inline std::vector<int> HighlightedItems(const VirtualScreen& screen) {
  std::vector<int> items;
  for (int i = 0; i < 6; ++i) {
    const ScreenCell& cell = screen.cell(kMenuItemRows[i], 26);
    if (cell.foreground == 9 && cell.background == 7) items.push_back(i + 1);
  }
  return items;
}

// Lines " LINE from" to " LINE to", each ended by CR LF.
inline std::string NumberedLines(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += " LINE " + std::to_string(i) + "\r\n";
  return text;
}

// Whether rows from..24 are blank in 15 on 1's background.
inline bool PageRowsBlank(const VirtualScreen& s, int from) {
  for (int row = from; row <= 24; ++row) {
    if (!s.blank(row, 1, 80, 1)) return false;
  }
  return true;
}

}  // namespace frame::test_support
