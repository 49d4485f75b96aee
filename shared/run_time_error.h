// The typed error that library code raises for a failed file operation or a
// bad field; a program's main turns it into the fatal error report.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace frame {

// The statement that failed, as the fatal error report names it.
enum class Statement { Open, Close, Read, Write, Rewind, Inquire };

// ": OPEN(", ": READ(" and so on.
std::string_view StatementText(Statement statement);

// The message line that goes with a run-time error code (the text after "- ").
std::string_view MessageForCode(int code);

// The place of a statement in the source: its file and line, taken where the
// call is written, as std::source_location gives it. Made from the compiler
// built-ins that every compiler of the suite has, since the C++ library of
// some (clang before 15 with libstdc++) has no usable <source_location>.
class SourceLine {
 public:
  static constexpr SourceLine current(const char* file = __builtin_FILE(),
                                      std::uint_least32_t line = __builtin_LINE()) noexcept {
    return SourceLine(file, line);
  }
  constexpr SourceLine() noexcept = default;
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr std::uint_least32_t line() const noexcept { return line_; }

 private:
  constexpr SourceLine(const char* file, std::uint_least32_t line) noexcept : file_(file), line_(line) {}
  const char* file_ = "";
  std::uint_least32_t line_ = 0;
};

// A run-time error: the four-digit code of "F6415", the statement, the
// name of the unit (file name, or "CON") and the source line that raised
// it. Field errors are raised by the record reader with an empty unit name;
// the unit layer fills it in.
class RunTimeError : public std::runtime_error {
 public:
  explicit RunTimeError(int code, Statement statement = Statement::Read, std::string unitName = {},
                        SourceLine where = SourceLine::current());

  int code() const { return code_; }
  // The message line of the report: the code's own, or the more precise
  // one that the error was raised with.
  std::string_view message() const { return message_; }
  Statement statement() const { return statement_; }
  const std::string& unitName() const { return unitName_; }
  const SourceLine& where() const { return where_; }

  // The same error, attributed to a statement on a unit; raised where it was.
  RunTimeError on(Statement statement, std::string unitName) const;
  // The same error with another message line.
  RunTimeError withMessage(std::string_view message) const;

 private:
  int code_;
  std::string_view message_;
  Statement statement_;
  std::string unitName_;
  SourceLine where_;
};

// A write that the system refused with error number `error`, on a unit:
// F6422 for a full disk or a file-size limit, F6421 otherwise, and a message that says why where the code's
// own does not (a file past the file-size limit, a pipe that nobody reads).
RunTimeError RefusedWrite(int error, std::string unitName, SourceLine where = SourceLine::current());

// Run-time error codes used in the suite.
namespace code {
inline constexpr int kIntegerOverflow = 6099;
inline constexpr int kSubscriptOutOfBounds = 6096;
inline constexpr int kIntegerOutOfRange = 6100;
inline constexpr int kInvalidIntegerCharacter = 6101;
inline constexpr int kSecondDecimalPoint = 6102;
inline constexpr int kInvalidReal = 6103;
inline constexpr int kRealOutOfRange = 6104;
inline constexpr int kTextItemMismatch = 6205;
inline constexpr int kRealItemMismatch = 6206;
inline constexpr int kIntegerItemMismatch = 6207;
inline constexpr int kLogicalItemMismatch = 6208;
inline constexpr int kSecondHash = 6302;
inline constexpr int kInvalidBase = 6303;
inline constexpr int kRecordNumberBelowOne = 6311;
inline constexpr int kLineTooLong = 6407;
inline constexpr int kUnusableName = 6412;
inline constexpr int kAccessDenied = 6414;
inline constexpr int kFileExists = 6415;
inline constexpr int kFileMissing = 6416;
inline constexpr int kTooManyOpenFiles = 6417;
inline constexpr int kTooManyUnits = 6418;
inline constexpr int kBadScratchFraming = 6419;
inline constexpr int kWriteAccessDenied = 6421;
inline constexpr int kDiskFull = 6422;
inline constexpr int kEndOfFile = 6501;
inline constexpr int kLogicalField = 6507;
inline constexpr int kRecordTooShort = 6508;
inline constexpr int kLiteralOnRead = 6509;
inline constexpr int kNoMemory = 6700;
// A floating-point trap, as the menu programs' halt sees it.
inline constexpr int kArithmeticFault = 6190;
}  // namespace code

}  // namespace frame
