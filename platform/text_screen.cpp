// Cursor, colours and characters of the text screen as ANSI escape sequences.
#include "platform/text_screen.h"

#include <cerrno>
#include <ostream>

#include "platform/cp437.h"
#include "platform/device_errors.h"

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

void TextScreen::locate(int row, int column) { out_ << "\x1b[" << row << ';' << column << 'H'; }

void TextScreen::colour(int foreground, int background) {
  foreground_ = foreground & 15;
  background_ = background & 15;
  out_ << ColourSequence(foreground_, background_);
}

void TextScreen::write(std::string_view text) { out_ << Cp437ToUtf8(text); }

void TextScreen::lineEnd() { out_ << "\r\n"; }

void TextScreen::clear() { out_ << "\x1b[2J\x1b[H"; }

void TextScreen::flush() {
  out_.flush();
  if (out_.good()) return;
  const int error = errno;
  out_.clear();
  if (error == EIO) throw RunTimeError(code::kDeviceIoError, Statement::Write, "CON");
  throw RefusedWrite(error, "CON");
}

}  // namespace frame::platform
