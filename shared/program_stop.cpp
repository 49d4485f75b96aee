// Normal stop, fatal error report, floating-point traps and the program frame.
#include "shared/program_stop.h"

#include <fcntl.h>
#include <setjmp.h>
#include <unistd.h>

#include <cerrno>
#include <cfenv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>

#include "shared/console_colours.h"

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

// The report of trap nn in a fixed buffer, so that the handler can build it
// without allocating; returns its length.
std::size_t FormatTrapReport(int nn, char (&report)[128]) {
  std::size_t at = 0;
  auto add = [&](const char* text) {
    for (; *text != '\0' && at < sizeof report; ++text) report[at++] = *text;
  };
  const char digits[3] = {static_cast<char>('0' + nn / 10), static_cast<char>('0' + nn % 10), '\0'};
  add("\r\nrun-time error M61");
  add(digits);
  add(": MATH\r\n- floating-point error: ");
  add(TrapWord(nn));
  add("\r\n");
  return at;
}

// The report of memory exhaustion; it needs no memory of its own.
void WriteMemoryReport(std::string_view programName, std::ostream& err) {
  err << kLineEnd << "run-time error F" << code::kNoMemory << ": " << programName << kLineEnd
      << "- not enough memory for the program" << kLineEnd;
  err.flush();
}

// Where a trap or memory exhaustion inside RunProgram goes: back to the
// frame, which still holds the units and writes out their buffers before it
// reports. Neither can be left to unwind: a trap is a signal, and a program
// out of memory may have none left to raise an exception or to close a file
// with. A trap outside a run (or in a test that only enabled the traps) is
// reported at once.
sigjmp_buf* trapLanding = nullptr;
// The landing's value for memory exhaustion; a trap lands with its nn.
constexpr int kMemoryExhausted = 100;

void OnFloatingPointTrap(int, siginfo_t* info, void*) {
  const int nn = TrapNumber(info != nullptr ? info->si_code : 0);
  if (trapLanding != nullptr) siglongjmp(*trapLanding, nn);
  char report[128];
  const std::size_t length = FormatTrapReport(nn, report);
  ssize_t ignored = ::write(STDERR_FILENO, report, length);
  (void)ignored;
  ResetTerminalColours();
  ::_exit(128 + nn);
}

// Called by operator new when no memory is left. Outside a run the failure
// is raised as std::bad_alloc, as without the handler.
void OnMemoryExhausted() {
  if (trapLanding != nullptr) siglongjmp(*trapLanding, kMemoryExhausted);
  throw std::bad_alloc();
}

// A standard stream that the program was started without is held by the
// null device, opened the way that refuses the stream's use: a write to
// standard output then fails as it would on the closed stream, and reading
// standard input finds its end. Left free, its descriptor would go to the
// first file the program opens, and console text or the error report would
// be written into a model or scratch file.
void HoldClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int held = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (held >= 0 && held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
}

// The menu programs' halt until a program brings its own screen.
void PlainErrorHalt(FileUnit& units, const RunTimeError& error) {
  ConsoleUnit& console = units.console();
  console.write(std::string(" ") + error.what(), false);
  console.write(" Hit any key to return to system", false);
  console.finishLine();
  console.readLine();
}
}  // namespace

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

void FatalErrorReport(FileUnit& units, const RunTimeError& error, std::ostream& err, std::string_view prefix) {
  units.console().finishLineQuietly();
  char head[16];
  std::snprintf(head, sizeof head, "F%04d", error.code());
  err << kLineEnd << prefix << "run-time error " << head << StatementText(error.statement()) << error.unitName() << ")"
      << kLineEnd << "- " << error.message() << kLineEnd;
  err.flush();
  units.closeAllQuietly();
}

