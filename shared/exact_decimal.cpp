// Fields edited the general way: the decimal digits of a real derived
// exactly from its binary value, then rounded as the field shows them;
// integers of any size, text and logicals.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "shared/field_digits.h"
#include "shared/record_fields.h"

namespace frame::detail {

namespace {

constexpr std::uint64_t kSixteenDigits = 10000000000000000ull;  // 10^16

// A positive magnitude as 0.D1...D16 x 10^exponent: digits holds D1...D16
// (10^15 <= digits < 10^16), rounded to nearest (ties to even) from the exact
// binary value.
struct DecimalDigits {
  std::uint64_t digits;
  int exponent;
};

// How the fraction left over by ScaleExactly compares with one half.
enum class Fraction { Zero, BelowHalf, Half, AboveHalf };

// Splits m x 2^e x 10^s into its whole part and its fraction, exactly in
// 128 bits; false when 128 bits do not suffice.
bool ScaleExactly(std::uint64_t m, int e, int s, Wide& whole, Fraction& fraction) {
  const auto compare = [](Wide rest, Wide half) {
    if (rest == 0) return Fraction::Zero;
    return rest < half ? Fraction::BelowHalf : (rest > half ? Fraction::AboveHalf : Fraction::Half);
  };
  if (s >= 0) {
    if (s >= static_cast<int>(kWidePowersOfTen.size())) return false;
    const Wide power = kWidePowersOfTen[s];
    if (BitLength(m) + BitLength(power) > 127) return false;
    const Wide scaled = static_cast<Wide>(m) * power;
    if (e >= 0) {
      if (BitLength(scaled) + e > 127) return false;
      whole = scaled << e;
      fraction = Fraction::Zero;
      return true;
    }
    const int shift = -e;
    if (shift > 126) return false;
    whole = scaled >> shift;
    fraction = compare(scaled - (whole << shift), static_cast<Wide>(1) << (shift - 1));
    return true;
  }
  const int t = -s;
  if (e < 0 || t >= static_cast<int>(kWidePowersOfTen.size())) return false;
  if (BitLength(m) + e > 126) return false;
  const Wide value = static_cast<Wide>(m) << e;
  const Wide power = kWidePowersOfTen[t];
  whole = value / power;
  fraction = compare((value - whole * power) << 1, power);
  return true;
}

// The general way, for magnitudes outside the 128-bit range of ScaleExactly:
// the library's exact conversion to 16 significant digits.
DecimalDigits SixteenDigitsByLibrary(double magnitude) {
  char text[40];
  const auto result = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 15);
  std::uint64_t digits = 0;
  const char* c = text;
  for (; c != result.ptr && *c != 'e'; ++c)
    if (*c >= '0' && *c <= '9') digits = digits * 10 + static_cast<std::uint64_t>(*c - '0');
  int exponent = 0;
  std::from_chars(c + 1 + (c[1] == '+'), result.ptr, exponent);
  return DecimalDigits{digits, exponent + 1};
}

// magnitude is positive and finite.
DecimalDigits SixteenDigits(double magnitude) {
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const int biased = static_cast<int>(bits >> 52);
  std::uint64_t m = bits & ((1ull << 52) - 1);
  int e = -1074;
  if (biased != 0) {
    m |= 1ull << 52;
    e = biased - 1075;
  }
  // 2^log2 <= magnitude < 2^(log2 + 1), so the decimal exponent is p or p + 1.
  const int log2 = e + (64 - std::countl_zero(m)) - 1;
  int p = ((log2 * 78913) >> 18) + 1;
  for (int attempt = 0; attempt < 2; ++attempt) {
    Wide whole;
    Fraction fraction;
    if (!ScaleExactly(m, e, 16 - p, whole, fraction)) break;
    if (whole < kSixteenDigits / 10) {
      --p;
      continue;
    }
    if (whole >= kSixteenDigits) {
      // Seventeen digits: the last one joins the fraction.
      if (whole >= kSixteenDigits * 10) break;
      const auto seventeen = static_cast<std::uint64_t>(whole);
      const std::uint64_t last = seventeen % 10;
      whole = seventeen / 10;
      ++p;
      if (last == 5) {
        fraction = fraction == Fraction::Zero ? Fraction::Half : Fraction::AboveHalf;
      } else if (last != 0 || fraction != Fraction::Zero) {
        fraction = last > 5 ? Fraction::AboveHalf : Fraction::BelowHalf;
      }
    }
    auto digits = static_cast<std::uint64_t>(whole);
    if (fraction == Fraction::AboveHalf || (fraction == Fraction::Half && (digits & 1) != 0)) ++digits;
    if (digits == kSixteenDigits) {
      digits /= 10;
      ++p;
    }
    return DecimalDigits{digits, p};
  }
  return SixteenDigitsByLibrary(magnitude);
}

// x / 10^n and x % 10^n for 0 <= n <= 16.
std::uint64_t DividePowerOfTen(std::uint64_t x, int n, std::uint64_t& rest) {
  const std::uint64_t divisor = kPowersOfTen[static_cast<std::size_t>(n)];
  rest = x % divisor;
  return x / divisor;
}

// The digits a field shows: digit[i] for i < count, '0' beyond.
struct ShownDigits {
  std::array<char, 16> digit;
  int count = 0;
  char at(long long i) const { return i < count ? digit[static_cast<std::size_t>(i)] : '0'; }
};

// Rounds the 16 digits half up to keep digits (0 <= keep <= 16). A carry out
// of the first digit leaves the single digit 1 and raises exponent by one.
ShownDigits RoundHalfUp(std::uint64_t digits, int keep, int& exponent) {
  ShownDigits shown;
  std::uint64_t kept = digits;
  if (keep < 16) {
    std::uint64_t rest;
    kept = DividePowerOfTen(digits, 16 - keep, rest);
    if (rest >= kPowersOfTen[16 - keep] / 2) ++kept;
    if (kept == kPowersOfTen[keep]) {
      shown.digit[0] = '1';
      shown.count = 1;
      ++exponent;
      return shown;
    }
  }
  shown.count = keep;
  std::size_t i = static_cast<std::size_t>(keep);
  for (; i >= 2; i -= 2) {
    const std::uint64_t pair = kept % 100;
    kept /= 100;
    std::memcpy(&shown.digit[i - 2], &kDigitPairs[2 * pair], 2);
  }
  if (i == 1) shown.digit[0] = static_cast<char>('0' + kept);
  return shown;
}

enum class Special { None, NotANumber, Infinity };

struct RealParts {
  bool negative = false;
  Special special = Special::None;
  bool zero = false;
  DecimalDigits decimal{0, 0};
};

RealParts Decompose(double x) {
  RealParts parts;
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const std::uint64_t magnitudeBits = bits & 0x7fffffffffffffffull;
  parts.negative = (bits >> 63) != 0;
  if (magnitudeBits >= 0x7ff0000000000000ull) {
    parts.special = magnitudeBits == 0x7ff0000000000000ull ? Special::Infinity : Special::NotANumber;
    return parts;
  }
  if (magnitudeBits == 0) {
    parts.zero = true;
    parts.negative = false;  // minus zero counts as zero
    return parts;
  }
  parts.decimal = SixteenDigits(std::bit_cast<double>(magnitudeBits));
  return parts;
}

// One field of a record: width columns from begin, every one of them
// written by what goes into the field.
class Field {
 public:
  // Layout widths are positive; the bound keeps every length in range.
  Field(char* begin, int width) : begin_(begin), width_(std::max(width, 0)) {}

