// The string-level record reader: fixed fields of text records parsed into
// place items, without raising a floating-point flag on any input.
#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cfenv>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

#include "shared/record_layout.h"
#include "shared/record_walk.h"
#include "shared/run_time_error.h"

namespace frame {

namespace {

[[noreturn]] void Fail(int code) { throw RunTimeError(code, Statement::Read); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of a digit or letter in bases up to 36; 99 for other characters.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return 99;
}

// Integer field: an optional sign, then decimal digits or base#digits.
std::int64_t ParseInteger(std::string_view field, std::int64_t lowest, std::int64_t highest) {
  constexpr std::uint64_t kBeyond = 1ull << 40;  // beyond every item's range
  bool negative = false;
  bool signAllowed = true;
  bool hash = false;
  bool digitsSeen = false;
  std::uint64_t base = 10;
  std::uint64_t magnitude = 0;
  for (const char c : field) {
    if (IsBlank(c)) continue;
    if ((c == '+' || c == '-') && signAllowed) {
      negative = c == '-';
      signAllowed = false;
      continue;
    }
    signAllowed = false;
    if (c == '#') {
      if (hash) Fail(code::kSecondHash);
      hash = true;
      base = digitsSeen ? magnitude : 16;
      if (base < 2 || base > 36) Fail(code::kInvalidBase);
      magnitude = 0;
      digitsSeen = false;
      continue;
    }
    const auto digit = static_cast<std::uint64_t>(DigitValue(c));
    if (digit >= base) Fail(code::kInvalidIntegerCharacter);
    digitsSeen = true;
    if (magnitude < kBeyond) magnitude = magnitude * base + digit;
  }
  const auto value = static_cast<std::int64_t>(std::min(magnitude, kBeyond));
  const std::int64_t signedValue = negative ? -value : value;
  if (signedValue < lowest || signedValue > highest) Fail(code::kIntegerOutOfRange);
  return signedValue;
}

// A real field taken apart: value = (negative ? -1 : 1) x digits x 10^exponent.
// Digits beyond the first kMaxDigits significant ones only matter as a
// sticky 1 after them, which keeps the rounding of every conversion exact.
struct RealText {
  static constexpr int kMaxDigits = 800;
  bool negative = false;
  std::array<char, kMaxDigits + 1> digit;
  int count = 0;
  bool sticky = false;
  std::uint64_t leading = 0;  // the value of the first 19 digits
  long long exponent = 0;
};

RealText SplitReal(std::string_view field, int decimals) {
  enum class Phase { Mantissa, ExponentStart, ExponentDigits };
  constexpr long long kExponentCap = 1000000;
  RealText real;
  Phase phase = Phase::Mantissa;
  bool sign = false;
  bool point = false;
  bool digitsSeen = false;
  bool exponentDigits = false;
  bool exponentNegative = false;
  long long typedExponent = 0;
  for (const char c : field) {
    if (IsBlank(c)) continue;
    if (phase == Phase::Mantissa) {
      if (IsDigit(c)) {
        digitsSeen = true;
        if (real.count == 0 && c == '0') {
          if (point) --real.exponent;
        } else if (real.count < RealText::kMaxDigits) {
          real.digit[static_cast<std::size_t>(real.count++)] = c;
          if (real.count <= 19) real.leading = real.leading * 10 + static_cast<std::uint64_t>(c - '0');
          if (point) --real.exponent;
        } else {
          if (!point) ++real.exponent;
          real.sticky = real.sticky || c != '0';
        }
      } else if (c == '.') {
        if (point) Fail(digitsSeen ? code::kInvalidReal : code::kSecondDecimalPoint);
        point = true;
      } else if (c == '+' || c == '-') {
        if (digitsSeen) {
          exponentNegative = c == '-';
          phase = Phase::ExponentDigits;
        } else if (!sign && !point) {
          sign = true;
          real.negative = c == '-';
        } else {
          Fail(code::kInvalidReal);
        }
      } else if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
        if (!digitsSeen) Fail(code::kInvalidReal);
        phase = Phase::ExponentStart;
      } else {
        Fail(code::kInvalidReal);
      }
    } else if (IsDigit(c)) {
      exponentDigits = true;
      phase = Phase::ExponentDigits;
      typedExponent = std::min(typedExponent * 10 + (c - '0'), kExponentCap);
    } else if (phase == Phase::ExponentStart && (c == '+' || c == '-')) {
      exponentNegative = c == '-';
      phase = Phase::ExponentDigits;
    } else {
      Fail(code::kInvalidReal);
    }
  }
  if (phase != Phase::Mantissa && !exponentDigits) Fail(code::kInvalidReal);
  if (!point) real.exponent -= decimals;
  real.exponent += exponentNegative ? -typedExponent : typedExponent;
  return real;
}

constexpr std::array<double, 23> kExactPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Whether a double lies exactly halfway between two neighbouring floats of
// the normal range.
bool IsFloatMidpoint(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  return (bits & ((1ull << 29) - 1)) == (1ull << 28);
}

bool IsInfinite(double value) {
  return (std::bit_cast<std::uint64_t>(value) & 0x7fffffffffffffffull) == 0x7ff0000000000000ull;
}

// m x 10^exponent correctly rounded to the place's precision (narrow: 32
// bits) when one operation on exact operands gives it; false otherwise.
bool ConvertQuickly(std::uint64_t m, long long exponent, bool negative, bool narrow, double& value) {
  if (m > (1ull << 53) || exponent < -22 || exponent > 22) return false;
  const auto exact = static_cast<double>(m);
  double rounded = exponent >= 0 ? exact * kExactPowersOfTen[static_cast<std::size_t>(exponent)]
                                 : exact / kExactPowersOfTen[static_cast<std::size_t>(-exponent)];
  // Rounding a correctly rounded double to float is exact unless the double
  // fell on a midpoint between two floats.
  if (narrow) {
    if (IsFloatMidpoint(rounded)) return false;
    rounded = static_cast<double>(static_cast<float>(rounded));
  }
  value = negative ? -rounded : rounded;
  return true;
}

// The value of a real field, correctly rounded to the place's precision
// (narrow: 32 bits); F6104 beyond the place's range.
double ConvertReal(const RealText& real, bool narrow) {
  if (real.count == 0) return real.negative ? -0.0 : 0.0;
  double value;
  if (!real.sticky && real.count <= 19 && ConvertQuickly(real.leading, real.exponent, real.negative, narrow, value))
    return value;
  // Everything else: the library's exact conversion of the digit string,
  // with the floating-point exceptions held so that an overflow cannot trap.
  std::array<char, RealText::kMaxDigits + 32> text;
  char* c = text.data();
  if (real.negative) *c++ = '-';
  c = std::copy(real.digit.begin(), real.digit.begin() + real.count, c);
  long long exponent = real.exponent;
  if (real.sticky) {
    *c++ = '1';
    --exponent;
  }
  *c++ = 'e';
  const auto printed = std::to_chars(c, text.data() + text.size() - 1, exponent);
  *printed.ptr = '\0';
  const int savedErrno = errno;
  std::fenv_t environment;
  feholdexcept(&environment);
  value = narrow ? static_cast<double>(std::strtof(text.data(), nullptr)) : std::strtod(text.data(), nullptr);
  fesetenv(&environment);
  errno = savedErrno;
  if (IsInfinite(value)) Fail(code::kRealOutOfRange);
  return value;
}

// The common real field, blanks, an optional sign and up to 19 digits with
// at most one point, read at once; false for every other field, which the
// general path then reads or refuses.
bool ReadPlainReal(std::string_view field, int decimals, bool narrow, double& value) {
  std::uint64_t m = 0;
  int digits = 0;
  int fractionDigits = 0;
  bool point = false;
  bool sign = false;
  bool negative = false;
  for (const char c : field) {
    if (IsDigit(c)) {
      if (++digits > 19) return false;
      m = m * 10 + static_cast<std::uint64_t>(c - '0');
      fractionDigits += point ? 1 : 0;
    } else if (IsBlank(c)) {
    } else if (c == '.' && !point) {
      point = true;
    } else if ((c == '-' || c == '+') && !sign && !point && digits == 0) {
      sign = true;
      negative = c == '-';
    } else {
      return false;
    }
  }
  if (digits == 0) {
    if (sign || point) return false;
    value = 0.0;
    return true;
  }
  return ConvertQuickly(m, point ? -fractionDigits : -decimals, negative, narrow, value);
}

// Logical field: an optional '.', then T or F in either case; nothing typed
// reads false.
bool ParseLogical(std::string_view field) {
  bool pointSkipped = false;
  for (const char c : field) {
    if (IsBlank(c)) continue;
    if (c == '.' && !pointSkipped) {
      pointSkipped = true;
      continue;
    }
    if (c == 'T' || c == 't') return true;
    if (c == 'F' || c == 'f') return false;
    Fail(code::kLogicalField);
  }
  return false;
}

// The walk's visitor for a read.
class ReadWalk {
 public:
  ReadWalk(RecordSource& source, std::span<const Item> items) : source_(source), items_(items) { recordEnd(); }

