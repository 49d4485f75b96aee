// The graphics screen: the world window's pixels, solid lines, text cells
// with the 8 x 16 glyphs, scrolling, the read-back of a point, and the
// free-format numbers and line input the plot reads with; the text screen
// held as cells for the plot's window, against what a terminal shows.
#include "platform/graphics/graphics_screen.h"

#include <gtest/gtest.h>

#include <cmath>

#include "draw/plot.h"
#include "platform/graphics/cell_drawing.h"
#include "platform/graphics/font_8x16.h"
#include "platform/graphics/graphics_display.h"
#include "platform/terminal/cp437.h"
#include "screen/free_format_file.h"
#include "screen/menu_screen.h"
#include "tests/support/draw_support.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/test_support.h"

namespace frame::platform {
namespace {

using draw::test_support::WorldPixel;

GraphicsScreen PlotScreen() {
  GraphicsScreen screen;
  screen.clear();
  screen.window(0, 0, 800, 600);
  return screen;
}

TEST(GraphicsScreen, TheWorldWindowPutsItsCornersOnTheCornerPixels) {
  const GraphicsScreen screen = PlotScreen();
  struct Case {
    double x, y;
    PixelPoint pixel;
  };
  const Case cases[] = {
      {0, 0, {0, 479}},       {800, 600, {639, 0}},   {0, 600, {0, 0}},
      {800, 0, {639, 479}},   {400, 320, {320, 224}},  // 319.5 goes right; 223.53 to 224
      {1.25, 598.75, {1, 1}}, {639, 599, {510, 1}},   {30, 30, {24, 455}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(screen.pixelOf(c.x, c.y), c.pixel) << c.x << "," << c.y;
    EXPECT_EQ(WorldPixel(c.x, c.y), c.pixel) << c.x << "," << c.y;
  }
}

TEST(GraphicsScreen, LinesCoverEveryPixelBetweenTheirEnds) {
  GraphicsScreen screen = PlotScreen();
  screen.line(100, 300, 300, 300, 14);  // horizontal
  screen.line(500, 100, 500, 200, 9);   // vertical
  screen.line(700, 500, 700, 500, 4);   // a single point
  const PixelPoint h1 = WorldPixel(100, 300), h2 = WorldPixel(300, 300);
  const PixelPoint v1 = WorldPixel(500, 200), v2 = WorldPixel(500, 100);
  int lit = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      int expected = 0;
      if (y == h1.y && x >= h1.x && x <= h2.x) expected = 14;
      if (x == v1.x && y >= v1.y && y <= v2.y) expected = 9;
      if (PixelPoint{x, y} == WorldPixel(700, 500)) expected = 4;
      ASSERT_EQ(screen.pixel(x, y), expected) << x << "," << y;
      lit += expected != 0;
    }
  }
  EXPECT_EQ(lit, (h2.x - h1.x + 1) + (v2.y - v1.y + 1) + 1);
  EXPECT_TRUE(screen.hasLines());
}

TEST(GraphicsScreen, ADiagonalLineStepsOnePixelAtATime) {
  GraphicsScreen screen;
  screen.clear();
  screen.line(10, 10, 20, 15, 2);  // pixel co-ordinates until a window is set
  for (int x = 10; x <= 20; ++x) {
    int inColumn = 0;
    for (int y = 0; y < 480; ++y) inColumn += screen.pixel(x, y) == 2;
    EXPECT_EQ(inColumn, 1) << x;
  }
  EXPECT_EQ(screen.pixel(10, 10), 2);
  EXPECT_EQ(screen.pixel(20, 15), 2);
}

TEST(GraphicsScreen, LinesLeaveTheScreenWithoutHarm) {
  GraphicsScreen screen = PlotScreen();
  screen.line(-1e9, 300, 1e9, 300, 5);
  screen.line(-100, -100, -50, -50, 6);  // wholly outside
  const PixelPoint p = WorldPixel(0, 300);
  for (int x = 0; x < 640; ++x) EXPECT_EQ(screen.pixel(x, p.y), 5);
  for (int y = 0; y < 480; ++y) EXPECT_EQ(screen.pixel(0, y) == 6, false);
}

TEST(GraphicsScreen, TextCellsHoldTheGlyphInTheColourOnBlack) {
  GraphicsScreen screen = PlotScreen();
  screen.line(0, 0, 800, 600, 14);  // under the text
  screen.line(0, 600, 800, 0, 14);
  screen.colour(3);
  screen.locate(30, 25);
  screen.write("\xDB\xED");
  // Row 30 is pixel rows 464 to 479; column 25 pixel columns 192 to 199.
  for (int r = 0; r < 16; ++r) {
    for (int b = 0; b < 8; ++b) {
      EXPECT_EQ(screen.pixel(192 + b, 464 + r), 3);  // the full block fills its cell
      const bool on = (kFont8x16[237][static_cast<std::size_t>(r)] & (0x80 >> b)) != 0;
      EXPECT_EQ(screen.pixel(200 + b, 464 + r), on ? 3 : 0);
    }
  }
  EXPECT_EQ(screen.cell(30, 26).character, '\xED');
  EXPECT_EQ(screen.cursorColumn(), 27);
  // The phi has dots: the font is there.
  int dots = 0;
  for (const auto row : kFont8x16[237]) dots += row != 0;
  EXPECT_GT(dots, 4);
}

TEST(GraphicsScreen, TheLastColumnWrapsOnlyWhenMoreFollows) {
  GraphicsScreen screen = PlotScreen();
  screen.line(0, 300, 800, 300, 14);
  const std::vector<std::uint8_t> before = screen.pixels();
  screen.locate(30, 79);
  screen.write("ab");
  EXPECT_TRUE(screen.wrapPending());
  EXPECT_EQ(screen.cursorRow(), 30);
  // Nothing moved: the drawing's row is where it was.
  const PixelPoint p = WorldPixel(0, 300);
  EXPECT_EQ(screen.pixel(10, p.y), 14);
  screen.write("c");  // now the screen moves up one text row
  EXPECT_EQ(screen.pixel(10, p.y - 16), 14);
  EXPECT_EQ(screen.pixel(10, p.y), 0);
  EXPECT_EQ(screen.cell(29, 80).character, 'b');
  EXPECT_EQ(screen.cell(30, 1).character, 'c');
}

TEST(GraphicsScreen, ALineEndOnRow30MovesTheScreenUp) {
  GraphicsScreen screen = PlotScreen();
  screen.locate(30, 1);
  screen.write("Q");
  screen.lineEnd();
  EXPECT_EQ(screen.cell(29, 1).character, 'Q');
  EXPECT_EQ(screen.cell(30, 1).character, ' ');
  EXPECT_EQ(screen.cursorRow(), 30);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(GraphicsScreen, PointReadsThePixelAWorldPointFallsOn) {
  GraphicsScreen screen = PlotScreen();
  const PixelPoint p = WorldPixel(250, 125);
  screen.setPixel(p.x, p.y, 12);
  EXPECT_EQ(screen.point(250, 125), 12);
  EXPECT_EQ(screen.point(250.5, 125.5), 12);  // the same pixel
  EXPECT_EQ(screen.point(255, 125), 0);
  EXPECT_EQ(screen.point(-10, 125), 0);  // outside
}

// The plot's menu drawn into cells holds, cell by cell, the characters and
// colours that a terminal shows for the same menu written as escape
// sequences; the cells' picture has each glyph in its colours, row 1 at the
// top.
TEST(TextCells, TheMenuInCellsIsTheMenuATerminalShows) {
  Keyboard noKeys(-1);
  std::ostringstream out;
  TextScreen terminal(out);
  MenuScreen(terminal, noKeys, draw::PlotMenuDefinition()).draw();
  frame::test_support::VirtualScreen shown;
  shown.feed(out.str());
  TextCells cells;
  TextScreen window(cells);
  MenuScreen(window, noKeys, draw::PlotMenuDefinition()).draw();
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const ColouredCell& cell = cells.cell(row, column);
      const frame::test_support::ScreenCell& seen = shown.cell(row, column);
      ASSERT_EQ(Cp437ToUnicode(static_cast<unsigned char>(cell.character)), seen.ch) << row << "," << column;
      ASSERT_EQ(cell.foreground, seen.foreground) << row << "," << column;
      ASSERT_EQ(cell.background, seen.background) << row << "," << column;
    }
  }
  std::vector<std::uint8_t> pixels;
  DrawTextCells(cells, pixels);
  ASSERT_EQ(pixels.size(), 640u * 480);
  // Row 7, column 26: the blank before "1" in the highlight, 9 on 7; the
  // "1" at column 27 in the font's glyph.
  EXPECT_EQ(pixels[static_cast<std::size_t>(6 * 16 * 640 + 25 * 8)], 7);
  const auto& one = kFont8x16['1'];
  for (int r = 0; r < 16; ++r) {
    for (int b = 0; b < 8; ++b) {
      const bool on = (one[static_cast<std::size_t>(r)] & (0x80 >> b)) != 0;
      EXPECT_EQ(pixels[static_cast<std::size_t>((6 * 16 + r) * 640 + 26 * 8 + b)], on ? 9 : 7) << r << "," << b;
    }
  }
  for (std::size_t i = 400 * 640; i < pixels.size(); ++i) ASSERT_EQ(pixels[i], 0) << i;
}