  void asterisks() { std::memset(begin_, '*', static_cast<std::size_t>(width_)); }

  // Blanks before a string of length columns, and where the string goes;
  // nullptr (and asterisks) when it is too long.
  char* rightAligned(long long length) {
    if (length > width_) {
      asterisks();
      return nullptr;
    }
    const auto blanks = static_cast<std::size_t>(width_ - length);
    std::memset(begin_, ' ', blanks);
    return begin_ + blanks;
  }

  void text(std::string_view s) {
    if (char* to = rightAligned(static_cast<long long>(s.size())); to && !s.empty())
      std::memcpy(to, s.data(), s.size());
  }

  void special(const RealParts& parts) {
    if (parts.special == Special::NotANumber) return text("NaN");
    text(parts.negative ? "-Inf" : "Inf");
  }

  void integer(std::int64_t value) {
    char digits[24];
    char* end = digits + sizeof digits;
    char* c = end;
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    do {
      *--c = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--c = '-';
    text(std::string_view(c, static_cast<std::size_t>(end - c)));
  }

  void fixed(int decimals, double x, int maxDigits) {
    const RealParts parts = Decompose(x);
    if (parts.special != Special::None) return special(parts);
    int exponent = parts.decimal.exponent;
    long long shown = static_cast<long long>(exponent) + decimals;
    if (shown < 0) {
      // Below half a unit of the last decimal: unsigned zeros.
      char* to = rightAligned(decimals == 0 ? 2 : 1 + decimals);
      if (!to) return;
      if (decimals == 0) *to++ = '0';
      *to++ = '.';
      std::fill(to, to + decimals, '0');
      return;
    }
    ShownDigits digits;
    if (!parts.zero) {
      const int keep = static_cast<int>(std::min<long long>(shown, maxDigits));
      const int before = exponent;
      digits = RoundHalfUp(parts.decimal.digits, keep, exponent);
      shown += exponent - before;
    }
    const bool leadingZero = exponent == 0 && shown == 0;
    const long long integerDigits = exponent > 0 ? exponent : 0;
    const long long length = (parts.negative ? 1 : 0) + integerDigits + (leadingZero ? 1 : 0) + 1 + decimals;
    char* to = rightAligned(length);
    if (!to) return;
    if (parts.negative) *to++ = '-';
    long long next = 0;  // index of the next digit of the rounded string
    for (; next < integerDigits; ++next) *to++ = digits.at(next);
    if (leadingZero) *to++ = '0';
    *to++ = '.';
    for (long long i = 0; i < decimals; ++i) {
      if (exponent < 0 && i < -static_cast<long long>(exponent)) {
        *to++ = '0';
      } else {
        *to++ = digits.at(next++);
      }
    }
  }

  void exponential(int decimals, double x, int maxDigits) {
    const RealParts parts = Decompose(x);
    if (parts.special != Special::None) return special(parts);
    int exponent = 0;
    ShownDigits digits;
    if (!parts.zero) {
      exponent = parts.decimal.exponent;
      digits = RoundHalfUp(parts.decimal.digits, std::min(decimals, maxDigits), exponent);
    }
    char* to = rightAligned((parts.negative ? 1 : 0) + 1LL + decimals + 4);
    if (!to) return;
    if (parts.negative) *to++ = '-';
    *to++ = '.';
    for (int i = 0; i < decimals; ++i) *to++ = digits.at(i);
    const int magnitude = std::abs(exponent);
    if (magnitude <= 99) *to++ = 'E';
    *to++ = exponent < 0 ? '-' : '+';
    if (magnitude > 99) *to++ = static_cast<char>('0' + magnitude / 100);
    *to++ = static_cast<char>('0' + magnitude / 10 % 10);
    *to++ = static_cast<char>('0' + magnitude % 10);
  }

 private:
  char* begin_;
  int width_;
};

}  // namespace

void EditRealField(char* field, RecordLayout::Op op, int width, int decimals, double x, int maxDigits) {
  Field f(field, width);
  if (op == RecordLayout::Op::Exponent) {
    f.exponential(decimals, x, maxDigits);
  } else {
    f.fixed(decimals, x, maxDigits);
  }
}

void EditIntegerField(char* field, int width, std::int64_t value) { Field(field, width).integer(value); }

void EditTextField(char* field, int width, std::string_view text) { Field(field, width).text(text); }

}  // namespace frame::detail