  void literal(const RecordLayout::Element&) { Fail(code::kLiteralOnRead); }
  void skip(int n) { at_ = std::min(at_ + static_cast<std::size_t>(n), record_.size()); }
  void recordEnd() {
    const std::string* next = source_.nextRecord();
    if (next == nullptr) Fail(code::kEndOfFile);
    record_ = *next;
    at_ = 0;
  }
  void promptEnd() {}

  void data(const RecordLayout::Element& e, std::size_t index) {
    using Op = RecordLayout::Op;
    const Item& item = items_[index];
    if (const int code = detail::KindMismatch(e.op, item.kind())) Fail(code);
    if (e.op == Op::Text) return readText(item, e.width);
    const std::string_view field = numericField(static_cast<std::size_t>(e.width));
    switch (e.op) {
      case Op::Integer:
        if (item.kind() == Item::Kind::Int16) {
          item.storeInteger(
              ParseInteger(field, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
        } else {
          item.storeInteger(
              ParseInteger(field, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
        }
        break;
      case Op::Fixed:
      case Op::Exponent: {
        const bool narrow = item.kind() == Item::Kind::Float32;
        double value;
        if (!ReadPlainReal(field, e.decimals, narrow, value)) value = ConvertReal(SplitReal(field, e.decimals), narrow);
        item.storeReal(value);
        break;
      }
      case Op::Logical: item.storeLogical(ParseLogical(field)); break;
      default: break;
    }
  }

 private:
  // The next width columns, or fewer up to a comma (which is passed over)
  // or the end of the record.
  std::string_view numericField(std::size_t width) {
    const char* begin = record_.data() + at_;
    const char* end = begin + std::min(width, record_.size() - at_);
    const char* c = begin;
    while (c != end && *c != ',') ++c;
    const auto length = static_cast<std::size_t>(c - begin);
    at_ += c == end ? length : length + 1;
    return std::string_view(begin, length);
  }

  // Aw keeps the rightmost characters of a wider field; a narrower field or
  // the end of the record leaves blanks after the characters.
  void readText(const Item& item, int elementWidth) {
    const std::size_t length = item.length();
    const std::size_t width = elementWidth > 0 ? static_cast<std::size_t>(elementWidth) : length;
    const std::size_t from = width > length ? at_ + (width - length) : at_;
    const std::string_view record(record_);
    item.storeBytes(from < record.size() ? record.substr(from, std::min(width, length)) : std::string_view());
    at_ = std::min(at_ + width, record.size());
  }

  RecordSource& source_;
  std::span<const Item> items_;
  std::string_view record_;  // the source's record, valid until its next one
  std::size_t at_ = 0;
};

}  // namespace

void ParseRecords(RecordSource& source, const RecordLayout& layout, std::span<const Item> items) {
  ReadWalk walk(source, items);
  detail::WalkLayout(layout, items.size(), walk);
}

}  // namespace frame
