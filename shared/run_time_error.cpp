// Texts of the run-time errors: statement names and code messages.
#include "shared/run_time_error.h"

#include <cerrno>
#include <cstdio>

namespace frame {

namespace {
// Builds the what() text. StatementText supplies the colon and the opening parenthesis, and this
// function adds the closing one, so code 6415 with Statement::Open and unit "CON" gives "F6415:
// OPEN(CON)".
std::string Describe(int code, Statement statement, const std::string& unitName) {
  // Sixteen bytes hold any 32-bit int: the F, at most eleven characters of number and the
  // terminating zero.
  char head[16];
  std::snprintf(head, sizeof head, "F%04d", code);
  return std::string(head) + std::string(StatementText(statement)) + unitName + ")";
}

// The code of a refused write from the system's error number.
int WriteFailureCode(int error) {
  // An exhausted quota counts as a full disk. Every other error number, EPIPE included, falls to
  // the access code.
  return (error == ENOSPC || error == EDQUOT || error == EFBIG) ? code::kDiskFull : code::kWriteAccessDenied;
}
}  // namespace

std::string_view StatementText(Statement statement) {
  switch (statement) {
    case Statement::Open: return ": OPEN(";
    case Statement::Close: return ": CLOSE(";
    case Statement::Read: return ": READ(";
    case Statement::Write: return ": WRITE(";
    case Statement::Rewind: return ": REWIND(";
    case Statement::Inquire: return ": INQUIRE(";
  }
  // Reached only by a value outside the enumerators, since each of them returns above.
  return ": READ(";
}

// RunTimeError keeps the returned view without copying the characters, so each text here must be a
// literal or otherwise outlive every error.
std::string_view MessageForCode(int code) {
  switch (code) {
    case code::kIntegerOverflow: return "integer overflow";
    case code::kSubscriptOutOfBounds: return "subscript outside array bounds";
    case code::kIntegerOutOfRange: return "integer value out of range";
    case code::kInvalidIntegerCharacter: return "invalid character in integer field";
    case code::kSecondDecimalPoint: return "second decimal point in real field";
    case code::kInvalidReal: return "invalid real number";
    case code::kRealOutOfRange: return "real value out of range";
    case code::kTextItemMismatch: return "text item needs an A edit descriptor";
    case code::kRealItemMismatch: return "real item needs an F or E edit descriptor";
    case code::kIntegerItemMismatch: return "integer item needs an I edit descriptor";
    case code::kLogicalItemMismatch: return "logical item needs an L edit descriptor";
    case code::kSecondHash: return "second # in integer field";
    case code::kInvalidBase: return "base outside 2 to 36";
    case code::kRecordNumberBelowOne: return "record number below 1";
    case code::kLineTooLong: return "typed line too long";
    case code::kUnusableName: return "file name or open combination not usable";
    case code::kAccessDenied: return "access denied";
    case code::kFileExists: return "file already exists";
    case code::kFileMissing: return "file not found";
    case code::kTooManyOpenFiles: return "too many open files";
    case code::kTooManyUnits: return "too many units connected";
    case code::kBadScratchFraming: return "unformatted file framing damaged";
    case code::kWriteAccessDenied: return "write refused: access denied";
    case code::kDiskFull: return "write refused: disk full";
    case code::kEndOfFile: return "end of file encountered";
    case code::kLogicalField: return "invalid logical field";
    case code::kRecordTooShort: return "read beyond the end of the record";
    case code::kLiteralOnRead: return "literal in a layout used for reading";
    case code::kNoMemory: return "no memory for the unit";
    case code::kArithmeticFault: return "floating-point error";
  }
  return "run-time error";
}

// The base class is initialized before the members, so Describe reads unitName before it is moved
// into unitName_.
RunTimeError::RunTimeError(int code, Statement statement, std::string unitName, SourceLine where)
    : std::runtime_error(Describe(code, statement, unitName)),
      code_(code),
      message_(MessageForCode(code)),
      statement_(statement),
      unitName_(std::move(unitName)),
      where_(where) {}

RunTimeError RunTimeError::on(Statement statement, std::string unitName) const {
  // The what() text is fixed at construction, so a new unit name needs a new object. Passing
  // where_ keeps the default argument from recording this line instead, and withMessage carries
  // over a message that the constructor would reset to the code's own.
  return RunTimeError(code_, statement, std::move(unitName), where_).withMessage(message_);
}

// Changes message() only; what() stays as built. The view is stored as it is, so its characters
// must outlive the error and its copies.
RunTimeError RunTimeError::withMessage(std::string_view message) const {
  RunTimeError error(*this);
  error.message_ = message;
  return error;
}

RunTimeError RefusedWrite(int error, std::string unitName, SourceLine where) {
  const RunTimeError refused(WriteFailureCode(error), Statement::Write, std::move(unitName), where);
  // EPIPE, for example, arrives with code 6421 and the access-denied text; only the text is
  // replaced, and what() still begins "F6421: WRITE(".
  switch (error) {
    case EFBIG: return refused.withMessage("write refused: file too large");
    case EPIPE: return refused.withMessage("write refused: the output is no longer read");
    default: return refused;
  }
}

}  // namespace frame