namespace {
// The normal stop text on the console, after every unit is closed.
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

// The "NAME(line) : " prefix of the data entry's report.
std::string SourceLinePrefix(std::string_view name, const RunTimeError& error) {
  return std::string(name) + "(" + std::to_string(error.where().line()) + ") : ";
}

// The ending of a run-time error, by the program's kind.
int EndOnError(const ProgramFrame& frame, FileUnit& units, const RunTimeError& error, std::ostream& err) {
  switch (frame.errorEnding) {
    case ErrorEnding::FatalErrorReport: FatalErrorReport(units, error, err); return 1;
    case ErrorEnding::FatalErrorReportWithLine:
      FatalErrorReport(units, error, err, SourceLinePrefix(frame.name, error));
      return 1;
    case ErrorEnding::ErrorHaltScreen:
      units.closeAllQuietly();
      try {
        (frame.errorHalt != nullptr ? frame.errorHalt : PlainErrorHalt)(units, error);
      } catch (...) {
        // Nothing more can be shown.
      }
      return 0;
  }
  return 1;
}

int RunBody(const ProgramFrame& frame, FileUnit& units, const ProgramBody& body, std::ostream& err) {
  try {
    try {
      body(units);
    } catch (const ProgramStopped&) {
    }
    if (frame.stopText) {
      WriteNormalStop(units);
    } else {
      units.closeAll();
      units.console().finishLine();
    }
    return 0;
  } catch (const RunTimeError& error) {
    return EndOnError(frame, units, error, err);
  } catch (const ModelRejected& rejection) {
    units.closeAllQuietly();
    ConsoleUnit& console = units.console();
    try {
      console.write(std::string(" ") + rejection.what(), false);
      console.finishLine();
    } catch (const RunTimeError& error) {
      return EndOnError(frame, units, error, err);
    }
    return 1;
  }
}
}  // namespace

int RunProgram(const ProgramFrame& frame, FileUnit& units, const ProgramBody& body, std::ostream& err) {
  sigjmp_buf landing;
  sigjmp_buf* const outer = trapLanding;
  const int nn = sigsetjmp(landing, 1);
  if (nn != 0) {
    // A floating-point trap or memory exhaustion: what was written before it
    // reaches its file and the screen, without the end marks of a closing;
    // then the report.
    trapLanding = outer;
    fedisableexcept(FE_ALL_EXCEPT);
    units.writeOutAfterTrap();
    units.console().finishLineQuietly();
    if (frame.errorEnding == ErrorEnding::ErrorHaltScreen) {
      // The menu programs stop on an arithmetic fault or a lack of memory
      // as on any other run-time error: with their halt and status 0.
      EndOnError(frame, units, RunTimeError(nn == kMemoryExhausted ? code::kNoMemory : code::kArithmeticFault), err);
      std::fflush(nullptr);
      ResetTerminalColours();
      ::_exit(0);
    }
    if (nn == kMemoryExhausted) {
      WriteMemoryReport(frame.name, err);
    } else {
      char report[128];
      const std::size_t length = FormatTrapReport(nn, report);
      err.write(report, static_cast<std::streamsize>(length));
      err.flush();
    }
    std::fflush(nullptr);
    ResetTerminalColours();
    ::_exit(nn == kMemoryExhausted ? 1 : 128 + nn);
  }
  // The landing is valid only while this run lasts, however it ends.
  struct LandingScope {
    sigjmp_buf* outer;
    ~LandingScope() { trapLanding = outer; }
  } scope{outer};
  trapLanding = &landing;
  return RunBody(frame, units, body, err);
}

int RunProgram(const ProgramFrame& frame, const ProgramBody& body) {
  HoldClosedStandardStreams();
  // A write past the file-size limit fails with EFBIG, and a write to a pipe
  // that nobody reads any more with EPIPE; both are reported as refused
  // writes, instead of the signal ending the process without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  std::set_new_handler(OnMemoryExhausted);
  EnableFloatingPointTraps();
  // Colours the console set on a terminal are reset at the end, after
  // everything else the program writes.
  struct ResetColours {
    ~ResetColours() {
      std::cout.flush();
      ResetTerminalColours();
    }
  } resetColours;
  ConsoleUnit console(std::cout, std::cin, ::isatty(STDOUT_FILENO) == 1);
  FileUnit units(console);
  try {
    return RunProgram(frame, units, body, std::cerr);
  } catch (const std::bad_alloc&) {
    // Raised outside the run's landing, or not by operator new.
    units.closeAllQuietly();
    console.finishLineQuietly();
    WriteMemoryReport(frame.name, std::cerr);
    return 1;
  }
}

}  // namespace frame