TEST(TextCells, ColumnEightyWrapsOnlyWhenMoreFollowsAndRowTwentyFiveScrolls) {
  TextCells cells;
  cells.locate(24, 1);
  cells.colour(15, 1);
  cells.write(std::string(80, 'A'));
  EXPECT_EQ(cells.cursorRow(), 24);
  EXPECT_EQ(cells.cursorColumn(), 80);
  cells.write("B");
  EXPECT_EQ(cells.cell(25, 1).character, 'B');
  cells.locate(1, 1);
  cells.write("TOP");
  cells.locate(25, 80);
  cells.write("CD");
  // The screen moved up by one row: row 24 holds what row 25 held.
  EXPECT_EQ(cells.cell(24, 1).character, 'B');
  EXPECT_EQ(cells.cell(24, 80).character, 'C');
  EXPECT_EQ(cells.cell(25, 1).character, 'D');
  EXPECT_EQ(cells.cell(23, 1).character, 'A');
  EXPECT_NE(cells.cell(1, 1).character, 'T');
  cells.clear();
  EXPECT_EQ(cells.cell(12, 40), (ColouredCell{' ', 15, 1}));
  EXPECT_EQ(cells.cursorRow(), 1);
  EXPECT_EQ(cells.cursorColumn(), 1);
}

