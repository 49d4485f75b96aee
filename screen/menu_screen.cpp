// Drawing the menu screen and choosing an item with single keys.
#include "screen/menu_screen.h"

namespace frame {

namespace {
using platform::TextScreen;
namespace colour = platform::colour;

// Character 219 of code page 437, the full block.
constexpr char kFullBlock = '\xDB';

int ItemRow(int item) { return 5 + 2 * item; }

void WriteItem(MenuScreen& menu, int foreground, int background) {
  const int item = menu.highlightedItem();
  menu.screen.locate(menu.highlightRow(), MenuScreen::kItemColumn);
  menu.screen.colour(foreground, background);
  menu.screen.write(menu.definition.items[item - 1]);
}
}  // namespace

std::string CentredHeaderRow(const std::string& text) {
  const std::size_t width = TextScreen::kColumns;
  const std::size_t lead = text.size() < width ? (width - text.size()) / 2 : 0;
  std::string row = std::string(lead, ' ') + text;
  if (row.size() < width) row.append(width - row.size(), ' ');
  return row;
}

MenuScreen::MenuScreen(TextScreen& textScreen, platform::KeySource& keys, MenuDefinition menuDefinition)
    : screen(textScreen), keyboard(keys), definition(std::move(menuDefinition)) {}

void UnhighlightItem(MenuScreen& menu) { WriteItem(menu, colour::kBrightWhite, colour::kBlue); }

void HighlightItem(MenuScreen& menu) {
  WriteItem(menu, colour::kLightBlue, colour::kLightGrey);
  if (menu.definition.coloursAfterHighlight) {
    menu.screen.colour(menu.definition.coloursAfterHighlight->first, menu.definition.coloursAfterHighlight->second);
  }
}

void MenuScreen::draw() {
  if (definition.clearFirst) screen.clear();
  // The background: full blocks in blue. Each row is placed by the cursor,
  // so that the last block of row 24 leaves the cursor where it is and
  // nothing scrolls. The cells take blue behind the block as well, for
  // terminal fonts whose block leaves a gap.
  screen.locate(1, 1);
  screen.colour(colour::kBlue, colour::kBlue);
  const std::string blocks(TextScreen::kColumns, kFullBlock);
  for (int row = 1; row <= kBackgroundRows; ++row) {
    screen.locate(row, 1);
    screen.write(blocks);
  }
  screen.colour(colour::kYellow, colour::kLightGrey);
  for (std::size_t i = 0; i < definition.headerRows.size(); ++i) {
    screen.locate(static_cast<int>(i) + 1, 1);
    screen.write(CentredHeaderRow(definition.headerRows[i]));
  }
  screen.colour(colour::kBrightWhite, colour::kBlue);
  for (int item = 1; item <= 6; ++item) {
    screen.locate(ItemRow(item), kItemColumn);
    screen.write(definition.items[item - 1]);
  }
  highlightRow_ = kFirstItemRow;
  screen.locate(highlightRow_, kItemColumn);
  HighlightItem(*this);
}

void MenuScreen::highlightFirstItem() {
  UnhighlightItem(*this);
  highlightRow_ = kFirstItemRow;
  HighlightItem(*this);
}

int MenuScreen::choose() {
  for (;;) {
    screen.flush();
    const platform::KeyEvent key = keyboard.readKey();
    int choice = 0;
    if (key.isEnter()) {
      choice = highlightedItem();
    } else {
      const int value = platform::KeyNumericValue(key);
      if (value >= 1 && value <= 6) choice = value;
    }
    if (choice != 0) {
      UnhighlightItem(*this);
      highlightRow_ = ItemRow(choice);
      HighlightItem(*this);
      return choice;
    }
    if (key.isExtended(platform::key::kUp) || key.isExtended(platform::key::kDown)) {
      UnhighlightItem(*this);
      highlightRow_ += key.isExtended(platform::key::kUp) ? -2 : 2;
      if (highlightRow_ < kFirstItemRow) highlightRow_ = kLastItemRow;
      if (highlightRow_ > kLastItemRow) highlightRow_ = kFirstItemRow;
    }
    HighlightItem(*this);
  }
}

}  // namespace frame
