// Reads that the model check asks to be told about: a record that fails is
// reported in the error list instead of ending the program.
#pragma once

#include "shared/run_time_error.h"

namespace frame::verify {

// Which failures of a read the check goes on from.
enum class Tolerance {
  EndOfFile,    // only the end of the file: an unreadable field still ends the program
  AnyBadRecord  // the end of the file or a field that cannot be read
};

// Runs a read: true when the record was read, false when it failed in a way
// the tolerance allows. Any other failure still ends the program.
template <typename Read>
bool Tolerated(Read read, Tolerance tolerance = Tolerance::AnyBadRecord) {
  try {
    read();
    return true;
  } catch (const RunTimeError& error) {
    const bool allowed = tolerance == Tolerance::AnyBadRecord || error.code() == code::kEndOfFile;
    if (error.statement() != Statement::Read || !allowed) throw;
    return false;
  }
}

}  // namespace frame::verify