TEST(FreeFormatNumbers, TheNumberAtTheStartOfAField) {
  struct Case {
    const char* text;
    float value;
    std::size_t length;
  };
  const Case cases[] = {
      {"12", 12, 2}, {"-.5", -0.5f, 3},   {"+3.25X", 3.25f, 5}, {"1.5E2", 150, 5},      {"1D-1", 0.1f, 4},
      {"7E", 7, 1},  {"120.000", 120, 7}, {"5.5.5", 5.5f, 3},   {"0.000001", 1e-6f, 8}, {"1e-99999", 0.0f, 8},
  };
  for (const Case& c : cases) {
    const LeadingNumber n = ParseLeadingNumber(c.text);
    ASSERT_TRUE(n.value.has_value()) << c.text;
    EXPECT_FLOAT_EQ(*n.value, c.value) << c.text;
    EXPECT_EQ(n.length, c.length) << c.text;
  }
  for (const char* none : {"", "X", "-", ".", "+.E5", " 5"}) EXPECT_FALSE(ParseLeadingNumber(none).value) << none;
  for (const char* huge : {"1E39", "-4E38", "1E99999999"}) {
    const LeadingNumber n = ParseLeadingNumber(huge);
    EXPECT_TRUE(n.outOfRange) << huge;
    EXPECT_FALSE(n.value) << huge;
  }
  EXPECT_FLOAT_EQ(*ParseLeadingNumber("3.4E38").value, 3.4e38f);
}

