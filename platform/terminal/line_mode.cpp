// Line mode of the terminal on standard input.
#include "platform/terminal/line_mode.h"

#include <unistd.h>

namespace frame::platform {

TerminalLineMode::TerminalLineMode() {
  if (::isatty(STDIN_FILENO) == 0 || ::tcgetattr(STDIN_FILENO, &found_) != 0) return;
  termios line = found_;
  // Lines edited by the system and echoed as typed; Enter (a CR from the
  // keyboard) ends the line and its echo returns to column 1, where the
  // next screen record starts; Ctrl-C ends the program.
  line.c_lflag |= ICANON | ECHO | ECHOE | ECHOK | ISIG;
  line.c_iflag |= ICRNL;
  line.c_iflag &= ~static_cast<tcflag_t>(INLCR | IGNCR);
  line.c_oflag |= OPOST | ONLCR;
  if (line.c_lflag == found_.c_lflag && line.c_iflag == found_.c_iflag && line.c_oflag == found_.c_oflag) return;
  changed_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &line) == 0;
}

TerminalLineMode::~TerminalLineMode() {
  if (changed_) ::tcsetattr(STDIN_FILENO, TCSANOW, &found_);
}

}  // namespace frame::platform
