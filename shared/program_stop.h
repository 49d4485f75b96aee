// The normal stop, the fatal error report, the floating-point mode, and the
// frame that runs a program's body between them.
#pragma once

#include <functional>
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

// Raised by StopProgram to unwind to RunProgram, which ends the run normally.
struct ProgramStopped {};

// The normal end: ends the run with "Stop - Program terminated.", every unit
// closed and kept, exit status 0. Does not return.
[[noreturn]] void StopProgram();

// Writes the fatal error report of error to err, after the console's owed
// line end; prefix is the program's own "NAME(line) : " part, if any. Every
// connected file is closed and kept.
void FatalErrorReport(FileUnit& units, const RunTimeError& error, std::ostream& err, std::string_view prefix = {});

// Writes the normal stop text to the console and closes every unit.
void WriteNormalStop(FileUnit& units);

// Enables traps on invalid operation, division by zero and overflow (not on
// underflow, denormal operands or inexact results) and installs the handler
// that reports a trap as run-time error M61nn and exits with 128 + nn.
void EnableFloatingPointTraps();

// The report of trap number nn, as the handler writes it.
std::string FloatingPointTrapReport(int nn);

// Runs a program's body with its units: returns the exit status, 0 after a
// normal end (the body returning or StopProgram), 1 after a run-time error
// or a rejected model.
int RunProgram(FileUnit& units, const std::function<void(FileUnit&)>& body, std::ostream& err);

}  // namespace frame
