// Single-key mode of the terminal and its restoration on every way out.
#include "platform/terminal/terminal.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace frame::platform {

namespace {
// What the terminal was before the program took it.
struct termios savedModes;
volatile sig_atomic_t modesSaved = 0;
volatile sig_atomic_t inKeyMode = 0;
bool exitHandlerSet = false;

const int kEndingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// Escape sequences: cursor hidden / shown; the text window on rows 1 to 24
// or on the whole screen, with the cursor kept where it is (setting the
// window moves it home); the terminal's own colours.
constexpr char kHideCursor[] = "\x1b[?25l";
constexpr char kShowCursor[] = "\x1b[?25h";
constexpr char kMenuWindow[] =
    "\x1b"
    "7\x1b[1;24r\x1b"
    "8";
constexpr char kWholeWindow[] =
    "\x1b"
    "7\x1b[r\x1b"
    "8";
constexpr char kOwnColours[] = "\x1b[0m";

void WriteOut(const char* text) {
  std::size_t length = std::strlen(text);
  while (length > 0) {
    const ssize_t put = ::write(STDOUT_FILENO, text, length);
    if (put <= 0) return;
    text += put;
    length -= static_cast<std::size_t>(put);
  }
}

// Safe in a signal handler: termios and write only.
void PutModesBack(bool colours) {
  if (modesSaved) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &savedModes);
  if (::isatty(STDOUT_FILENO)) {
    WriteOut(kWholeWindow);
    WriteOut(kShowCursor);
    if (colours) WriteOut(kOwnColours);
  }
  inKeyMode = 0;
}

void OnEndingSignal(int signal) {
  PutModesBack(true);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void OnExit() {
  if (!inKeyMode && !modesSaved) return;
  std::cout.flush();
  PutModesBack(true);
}

void SaveModesOnce() {
  if (!exitHandlerSet) {
    exitHandlerSet = true;
    std::atexit(OnExit);
    for (const int s : kEndingSignals) {
      struct sigaction action {};
      action.sa_handler = OnEndingSignal;
      sigemptyset(&action.sa_mask);
      ::sigaction(s, &action, nullptr);
    }
  }
  if (!modesSaved && ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &savedModes) == 0) modesSaved = 1;
}
}  // namespace

bool IsConsole() { return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO); }

void EnterKeyMode() {
  SaveModesOnce();
  std::cout.flush();
  if (modesSaved) {
    struct termios keys = savedModes;
    keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL | IEXTEN));
    keys.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON));
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &keys);
  }
  if (::isatty(STDOUT_FILENO)) {
    WriteOut(kHideCursor);
    WriteOut(kMenuWindow);
  }
  inKeyMode = 1;
}

void LeaveKeyMode() {
  std::cout.flush();
  PutModesBack(false);
}

}  // namespace frame::platform
