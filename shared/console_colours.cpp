// The reset of the console's colours at the endings of a program.
#include "shared/console_colours.h"

#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace frame {

namespace {
constexpr char kOwnColours[] = "\x1b[0m";
volatile sig_atomic_t coloursSet = 0;
bool handlersSet = false;

void OnEndingSignal(int signal) {
  ResetTerminalColours();
  // Ends the process by the signal as it would have without the handler.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void SetEndingHandlers() {
  for (const int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    // A signal the program was started to ignore stays ignored.
    if (::sigaction(s, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(s, &action, nullptr);
  }
}
}  // namespace

void NoteTerminalColours() {
  coloursSet = 1;
  if (handlersSet) return;
  handlersSet = true;
  SetEndingHandlers();
}

void ResetTerminalColours() {
  if (!coloursSet) return;
  coloursSet = 0;
  const ssize_t ignored = ::write(STDOUT_FILENO, kOwnColours, sizeof kOwnColours - 1);
  (void)ignored;
}

}  // namespace frame
