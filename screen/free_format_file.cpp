// Free-format text fields.
#include "screen/free_format_file.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace frame {

namespace {
// Splits a text file into fields, one byte at a time, with a single byte of lookahead over the
// buffered file. The lookahead lets a field reader see the character after a field and leave it
// for the next call when it is not a separator. Numbers are first gathered as text and then parsed
// by a function that does not touch the file. Text and number fields can be read in turn, since
// both take their separator with them.
constexpr int kNoPending = -2;
// The value getByte returns at the end. It differs from kNoPending, and both lie outside 0 to 255,
// so that a looked-at end of file can be held in pending_ like a byte.
constexpr int kEnd = -1;

int OpenForReading(const std::string& name) {
  bool created = false;
  return OpenFileDescriptor(name, OpenStatus::Old, created);
}

bool IsBlank(int c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal orders of magnitude beyond which a number is out of the 32-bit
// range, or below which it is 0, whatever its digits.
constexpr long kHighestOrder = 40;
// An order of n means a value from 10^(n-1) up to 10^n. The largest float, about 3.4E38, has order
// 39, and the smallest above 0, about 1.4E-45, has order -44, so both limits leave a margin.
constexpr long kLowestOrder = -60;
}  // namespace

LeadingNumber ParseLeadingNumber(std::string_view text) {
  std::size_t at = 0;
  const bool negative = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  std::string digits;
  long integerDigits = 0;
  bool point = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (IsDigit(c)) {
      digits.push_back(c);
      if (!point) ++integerDigits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  LeadingNumber number;
  if (digits.empty()) return number;
  long exponent = 0;
  if (at < text.size() && (text[at] == 'E' || text[at] == 'e' || text[at] == 'D' || text[at] == 'd')) {
    std::size_t e = at + 1;
    const bool down = e < text.size() && text[e] == '-';
    if (e < text.size() && (text[e] == '-' || text[e] == '+')) ++e;
    // The exponent letter counts only with a digit behind it: "12E" gives 12 with length 2, as at
    // has not moved.
    if (e < text.size() && IsDigit(text[e])) {
      for (; e < text.size() && IsDigit(text[e]); ++e) {
        // Further digits are still taken but no longer counted, so that a long exponent cannot
        // overflow.
        if (exponent < 100000) exponent = exponent * 10 + (text[e] - '0');
      }
      if (down) exponent = -exponent;
      at = e;
    }
  }
  number.length = at;
  // The order of magnitude decides first, so that the conversion below never
  // meets a value beyond the double range.
  const std::size_t firstNonZero = digits.find_first_not_of('0');
  // Zero is settled before the order is looked at, so that "0E99" is 0 and not out of range.
  if (firstNonZero == std::string::npos) {
    number.value = negative ? -0.0f : 0.0f;
    return number;
  }
  // For "0.00123" the digits are 000123 with 1 integer digit and 3 leading zeros, so the order is
  // 1 - 3 + 0 = -2.
  const long order = integerDigits - static_cast<long>(firstNonZero) + exponent;
  if (order > kHighestOrder) {
    number.outOfRange = true;
    return number;
  }
  if (order < kLowestOrder) {
    number.value = negative ? -0.0f : 0.0f;
    return number;
  }
  // The number is written anew because strtod does not know the exponent letter D: "12.5D3"
  // becomes "12.5e3".
  std::string plain = digits.substr(0, static_cast<std::size_t>(integerDigits)) + "." +
                      digits.substr(static_cast<std::size_t>(integerDigits)) + "e" + std::to_string(exponent);
  const double value = std::strtod(plain.c_str(), nullptr);
  if (value > FLT_MAX) {
    number.outOfRange = true;
    return number;
  }
  number.value = static_cast<float>(negative ? -value : value);
  return number;
}

FreeFormatFile::FreeFormatFile(const std::string& name) : file_(OpenForReading(name), name) {}

int FreeFormatFile::get() {
  if (pending_ != kNoPending) {
    const int c = pending_;
    pending_ = kNoPending;
    return c;
  }
  return file_.getByte();
}

int FreeFormatFile::peek() {
  if (pending_ == kNoPending) pending_ = file_.getByte();
  return pending_;
}

bool FreeFormatFile::atEnd() { return peek() == kEnd; }

void FreeFormatFile::finishLineEnd(int c) {
  // Does nothing for a comma or the end of the file, so callers may pass whatever ended the field.
  if (c == '\r' && peek() == '\n') get();
}

float FreeFormatFile::readNumber() {
  int c = get();
  while (IsBlank(c)) c = get();
  if (c == kEnd) throw RunTimeError(code::kEndOfFile, Statement::Read, name());
  std::string field;
  for (; c != kEnd && c != ',' && c != '\r' && c != '\n' && !IsBlank(c); c = get()) {
    field.push_back(static_cast<char>(c));
  }
  while (IsBlank(c)) c = get();
  if (c == '\r' || c == '\n') {
    finishLineEnd(c);
  } else if (c != ',' && c != kEnd) {
    // The first character of the next field goes back: in "12 7" the 7 stays for the next call.
    // pending_ is free here, since get has emptied it and nothing was looked at since.
    pending_ = c;
  }
  const LeadingNumber number = ParseLeadingNumber(field);
  // Thrown after the field and its separator are taken, so a later read goes on with the next
  // field.
  if (number.outOfRange) throw RunTimeError(code::kRealOutOfRange, Statement::Read, name());
  return number.value.value_or(0.0f);
}

void FreeFormatFile::skipLine() {
  int c = get();
  if (c == kEnd) throw RunTimeError(code::kEndOfFile, Statement::Read, name());
  while (c != kEnd && c != '\r' && c != '\n') c = get();
  finishLineEnd(c);
}

std::string FreeFormatFile::readTextField() {
  int c = get();
  while (IsBlank(c)) c = get();
  if (c == kEnd) throw RunTimeError(code::kEndOfFile, Statement::Read, name());

  std::string field;
  if (c == '"') {
    for (c = get(); c != kEnd && c != '"'; c = get()) field.push_back(static_cast<char>(c));
    // A missing closing quote is no error: the field is the rest of the file.
    if (c == kEnd) return field;
    while (IsBlank(peek())) get();
    c = peek();
    if (c == ',') {
      get();
    } else if (c == '\r' || c == '\n') {
      finishLineEnd(get());
    }
    return field;
  }
  for (; c != kEnd && c != ',' && c != '\r' && c != '\n'; c = get()) field.push_back(static_cast<char>(c));
  finishLineEnd(c);
  while (!field.empty() && field.back() == ' ') field.pop_back();
  return field;
}

}  // namespace frame
