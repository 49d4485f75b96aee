// Cursor, colours and characters of the text screen as ANSI escape sequences.
#include "platform/terminal/text_screen.h"

#include <cerrno>
#include <ostream>

#include "platform/terminal/cp437.h"
#include "platform/terminal/device_errors.h"
#include "platform/terminal/text_cells.h"

namespace frame::platform {

namespace {
// The colour numbers count blue 1, green 2, red 4 (plus 8 for the bright
// half); ANSI counts red 1, green 2, blue 4.
int AnsiColour(int c) { return ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2); }
}  // namespace

std::string ColourSequence(int foreground, int background) {
  foreground &= 15;
  background &= 15;
  const int f = (foreground < 8 ? 30 : 90) + AnsiColour(foreground);
  const int b = (background < 8 ? 40 : 100) + AnsiColour(background);
  return "\x1b[0;" + std::to_string(f) + ";" + std::to_string(b) + "m";
}

void TextScreen::locate(int row, int column) {
  if (cells_ != nullptr) {
    cells_->locate(row, column);
    return;
  }
  *out_ << "\x1b[" << row << ';' << column << 'H';
}

void TextScreen::colour(int foreground, int background) {
  foreground_ = foreground & 15;
  background_ = background & 15;
  if (cells_ != nullptr) {
    cells_->colour(foreground_, background_);
    return;
  }
  *out_ << ColourSequence(foreground_, background_);
}

void TextScreen::write(std::string_view text) {
  if (cells_ != nullptr) {
    cells_->write(text);
    return;
  }
  *out_ << Cp437ToUtf8(text);
}

void TextScreen::lineEnd() {
  if (cells_ != nullptr) {
    cells_->lineEnd();
    return;
  }
  *out_ << "\r\n";
}

void TextScreen::clear() {
  if (cells_ != nullptr) {
    cells_->clear();
    return;
  }
  *out_ << "\x1b[2J\x1b[H";
}

void TextScreen::flush() {
  if (cells_ != nullptr) return;
  out_->flush();
  if (out_->good()) return;
  const int error = errno;
  out_->clear();
  if (error == EIO) throw RunTimeError(code::kDeviceIoError, Statement::Write, "CON");
  throw RefusedWrite(error, "CON");
}

}  // namespace frame::platform
