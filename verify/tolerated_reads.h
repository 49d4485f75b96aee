// Reads that the model check asks to be told about: a record that fails is
// reported in the error list instead of ending the program.
#pragma once

#include "shared/run_time_error.h"

namespace frame::verify {

// Runs a read: true when the record was read, false when the file ended or a
// field could not be read. Any other failure still ends the program.
template <typename Read>
bool Tolerated(Read read) {
  try {
    read();
    return true;
  } catch (const RunTimeError& error) {
    if (error.statement() != Statement::Read) throw;
    return false;
  }
}

// The same, tolerating only the end of the file: an unreadable field still
// ends the program.
template <typename Read>
bool UntilEndOfFile(Read read) {
  try {
    read();
    return true;
  } catch (const RunTimeError& error) {
    if (error.statement() != Statement::Read || error.code() != code::kEndOfFile) throw;
    return false;
  }
}

}  // namespace frame::verify
