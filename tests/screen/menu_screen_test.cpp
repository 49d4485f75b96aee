// The menu screen, the page view of a text file with its free-format fields,
// and the error halt report, in process: keys come through a pipe, the
// screen is read back through a terminal of our own.
#include "screen/menu_screen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <sstream>

#include "menu/main_menu.h"
#include "platform/terminal/device_errors.h"
#include "screen/error_halt_screen.h"
#include "screen/free_format_file.h"
#include "tests/support/menu_support.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/test_support.h"

namespace frame::menu {
namespace {

using test_support::HighlightedItems;
using test_support::NumberedLines;
using test_support::PageRowsBlank;
using test_support::ScratchDirectory;
using test_support::VirtualScreen;
using test_support::WriteFile;

// The main menu's screen over a string, with keys typed into a pipe.
struct MenuFixture {
  std::ostringstream out;
  platform::TextScreen screen{out};
  int keys[2] = {-1, -1};
  std::unique_ptr<platform::Keyboard> keyboard;
  std::unique_ptr<MainMenuState> state;

  MenuFixture() {
    EXPECT_EQ(::pipe(keys), 0);
    keyboard = std::make_unique<platform::Keyboard>(keys[0]);
    state = std::make_unique<MainMenuState>(screen, *keyboard);
    // The colours a choice on the menu leaves.
    screen.colour(15, 1);
  }
  ~MenuFixture() {
    ::close(keys[0]);
    if (keys[1] >= 0) ::close(keys[1]);
  }
  // Types keys, and with last, no more after them.
  void type(std::string_view bytes, bool last = true) {
    EXPECT_EQ(::write(keys[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    if (last) {
      ::close(keys[1]);
      keys[1] = -1;
    }
  }
  VirtualScreen shown() const {
    VirtualScreen s;
    s.feed(out.str());
    return s;
  }
};

TEST(MenuScreen, DrawShowsBackgroundHeaderAndItemsWithItemOneHighlighted) {
  MenuFixture f;
  f.state->menu.draw();
  const VirtualScreen s = f.shown();
  for (int row = 1; row <= 4; ++row) {
    for (int c = 1; c <= 80; ++c) {
      ASSERT_EQ(s.cell(row, c).foreground, 14);
      ASSERT_EQ(s.cell(row, c).background, 7);
    }
  }
  EXPECT_EQ(s.text(2), std::string(23, ' ') + "3-D FINITE ELEMENT FRAME ANALYSIS" + std::string(24, ' '));
  EXPECT_EQ(s.text(1), std::string(80, ' '));
  const std::string blocks = [] {
    std::string b;
    for (int i = 0; i < 80; ++i) b += "\u2588";
    return b;
  }();
  for (int row = 5; row <= 24; ++row) {
    if (row >= 7 && row <= 17 && row % 2 == 1) continue;
    EXPECT_EQ(s.text(row), blocks) << "row " << row;
    EXPECT_EQ(s.cell(row, 1).foreground, 1);
  }
  for (int i = 0; i < 6; ++i) {
    const int row = test_support::kMenuItemRows[i];
    const int end = 25 + static_cast<int>(std::string(test_support::kMainMenuItems[i]).size());
    EXPECT_EQ(s.text(row, 26, end), test_support::kMainMenuItems[i]);
    // The bar is exactly as wide as the text; the background follows.
    EXPECT_EQ(s.text(row, end + 1, end + 1), "\u2588");
    EXPECT_EQ(s.text(row, 25, 25), "\u2588");
    EXPECT_EQ(s.cell(row, end).foreground, i == 0 ? 9 : 15);
    EXPECT_EQ(s.cell(row, end).background, i == 0 ? 7 : 1);
  }
  EXPECT_EQ(HighlightedItems(s), std::vector<int>{1});
  for (int c = 1; c <= 80; ++c) EXPECT_FALSE(s.cell(25, c).written);
  EXPECT_EQ(s.scrolls(), 0);
}

TEST(MenuScreen, ChooseByArrowsEnterAndDigits) {
  struct Case {
    std::string keys;
    int choice;
  };
  const Case cases[] = {
      {"\r", 1},
      {"\x1b[A\r", 6},  // Up on item 1 wraps to item 6
      {"\x1b[B\x1b[B\r", 3},
      {"\x1b[A\x1b[B\x1b[B\r", 2},
      {"\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\r", 1},  // Down on item 6 wraps to item 1
      {"4", 4},
      {"\x1b[B\x1b[B\x1b[B6", 6},  // a digit takes its item wherever the highlight is
      {"\x1b[A\x1b[A"
       "1",
       1},
      // Keys that mean nothing leave the highlight where it is.
      {"\x1b[B"
       "0789xQ \x1b[C\x1b[D\x1bOP\x1b[15~\x1b\x1b[5~\r",
       2},
  };
  for (const Case& c : cases) {
    MenuFixture f;
    f.state->menu.draw();
    f.type(c.keys);
    EXPECT_EQ(f.state->menu.choose(), c.choice) << testing::PrintToString(c.keys);
    // The chosen item is the highlighted one, and the only one.
    EXPECT_EQ(HighlightedItems(f.shown()), std::vector<int>{c.choice});
    EXPECT_EQ(f.state->menu.highlightRow(), 5 + 2 * c.choice);
  }
}

TEST(MenuScreen, ChoosingAgainWithoutDrawingStartsFromItemOne) {
  MenuFixture f;
  f.state->menu.draw();
  f.type("3", false);
  EXPECT_EQ(f.state->menu.choose(), 3);
  f.state->menu.highlightFirstItem();
  EXPECT_EQ(HighlightedItems(f.shown()), std::vector<int>{1});
  f.type("\r");
  EXPECT_EQ(f.state->menu.choose(), 1);
}

TEST(MenuScreen, TheEndOfTheKeysIsAReadPastTheEnd) {
  MenuFixture f;
  f.state->menu.draw();
  f.type("\x1b[B");
  EXPECT_RUN_TIME_ERROR(f.state->menu.choose(), frame::code::kEndOfFile);
}

// Every field of a file, read until its end.
std::vector<std::string> Fields(const std::string& bytes) {
  WriteFile("FIELDS.TXT", bytes);
  FreeFormatFile file("FIELDS.TXT");
  std::vector<std::string> fields;
  while (!file.atEnd()) fields.push_back(file.readTextField());
  return fields;
}

TEST(FreeFormatFile, TextFields) {
  ScratchDirectory dir;
  using V = std::vector<std::string>;
  struct Case {
    std::string bytes;
    V fields;
  };
  const Case cases[] = {
      {"", V{}},
      {" 12,  3.5 ,x\r\n", V{"12", "3.5", "x"}},
      {"ONE\r\n\r\nTWO\r\n", V{"ONE", "", "TWO"}},
      {"   \r\nA", V{"", "A"}},
      {"\t  LEAD AND TRAIL   \r\n", V{"LEAD AND TRAIL"}},
      {"\"TITLE, QUOTED\"  \r\nNEXT\r\n", V{"TITLE, QUOTED", "NEXT"}},
      {"\"A\" , B\r\n", V{"A", "B"}},
      {"\"TWO\r\nLINES\"\r\n", V{"TWO\r\nLINES"}},
      {"\"OPEN TO THE END", V{"OPEN TO THE END"}},
      {"  FORCE \"X\" AXIS\r\n", V{"FORCE \"X\" AXIS"}},
      {",,\r\n", V{"", "", ""}},
      {"UNIX\nLINES\n", V{"UNIX", "LINES"}},
      {"CR\rONLY", V{"CR", "ONLY"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Fields(c.bytes), c.fields) << testing::PrintToString(c.bytes);
}

TEST(FreeFormatFile, BlanksBeforeTheEndAreAReadPastTheEnd) {
  ScratchDirectory dir;
  WriteFile("LAST.TXT", "A\r\n   ");
  FreeFormatFile file("LAST.TXT");
  EXPECT_EQ(file.readTextField(), "A");
  EXPECT_FALSE(file.atEnd());
  EXPECT_RUN_TIME_ERROR(file.readTextField(), frame::code::kEndOfFile);
}

TEST(FreeFormatFile, AMissingFileIsNotFound) {
  ScratchDirectory dir;
  EXPECT_RUN_TIME_ERROR(FreeFormatFile("ERRORS.FEA"), frame::code::kFileMissing);
}

// The screen as the first page left it: the output up to the clearing of
// the second page.
VirtualScreen FirstPage(const std::string& output) {
  const std::string pageStart = "\x1b[1;1H" + std::string(80, ' ');
  const std::size_t first = output.find(pageStart);
  VirtualScreen s;
  s.feed(output.substr(0, output.find(pageStart, first + 1)));
  return s;
}

TEST(ShowTextFile, FortyLinesAreTwoFullPagesAndAnEmptyThird) {
  ScratchDirectory dir;
  WriteFile("ERRORS.FEA", NumberedLines(1, 40));
  {
    // Two keys are not enough: the third page waits for its own.
    MenuFixture f;
    f.type("  ");
    EXPECT_RUN_TIME_ERROR(ShowTextFile(*f.state, "ERRORS.FEA"), frame::code::kEndOfFile);
    const VirtualScreen s = f.shown();
    for (int row = 1; row <= 24; ++row) EXPECT_TRUE(s.blank(row, 1, 80, 1)) << row;
  }
  MenuFixture f;
  f.type("   ");
  ShowTextFile(*f.state, "ERRORS.FEA");
  EXPECT_EQ(f.shown().scrolls(), 0);
}

TEST(ShowTextFile, APageShowsTwentyFieldsOneARow) {
  ScratchDirectory dir;
  WriteFile("KVSTIFF.OUT",
            " TITLE\r\n 12,  3.5 ,x\r\n\"QUOTED, AS TYPED\"\r\n  AXIS \"X\"\r\n\r\n" + NumberedLines(6, 30));
  MenuFixture f;
  f.screen.locate(25, 1);
  f.screen.write("ROW 25");
  f.type("x");
  // The first page is on the screen once the key wait has taken its key;
  // the second wait then meets the end of the keys.
  EXPECT_RUN_TIME_ERROR(ShowTextFile(*f.state, "KVSTIFF.OUT"), frame::code::kEndOfFile);
  const VirtualScreen s = FirstPage(f.out.str());
  const char* const rows[] = {"TITLE", "12", "3.5", "x", "QUOTED, AS TYPED", "AXIS \"X\"", "", "LINE 6"};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(s.text(i + 1, 1, 20), (std::string(rows[i]) + std::string(20, ' ')).substr(0, 20));
  EXPECT_EQ(s.text(20, 1, 8), "LINE 18 ");
  EXPECT_TRUE(s.blank(21, 1, 80, 1));
  EXPECT_EQ(s.cell(1, 1).foreground, 15);
  EXPECT_EQ(s.cell(1, 1).background, 1);
  EXPECT_EQ(s.text(25, 1, 6), "ROW 25");
}

TEST(ShowTextFile, AnEmptyFileIsOneBlankPage) {
  ScratchDirectory dir;
  WriteFile("ERRORS.FEA", "");
  MenuFixture f;
  f.type("\r");
  ShowTextFile(*f.state, "ERRORS.FEA");
  const VirtualScreen s = f.shown();
  for (int row = 1; row <= 24; ++row) EXPECT_TRUE(s.blank(row, 1, 80, 1));
}

TEST(ShowTextFile, ALongFieldContinuesOnTheNextRows) {
  ScratchDirectory dir;
  // 19 short fields, then one of 200 characters: rows 20 to 22, and the
  // line end after it; then a second page.
  WriteFile("ERRORS.FEA", NumberedLines(1, 19) + std::string(200, 'W') + "\r\n");
  MenuFixture f;
  f.type("  ");
  ShowTextFile(*f.state, "ERRORS.FEA");
  const VirtualScreen s = FirstPage(f.out.str());
  EXPECT_EQ(s.text(20), std::string(80, 'W'));
  EXPECT_EQ(s.text(22, 1, 41), std::string(40, 'W') + " ");
}

TEST(ClearMessageRows, BlanksSeventyEightColumnsOfRowsNineteenToTwentyThree) {
  MenuFixture f;
  f.state->menu.draw();
  ClearMessageRows(f.screen);
  const VirtualScreen s = f.shown();
  for (int row = 19; row <= 23; ++row) {
    EXPECT_TRUE(s.blank(row, 1, 78, 1)) << row;
    EXPECT_EQ(s.text(row, 79, 80), "\u2588\u2588");
  }
  EXPECT_EQ(s.text(24, 1, 1), "\u2588");
  EXPECT_EQ(s.cursorRow(), 20);
  EXPECT_EQ(s.cursorColumn(), 1);
}

TEST(ShellCommand, ACommandLongerThan124CharactersIsAnIllegalFunctionCall) {
  MenuFixture f;
  EXPECT_RUN_TIME_ERROR(ShellCommand(*f.state, std::string(125, 'A')), platform::code::kIllegalFunctionCall);
}

TEST(ErrorHaltScreen, TheReportNamesTheModuleAndTheAddress) {
  const RunTimeError missing(frame::code::kFileMissing, Statement::Open, "ERRORS.FEA");
  const std::string report = ErrorHaltReport("KVMENU", missing);
  EXPECT_TRUE(std::regex_match(
      report, std::regex("\r\nFile not found in module KVMENU   at address [0-9A-F]{4}:[0-9A-F]{4}\r\n")))
      << report;
  EXPECT_EQ(ModuleName("KVDRAW"), "KVDRAW  ");
  // The same statement gives the same address.
  EXPECT_EQ(ErrorHaltReport("KVMENU", missing), report);
}

TEST(ErrorHaltScreen, TextsOfTheErrors) {
  struct Case {
    int code;
    const char* text;
  };
  const Case cases[] = {
      {frame::code::kFileMissing, "File not found"},
      {frame::code::kEndOfFile, "Input past end of file"},
      {frame::code::kNoMemory, "Out of memory"},
      {platform::code::kIllegalFunctionCall, "Illegal function call"},
      {frame::code::kDiskFull, "Disk full"},
      {frame::code::kWriteAccessDenied, "Permission denied"},
      {platform::code::kDeviceFault, "Device fault"},
      {platform::code::kDeviceIoError, "Device I/O error"},
      {frame::code::kInvalidReal, "Unprintable error"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorHaltText(c.code), c.text);
}

}  // namespace
}  // namespace frame::menu
