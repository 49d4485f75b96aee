// Fields edited the quick way: 32-bit reals whose digits 64-bit integer
// arithmetic finds exactly, and integers of up to eight digits, written in
// whole words. Where it cannot decide, it leaves the field to the general
// way.
//
// A float is m x 2^e with m below 2^24, and its field shows it rounded at
// 10^-q for a q that its decimal exponent gives. The general way rounds the
// exact value to 16 significant digits (ties to even) and those half up to
// the digits shown. Both roundings together round half up, except that a
// value that lies less than half a unit of the 16th digit below the halfway
// point rounds up too. The quick way computes m x 2^e x 10^q exactly in
// integers and rounds it half up; the rare values within 2^-29 of a unit
// below the halfway point, where that exception may apply, it leaves to the
// general way, as it leaves every NaN, infinity and value beyond its range.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "shared/field_digits.h"
#include "shared/record_fields.h"

namespace frame::detail {

namespace {

constexpr int kLowestFloatPower = -30;
constexpr int kHighestFloatPower = 30;

// The bit pattern of the least float at or above 10^P.
constexpr std::uint32_t LeastFloatAtOrAbove(int P) {
  std::uint64_t m = 0;
  int e = 0;
  if (P >= 0) {
    const Wide power = kWidePowersOfTen[static_cast<std::size_t>(P)];
    const int length = BitLength(power);
    if (length <= 24) {
      m = static_cast<std::uint64_t>(power) << (24 - length);
      e = length - 24;
    } else {
      const int shift = length - 24;
      m = static_cast<std::uint64_t>(power >> shift) + ((power & ((static_cast<Wide>(1) << shift) - 1)) != 0 ? 1 : 0);
      e = shift;
    }
  } else {
    // m = 2^k / 10^-P rounded up, with k chosen to put m in [2^23, 2^24].
    const Wide power = kWidePowersOfTen[static_cast<std::size_t>(-P)];
    const int k = BitLength(power) + 23;
    const Wide scaled = static_cast<Wide>(1) << k;
    m = static_cast<std::uint64_t>(scaled / power) + (scaled % power != 0 ? 1 : 0);
    e = -k;
  }
  if (m == (1ull << 24)) {
    m >>= 1;
    ++e;
  }
  return static_cast<std::uint32_t>(e + 150) << 23 | static_cast<std::uint32_t>(m & 0x7fffff);
}

constexpr std::array<std::uint32_t, kHighestFloatPower - kLowestFloatPower + 1> kFloatPowersOfTen = [] {
  std::array<std::uint32_t, kHighestFloatPower - kLowestFloatPower + 1> bits{};
  for (int P = kLowestFloatPower; P <= kHighestFloatPower; ++P)
    bits[static_cast<std::size_t>(P - kLowestFloatPower)] = LeastFloatAtOrAbove(P);
  return bits;
}();

constexpr std::array<std::uint64_t, 13> kPowersOfFive = PowersOf<std::uint64_t, 13>(5);

// A positive finite float taken apart: m x 2^e, and the exponent of its
// highest bit.
struct FloatParts {
  std::uint64_t m;
  int e;
  int log2;
};

FloatParts TakeApart(std::uint32_t magnitude) {
  const int biased = static_cast<int>(magnitude >> 23);
  FloatParts parts{magnitude & 0x7fffffu, -149, 0};
  if (biased != 0) {
    parts.m |= 1u << 23;
    parts.e = biased - 150;
  }
  parts.log2 = parts.e + (63 - std::countl_zero(parts.m));
  return parts;
}

// The least P with 10^(P-1) above the float's binade may be off by one
// below: the decimal exponent of the float is this or the next.
int EstimatedDecimalExponent(int log2) { return ((log2 * 78913) >> 18) + 1; }

// The decimal exponent p of the float, 10^(p-1) <= x < 10^p; false beyond
// the table.
bool DecimalExponent(std::uint32_t magnitude, int log2, int& p) {
  const int estimate = EstimatedDecimalExponent(log2);
  if (estimate < kLowestFloatPower || estimate > kHighestFloatPower) return false;
  p = estimate + (magnitude >= kFloatPowersOfTen[static_cast<std::size_t>(estimate - kLowestFloatPower)] ? 1 : 0);
  return true;
}

// m x 2^e x 10^q rounded to a whole number as the general way rounds it,
// for a value below 10^8, where 64 bits or more are needed; false where the
// quick way does not decide.
[[gnu::noinline]] bool RoundScaledWide(std::uint64_t m, int e, int q, std::uint64_t& rounded) {
  if (q >= 0) {
    if (q > 30) return false;
    const Wide scaled = static_cast<Wide>(m) * kWidePowersOfTen[static_cast<std::size_t>(q)];
    if (e >= 0) {
      if (BitLength(scaled) + e > 63) return false;
      rounded = static_cast<std::uint64_t>(scaled << e);
      return true;
    }
    const int k = -e;
    if (k > 127) return false;
    const Wide whole = scaled >> k;
    const Wide fraction = scaled - (whole << k);
    const Wide half = static_cast<Wide>(1) << (k - 1);
    if (whole >= kPowersOfTen[8]) return false;
    rounded = static_cast<std::uint64_t>(whole);
    if (fraction >= half) {
      ++rounded;
      return true;
    }
    return k < 30 || half - fraction > (static_cast<Wide>(1) << (k - 30));
  }
  // m x 2^e / 10^j = m x 2^(e - j) / 5^j, in 64 bits.
  const int j = -q;
  if (j >= static_cast<int>(kPowersOfFive.size())) return false;
  const std::uint64_t five = kPowersOfFive[static_cast<std::size_t>(j)];
  const int s = e - j;
  std::uint64_t numerator = m, denominator = five;
  if (s >= 0) {
    if (s > 39) return false;
    numerator = m << s;
  } else {
    if (-s > 35) return false;
    denominator = five << -s;
  }
  rounded = numerator / denominator;
  if (rounded >= kPowersOfTen[8]) return false;
  const std::uint64_t rest = numerator % denominator;
  if (2 * rest >= denominator) {
    ++rounded;
    return true;
  }
  return denominator - 2 * rest > denominator >> 29;
}

// The same; the everyday scales are done in 64 bits at once, where
// m x 10^q stays below 2^61.
inline bool RoundScaled(std::uint64_t m, int e, int q, std::uint64_t& rounded) {
  if (!(q >= 0 && q <= 11 && e < 0 && e > -64)) [[unlikely]]
    return RoundScaledWide(m, e, q, rounded);
  const std::uint64_t scaled = m * kPowersOfTen[static_cast<std::size_t>(q)];
  const int k = -e;
  const std::uint64_t fraction = scaled & ((1ull << k) - 1);
  const std::uint64_t half = 1ull << (k - 1);
  rounded = (scaled >> k) + (fraction >= half ? 1 : 0);
  // Below the halfway point by at most 2^(k-30): left to the general way.
  // (half - fraction wraps round to a large number at or above it.)
  const std::uint64_t close = k >= 30 ? 1ull << (k - 30) : 0;
  return half - fraction - 1 >= close;
}

// Number of decimal digits of value, 0 for 0.
[[gnu::always_inline]] inline int DigitCount(std::uint64_t value) {
  const int estimate = (static_cast<int>(std::bit_width(value | 1)) * 1233) >> 12;
  return estimate + (value >= kPowersOfTen[static_cast<std::size_t>(estimate)] ? 1 : 0);
}

constexpr std::uint64_t kEightZeros = 0x3030303030303030ull;

// The eight decimal digits of value < 10^8, leading zeros included, as the
// characters of a word in storage order: the two halves of four digits,
// each split into two pairs and each pair into two digits, side by side in
// the lanes of one word.
[[gnu::always_inline]] inline std::uint64_t EightDigits(std::uint64_t value) {
  const std::uint64_t halves = value / 10000 | (value % 10000) << 32;
  // x / 100 and x / 10 as x * 10486 >> 20 and x * 103 >> 10, exact below
  // 10^4 and 10^2, with no lane reaching into the next.
  const std::uint64_t hundreds = (halves * 10486 >> 20) & 0x0000007f0000007full;
  const std::uint64_t pairs = hundreds | (halves - 100 * hundreds) << 16;
  const std::uint64_t tens = (pairs * 103 >> 10) & 0x000f000f000f000full;
  return (tens | (pairs - 10 * tens) << 8) + kEightZeros;
}

// The last n characters of a word of eight (n <= 8), moved to its front.
std::uint64_t LastCharacters(std::uint64_t word, int n) { return n == 0 ? 0 : word >> (64 - 8 * n); }

// Fields are written left to right in whole words: a word may run past the
// field's end into the characters that follow it, which are written after
// it, or into the buffer's slack.
void StoreWord(char* to, std::uint64_t word) { std::memcpy(to, &word, 8); }

// The field of a value that does not fit it.
void Asterisks(char* field, int width) { std::memset(field, '*', static_cast<std::size_t>(std::max(width, 0))); }

// An integer field of a value of up to eight digits; false for a longer one.
bool IntegerField(char* field, int width, std::int64_t value) {
  const bool negative = value < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  if (magnitude >= kPowersOfTen[8]) return false;
  const int digits = std::max(DigitCount(magnitude), 1);
  const int length = (negative ? 1 : 0) + digits;
  if (length > width) {
    Asterisks(field, width);
    return true;
  }
  char* to = field;
  StoreBlanks(to, static_cast<std::size_t>(width - length));
  to += width - length;
  *to = '-';
  to += negative ? 1 : 0;
  StoreWord(to, LastCharacters(EightDigits(magnitude), digits));
  return true;
}

// The characters of an Fw.d field: rounded x 10^-q with decimals decimals
// (q <= decimals; the decimals after the qth show 0).
bool FixedCharacters(char* field, int width, int decimals, int q, std::uint64_t rounded, bool negative) {
  // A value that rounds to 0 with no decimals shows the digit 0.
  const int integerDigits = std::max(DigitCount(rounded) - q, decimals == 0 ? 1 : 0);
  const int length = (negative ? 1 : 0) + integerDigits + 1 + decimals;
  if (length > width) {
    Asterisks(field, width);
    return true;
  }
  const std::uint64_t word = EightDigits(rounded);
  char* to = field;
  StoreBlanks(to, static_cast<std::size_t>(width - length));
  to += width - length;
  *to = '-';
  to += negative ? 1 : 0;
  StoreWord(to, LastCharacters(word, q + integerDigits));
  to += integerDigits;
  *to++ = '.';
  StoreWord(to, LastCharacters(word, q));
  to += q;
  StoreWord(to, kEightZeros);
  return true;
}

// Fw.d for a value at or above 10^(7 - decimals), where the rounding comes
// before the last decimal: 7 significant digits, the decimals after them 0.
[[gnu::noinline]] bool QuickFixedLarge(char* field, int width, int decimals, float x) {
  const auto bits = std::bit_cast<std::uint32_t>(x);
  const std::uint32_t magnitude = bits & 0x7fffffffu;
  if (magnitude >= 0x7f800000u) return false;
  const FloatParts parts = TakeApart(magnitude);
  int p = 0;
  if (!DecimalExponent(magnitude, parts.log2, p)) return false;
  const int q = std::min(decimals, 7 - p);
  if (q < 0) return false;
  std::uint64_t rounded = 0;
  if (!RoundScaled(parts.m, parts.e, q, rounded)) return false;
  return FixedCharacters(field, width, decimals, q, rounded, (bits >> 31) != 0);
}

bool QuickFixed(char* field, int width, int decimals, float x) {
  if (decimals > 6) return false;
  const auto bits = std::bit_cast<std::uint32_t>(x);
  const std::uint32_t magnitude = bits & 0x7fffffffu;
  // Below 10^(7 - decimals) the field rounds at its last decimal.
  if (magnitude >= kFloatPowersOfTen[static_cast<std::size_t>(7 - decimals - kLowestFloatPower)])
    return QuickFixedLarge(field, width, decimals, x);
  // Zero, and values below 10^(-decimals - 1), show unsigned zeros: they are
  // edited as a zero, without a branch on them. (Bitwise operators: the
  // values decide, and a branch would be mispredicted half the time.)
  const bool zero = magnitude < kFloatPowersOfTen[static_cast<std::size_t>(-decimals - 1 - kLowestFloatPower)];
  FloatParts parts = TakeApart(magnitude);
  parts.m = zero ? 0 : parts.m;
  parts.e = zero ? -1 : parts.e;
  std::uint64_t rounded = 0;
  if (!RoundScaled(parts.m, parts.e, decimals, rounded)) return false;
  return FixedCharacters(field, width, decimals, decimals, rounded, ((bits >> 31) != 0) & !zero);
}

bool QuickExponent(char* field, int width, int decimals, float x) {
  if (decimals < 1 || decimals > 7) return false;
  const auto bits = std::bit_cast<std::uint32_t>(x);
  const std::uint32_t magnitude = bits & 0x7fffffffu;
  if (magnitude >= 0x7f800000u) return false;
  const bool negative = ((bits >> 31) != 0) & (magnitude != 0);
  const int length = (negative ? 1 : 0) + 1 + decimals + 4;
  if (length > width) {
    Asterisks(field, width);
    return true;
  }
  // Zero is edited as 0 x 10^0, without a branch.
  FloatParts parts = TakeApart(magnitude);
  const bool zero = magnitude == 0;
  parts.m = zero ? 0 : parts.m;
  parts.e = zero ? -1 : parts.e;
  int p = 0;
  if (!DecimalExponent(magnitude, zero ? -1 : parts.log2, p)) return false;
  std::uint64_t rounded = 0;
  if (!RoundScaled(parts.m, parts.e, decimals - p, rounded)) return false;
  // A carry out of the first digit.
  const bool carry = rounded == kPowersOfTen[static_cast<std::size_t>(decimals)];
  rounded = carry ? rounded / 10 : rounded;
  p += carry ? 1 : 0;
  char* to = field;
  StoreBlanks(to, static_cast<std::size_t>(width - length));
  to += width - length;
  *to = '-';
  to += negative ? 1 : 0;
  *to++ = '.';
  StoreWord(to, LastCharacters(EightDigits(rounded), decimals));
  to += decimals;
  *to++ = 'E';
  *to++ = p < 0 ? '-' : '+';
  std::memcpy(to, &kDigitPairs[2 * static_cast<std::size_t>(p < 0 ? -p : p)], 2);
  return true;
}

}  // namespace

bool EditFloatFieldQuickly(char* field, RecordLayout::Op op, int width, int decimals, float x) {
  return op == RecordLayout::Op::Exponent ? QuickExponent(field, width, decimals, x)
                                          : QuickFixed(field, width, decimals, x);
}

bool EditIntegerFieldQuickly(char* field, int width, std::int64_t value) { return IntegerField(field, width, value); }

}  // namespace frame::detail