TEST(FreeFormatNumbers, FieldsEndAtBlanksCommasAndLineEnds) {
  frame::test_support::ScratchDirectory scratch;
  // A joint record, then commas, an empty line, a field with letters after
  // its number, two fields run together, and a number at the very end.
  frame::test_support::WriteFile(
      "F.TXT", "    1   -10.000      .000     4.000    1\r\n7,8 , 9\r\n\r\n2.5kg 3\r\n123456.000\r\n-4");
  FreeFormatFile file("F.TXT");
  const float expected[] = {1, -10, 0, 4, 1, 7, 8, 9, 0, 2.5f, 3, 123456, -4};
  for (const float e : expected) EXPECT_FLOAT_EQ(file.readNumber(), e);
  EXPECT_RUN_TIME_ERROR(file.readNumber(), code::kEndOfFile);
}

TEST(FreeFormatNumbers, TitleLinesAreSkippedWholeAndBigNumbersRefused) {
  frame::test_support::ScratchDirectory scratch;
  frame::test_support::WriteFile("F.TXT", "    2\r\n 12 TITLE, WITH 3 NUMBERS\r\n\r\n 5 1E40\r\n");
  FreeFormatFile file("F.TXT");
  EXPECT_EQ(file.readNumber(), 2);
  file.skipLine();
  file.skipLine();
  EXPECT_EQ(file.readNumber(), 5);
  EXPECT_RUN_TIME_ERROR(file.readNumber(), code::kRealOutOfRange);
  EXPECT_RUN_TIME_ERROR(file.skipLine(), code::kEndOfFile);
}

// A display whose keys are a fixed text.
class TypedDisplay : public GraphicsDisplay {
 public:
  explicit TypedDisplay(std::string keys) : keys_(std::move(keys)) {}
  void enterGraphicsMode(const GraphicsScreen&) override {}
  void enterTextMode() override {}
  KeyEvent readKey(const GraphicsScreen&) override {
    if (at_ >= keys_.size()) throw RunTimeError(frame::code::kEndOfFile, Statement::Read, "CON");
    return KeyEvent::Ordinary(keys_[at_++]);
  }
  void discardTyped() override {}

 private:
  std::string keys_;
  std::size_t at_ = 0;
};

TEST(GraphicsLineInput, EchoesEditsAndKeepsTheCursorOnTheLine) {
  GraphicsScreen screen = PlotScreen();
  screen.locate(30, 10);
  TypedDisplay display("12Y\bX\r");
  EXPECT_EQ(ReadGraphicsLine(screen, display), "12X");
  EXPECT_EQ(screen.cursorRow(), 30);
  EXPECT_EQ(screen.cursorColumn(), 13);
  EXPECT_EQ(frame::draw::test_support::RowText(screen, 30, 10, 13), "12X ");
}

TEST(GraphicsLineInput, AFullRowTakesNoMoreCharacters) {
  GraphicsScreen screen = PlotScreen();
  screen.locate(30, 78);
  TypedDisplay display("abcde\b\bZ\r");
  EXPECT_EQ(ReadGraphicsLine(screen, display), "aZ");
  EXPECT_EQ(frame::draw::test_support::RowText(screen, 30, 78, 80), "aZ ");
  EXPECT_EQ(screen.cell(29, 80).character, ' ');  // nothing scrolled
}

}  // namespace
}  // namespace frame::platform
