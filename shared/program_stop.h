// The ways a program of the suite ends: the normal stop, the fatal error
// report, the refusal of a model, the floating-point trap, and the frame
// that runs a program's body and turns each of them into its output and its
// exit status. ENDINGS.md beside this file lists them.
#pragma once

#include <cstdio>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "shared/file_unit.h"
#include "shared/run_time_error.h"

namespace frame {

// A model that a program cannot take (it would index outside a table or
// divide by zero): the program ends with this one line on the console and
// exit status 1.
class ModelRejected : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The one line of a refusal or a notice on the console, from a printf format.
template <typename... T>
std::string RefusalLine(const char* format, T... values) {
  char line[160];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

// Raised by StopProgram to unwind to RunProgram, which ends the run normally.
struct ProgramStopped {};

// The normal end: ends the run with "Stop - Program terminated.", every unit
// closed and kept, exit status 0. Does not return.
[[noreturn]] void StopProgram();

// How a run-time error ends a program.
enum class ErrorEnding {
  FatalErrorReport,          // the report on standard error, exit status 1
  FatalErrorReportWithLine,  // the same, after "NAME(line) : " (the data entry)
  ErrorHaltScreen,           // the error stop of the two menu programs, exit status 0
};

// What differs between the programs in the way they end.
struct ProgramFrame {
  std::string_view name;
  ErrorEnding errorEnding = ErrorEnding::FatalErrorReport;
  // The normal end writes the stop text (the six line-oriented programs).
  bool stopText = true;
  // The menu programs' error halt; until a program brings its own, the
  // error and the closing line are written on the console.
  void (*errorHalt)(FileUnit& units, const RunTimeError& error) = nullptr;
};

// The six line-oriented programs: the analysis stages and the model check,
// and the data entry with its source-line prefix.
constexpr ProgramFrame BatchProgram(std::string_view name) { return {name, ErrorEnding::FatalErrorReport, true}; }
constexpr ProgramFrame DataEntryProgram(std::string_view name) {
  return {name, ErrorEnding::FatalErrorReportWithLine, true};
}
// The two menu programs.
constexpr ProgramFrame MenuProgram(std::string_view name, void (*errorHalt)(FileUnit&, const RunTimeError&) = nullptr) {
  return {name, ErrorEnding::ErrorHaltScreen, false, errorHalt};
}

using ProgramBody = std::function<void(FileUnit&)>;

// Writes the fatal error report of error to err, after the console's owed
// line end; prefix is the program's own "NAME(line) : " part, if any. Every
// connected file is closed and kept.
void FatalErrorReport(FileUnit& units, const RunTimeError& error, std::ostream& err, std::string_view prefix = {});

// Enables traps on invalid operation, division by zero and overflow (not on
// underflow, denormal operands or inexact results) and installs the handler
// that reports a trap as run-time error M61nn and exits with 128 + nn.
void EnableFloatingPointTraps();

// Runs a program's body with its units and returns the exit status: 0 after
// a normal end (the body returning or StopProgram), 1 after a run-time error
// or a rejected model (0 after the error halt of a menu program). A trap
// inside this run writes out what the files and the console hold, reports
// and ends the process with 128 + nn.
int RunProgram(const ProgramFrame& frame, FileUnit& units, const ProgramBody& body, std::ostream& err);

// The whole program: console on the standard streams, floating-point traps,
// a file-size limit reported as a refused write, memory exhaustion reported,
// then the run above. main returns what this returns.
int RunProgram(const ProgramFrame& frame, const ProgramBody& body);

}  // namespace frame
