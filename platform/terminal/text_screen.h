// The 80 x 25 text screen of the menu programs on a terminal that takes ANSI
// escape sequences: direct cursor positioning, the 16 text colours, and the
// characters of code page 437.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace frame::platform {

// The 16 text colours by their numbers.
namespace colour {
inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kGreen = 2;
inline constexpr int kCyan = 3;
inline constexpr int kLightGrey = 7;
inline constexpr int kLightBlue = 9;
inline constexpr int kYellow = 14;
inline constexpr int kBrightWhite = 15;
}  // namespace colour

// The escape sequence that selects foreground f on background b (0 to 15):
// every other attribute is reset, so colours left by another program do not
// mix in.
std::string ColourSequence(int foreground, int background);

class TextCells;

// The text screen on a terminal, written as escape sequences to a stream, or
// held as cells that a window draws.
class TextScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  explicit TextScreen(std::ostream& out) : out_(&out) {}
  explicit TextScreen(TextCells& cells) : cells_(&cells) {}

  // Puts the cursor at row, column (from 1).
  void locate(int row, int column);
  // Sets foreground on background; the second form keeps the background.
  void colour(int foreground, int background);
  void colour(int foreground) { colour(foreground, background_); }
  int foreground() const { return foreground_; }
  int background() const { return background_; }

  // Writes code page 437 characters at the cursor in the current colours.
  // Control bytes show as their symbols; line ends are lineEnd.
  void write(std::string_view text);
  // CR LF: the cursor goes to column 1 of the next row.
  void lineEnd();
  // Clears the whole screen in the current colours; the cursor goes home.
  void clear();

  // Sends what is written to the terminal. A refused write raises
  // RunTimeError on "CON". Cells are drawn by their display when it next
  // waits for a key.
  void flush();

 private:
  std::ostream* out_ = nullptr;
  TextCells* cells_ = nullptr;
  int foreground_ = colour::kLightGrey;
  int background_ = colour::kBlack;
};

}  // namespace frame::platform
