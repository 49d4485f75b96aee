// The terminal in line mode for the data entry: whole typed lines with the
// system's line editing and echo, whatever mode the terminal was left in.
#pragma once

#include <termios.h>

namespace frame::platform {

// While it lives, standard input, when it is a terminal, reads whole lines
// with echo and Enter as a line end; the mode found is restored at its end.
// A program that reads single keys (the menu) may hand the terminal over
// without echo or line editing.
class TerminalLineMode {
 public:
  TerminalLineMode();
  ~TerminalLineMode();
  TerminalLineMode(const TerminalLineMode&) = delete;
  TerminalLineMode& operator=(const TerminalLineMode&) = delete;

 private:
  bool changed_ = false;
  termios found_{};
};

}  // namespace frame::platform
