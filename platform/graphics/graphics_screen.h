// The 640 x 480 graphics screen of the plot in 16 colours: a framebuffer of
// colour numbers, a world window that maps world co-ordinates (y upwards)
// onto the pixels, solid lines, text in 8 x 16 cells on rows 1 to 30, and the
// read-back of a point's colour. What shows the framebuffer to the user (a
// window, or picture files) is graphics_display.h.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace frame::platform {

// A pixel of the framebuffer: column from the left, row from the top.
struct PixelPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// What a text cell holds: the code page 437 character last written there
// and its colour (an empty cell holds a blank).
struct TextCell {
  char character = ' ';
  int colour = 0;
};

// The red, green and blue values of the 16 colours.
struct Rgb {
  std::uint8_t red, green, blue;
};
extern const std::array<Rgb, 16> kPalette;

class GraphicsScreen {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  static constexpr int kCellWidth = 8;
  static constexpr int kCellHeight = 16;
  static constexpr int kTextRows = kHeight / kCellHeight;   // 30
  static constexpr int kTextColumns = kWidth / kCellWidth;  // 80

  GraphicsScreen();

  // Every pixel black (colour 0), every text cell empty, the cursor at row 1,
  // column 1; what is drawn next is a new drawing.
  void clear();

  // The world window: (x1, y1) is the bottom-left corner of the screen and
  // (x2, y2) the top-right one, y growing upwards. Until it is set, world
  // co-ordinates are pixel co-ordinates (0, 0 the top-left pixel).
  void window(double x1, double y1, double x2, double y2);
  // The pixel a world point falls on: the corners of the window are the
  // centres of the corner pixels, and a point takes the nearest pixel
  // (halves towards the right and the bottom).
  PixelPoint pixelOf(double x, double y) const;

  // The current colour of lines and text, 0 to 15.
  void colour(int c) { colour_ = c & 15; }
  int colour() const { return colour_; }

  // A solid line between two world points, both end pixels included; the
  // parts outside the screen are left out.
  void line(double x1, double y1, double x2, double y2, int colour);
  // The colour of the pixel a world point falls on; 0 outside the screen.
  int point(double x, double y) const;

  int pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y * kWidth + x)]; }
  void setPixel(int x, int y, int colour);
  // The colour numbers of all pixels, row by row from the top.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }

  // The text cursor, row 1 to 30, column 1 to 80.
  void locate(int row, int column);
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  // Whether a character filled column 80 and the next one goes to the next
  // row.
  bool wrapPending() const { return pendingWrap_; }
  // Writes code page 437 characters at the cursor in the current colour:
  // each fills its cell, glyph in the colour on black. After column 80 the
  // next character goes to the next row; below row 30 the screen moves up
  // by one text row.
  void write(std::string_view text);
  // CR LF: column 1 of the next row; on row 30 the screen moves up.
  void lineEnd();
  const TextCell& cell(int row, int column) const { return cells_[Cell(row, column)]; }

  // Which drawing the screen holds: counts the clears.
  unsigned drawing() const { return drawing_; }
  // Whether a line has been drawn since the last clear.
  bool hasLines() const { return hasLines_; }
  // Counts every change of a pixel or a cell, so that a display can tell
  // whether the screen changed since it last showed it.
  unsigned long changes() const { return changes_; }

 private:
  static std::size_t Cell(int row, int column) {
    return static_cast<std::size_t>((row - 1) * kTextColumns + (column - 1));
  }
  void put(char c);
  void scrollUp();

  std::vector<std::uint8_t> pixels_;
  std::vector<TextCell> cells_;
  double x1_ = 0, y1_ = kHeight - 1, x2_ = kWidth - 1, y2_ = 0;
  int colour_ = 15;
  int row_ = 1, column_ = 1;
  bool pendingWrap_ = false;
  unsigned drawing_ = 0;
  bool hasLines_ = false;
  unsigned long changes_ = 0;
};

}  // namespace frame::platform
