// The error stop of the two menu programs: the error text with the program's
// module name and the place of the failing statement, then, on a terminal,
// "Hit any key to return to system" and one key. The program then ends with
// exit status 0.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "shared/run_time_error.h"

namespace frame {

// The text the halt shows for a run-time error code: "File not found",
// "Input past end of file", "Out of memory", "Illegal function call", a
// device's own fault, or "Unprintable error".
std::string_view ErrorHaltText(int code);

// The module name: the program name padded with blanks to 8 characters.
std::string ModuleName(std::string_view program);

// The place of a statement as four and four upper-case hexadecimal digits:
// its source file and its line.
std::string HaltAddress(const SourceLine& where);

// The report line: CR LF, text, " in module ", the module name,
// " at address ", the address, CR LF.
std::string ErrorHaltReport(std::string_view program, const RunTimeError& error);

// Writes the report to out (the standard output in the programs); then, when
// the standard input and output are both the terminal, asks for one key and
// waits for it, after a short pause in which earlier keys are discarded.
void ErrorHaltScreen(std::string_view program, const RunTimeError& error, std::ostream& out);

}  // namespace frame
