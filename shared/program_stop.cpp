// Normal stop, fatal error report and floating-point traps.
#include "shared/program_stop.h"

#include <unistd.h>

#include <cfenv>
#include <csignal>
#include <cstring>
#include <ostream>

namespace frame {

namespace {
constexpr std::string_view kLineEnd = "\r\n";

const char* TrapWord(int nn) {
  switch (nn) {
    case 1: return "invalid";
    case 2: return "denormal";
    case 3: return "divide by 0";
    case 4: return "overflow";
    case 5: return "underflow";
    case 6: return "inexact";
    case 7: return "unemulated";
    case 8: return "square root";
    case 10: return "stack overflow";
    case 11: return "stack underflow";
    case 12: return "explicitly generated";
  }
  return "explicitly generated";
}

int TrapNumber(int signalCode) {
  switch (signalCode) {
    case FPE_FLTINV: return 1;
    case FPE_FLTDIV:
    case FPE_INTDIV: return 3;
    case FPE_FLTOVF:
    case FPE_INTOVF: return 4;
    case FPE_FLTUND: return 5;
    case FPE_FLTRES: return 6;
  }
  return 12;
}

// Only async-signal-safe calls here: the report is built in a fixed buffer.
void OnFloatingPointTrap(int, siginfo_t* info, void*) {
  const int nn = TrapNumber(info != nullptr ? info->si_code : 0);
  char report[128];
  std::size_t at = 0;
  auto add = [&](const char* text) {
    for (; *text != '\0' && at < sizeof report; ++text) report[at++] = *text;
  };
  add("\r\nrun-time error M61");
  const char digits[3] = {static_cast<char>('0' + nn / 10), static_cast<char>('0' + nn % 10), '\0'};
  add(digits);
  add(": MATH\r\n- floating-point error: ");
  add(TrapWord(nn));
  add("\r\n");
  ssize_t ignored = ::write(STDERR_FILENO, report, at);
  (void)ignored;
  ::_exit(128 + nn);
}
}  // namespace

std::string FloatingPointTrapReport(int nn) {
  char digits[3] = {static_cast<char>('0' + nn / 10), static_cast<char>('0' + nn % 10), '\0'};
  return std::string("\r\nrun-time error M61") + digits + ": MATH\r\n- floating-point error: " + TrapWord(nn) + "\r\n";
}

void EnableFloatingPointTraps() {
  struct sigaction action {};
  action.sa_sigaction = OnFloatingPointTrap;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGFPE, &action, nullptr);
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
}

[[noreturn]] void StopProgram() { throw ProgramStopped{}; }

void WriteNormalStop(FileUnit& units) {
  // The files are closed first, so that a write refused while closing is
  // reported as the failure it is and not after the normal stop text.
  units.closeAll();
  ConsoleUnit& console = units.console();
  console.finishLine();
  console.write(" Stop - Program terminated.", false);
  console.finishLine();
  // The console line still counts as open at the end: one more line end.
  console.writeLineEnd();
}

void FatalErrorReport(FileUnit& units, const RunTimeError& error, std::ostream& err, std::string_view prefix) {
  units.console().finishLine();
  char head[16];
  std::snprintf(head, sizeof head, "F%04d", error.code());
  err << kLineEnd << prefix << "run-time error " << head << StatementText(error.statement()) << error.unitName() << ")"
      << kLineEnd << "- " << MessageForCode(error.code()) << kLineEnd;
  err.flush();
  units.closeAllQuietly();
}

int RunProgram(FileUnit& units, const std::function<void(FileUnit&)>& body, std::ostream& err) {
  try {
    try {
      body(units);
    } catch (const ProgramStopped&) {
    }
    WriteNormalStop(units);
    return 0;
  } catch (const RunTimeError& error) {
    FatalErrorReport(units, error, err);
    return 1;
  } catch (const ModelRejected& rejection) {
    units.closeAllQuietly();
    units.console().write(std::string(" ") + rejection.what(), false);
    units.console().finishLine();
    return 1;
  }
}

}  // namespace frame
