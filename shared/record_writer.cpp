// The string-level record writer: items edited into fixed fields, with the
// decimal digits of reals derived exactly from their binary values.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "shared/record_fields.h"
#include "shared/record_layout.h"
#include "shared/record_walk.h"
#include "shared/run_time_error.h"

namespace frame {

namespace {

__extension__ typedef unsigned __int128 Wide;

// base^0, base^1, ... base^(N-1).
template <typename T, std::size_t N>
constexpr std::array<T, N> PowersOf(T base) {
  std::array<T, N> powers{};
  T p = 1;
  for (auto& power : powers) {
    power = p;
    p *= base;
  }
  return powers;
}

constexpr std::array<std::uint64_t, 20> kPowersOfTen = PowersOf<std::uint64_t, 20>(10);

constexpr std::array<Wide, 39> kWidePowersOfTen = PowersOf<Wide, 39>(10);

constexpr std::uint64_t kSixteenDigits = 10000000000000000ull;  // 10^16

constexpr int BitLength(Wide value) {
  const auto high = static_cast<std::uint64_t>(value >> 64);
  if (high != 0) return 128 - std::countl_zero(high);
  return 64 - std::countl_zero(static_cast<std::uint64_t>(value));
}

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

constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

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

// ---------------------------------------------------------------------------
// The quick way for 32-bit reals.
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

// At least n blanks from to, and at most 32 more.
void StoreBlanks(char* to, std::size_t n) {
  static constexpr char kBlanks[32] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                       ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::memcpy(to, kBlanks, 32);
  for (std::size_t i = 32; i < n; i += 32) std::memcpy(to + i, kBlanks, 32);
}

static_assert(RecordBuffer::kSlack >= 32, "a field's words and blanks may run 32 characters past it");

// An integer field, values of up to eight digits the quick way.
void IntegerField(char* field, int width, std::int64_t value) {
  const bool negative = value < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  if (magnitude >= kPowersOfTen[8]) return Field(field, width).integer(value);
  const int digits = std::max(DigitCount(magnitude), 1);
  const int length = (negative ? 1 : 0) + digits;
  if (length > width) return Field(field, width).asterisks();
  char* to = field;
  StoreBlanks(to, static_cast<std::size_t>(width - length));
  to += width - length;
  *to = '-';
  to += negative ? 1 : 0;
  StoreWord(to, LastCharacters(EightDigits(magnitude), digits));
}

// The characters of an Fw.d field: rounded x 10^-q with decimals decimals
// (q <= decimals; the decimals after the qth show 0).
bool FixedCharacters(char* field, int width, int decimals, int q, std::uint64_t rounded, bool negative) {
  // A value that rounds to 0 with no decimals shows the digit 0.
  const int integerDigits = std::max(DigitCount(rounded) - q, decimals == 0 ? 1 : 0);
  const int length = (negative ? 1 : 0) + integerDigits + 1 + decimals;
  if (length > width) {
    Field(field, width).asterisks();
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
    Field(field, width).asterisks();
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

// ---------------------------------------------------------------------------
// The walk's visitor for a write.

class WriteWalk {
 public:
  // With records, every record goes there on its own; without, the records
  // stay in text, each followed by lineEnd.
  WriteWalk(std::span<const Item> items, RecordBuffer& text, std::vector<OutputRecord>* records,
            std::string_view lineEnd)
      : items_(items), text_(text), records_(records), lineEnd_(lineEnd), recordStart_(text.size()) {}

  void literal(const RecordLayout::Element& e) {
    flushBlanks();
    text_.append(e.text);
  }
  void skip(int n) { pendingBlanks_ += static_cast<std::size_t>(n); }
  void recordEnd() {
    if (records_ != nullptr) {
      records_->push_back(OutputRecord{std::string(text_.view(recordStart_)), promptEnd_});
      text_.shrink(recordStart_);
    } else {
      text_.append(lineEnd_);
      recordStart_ = text_.size();
    }
    promptEnd_ = false;
    pendingBlanks_ = 0;
  }
  void promptEnd() { promptEnd_ = true; }

  void data(const RecordLayout::Element& e, std::size_t index) {
    flushBlanks();
    field(e.op, e.width, e.decimals, 0, index);
  }

  // The same for the steps of an unrolled layout.
  void stepLiteral(const RecordLayout::Step& step, std::string_view characters) {
    const auto blanks = static_cast<std::size_t>(step.blanks);
    char* to = text_.grow(blanks + characters.size());
    StoreBlanks(to, blanks);
    std::memcpy(to + blanks, characters.data(), characters.size());
  }
  void stepData(const RecordLayout::Step& step, std::size_t index) {
    field(step.op, step.width, step.decimals, step.blanks, index);
  }

 private:
  // The field of a data element for item index, after blanks blanks.
  void field(RecordLayout::Op op, int width, int decimals, int blanks, std::size_t index) {
    using Op = RecordLayout::Op;
    const Item& item = items_[index];
    if (const int code = detail::KindMismatch(op, item.kind())) throw RunTimeError(code, Statement::Write);
    switch (op) {
      case Op::Integer: IntegerField(reserve(blanks, width), width, item.integer()); break;
      case Op::Fixed:
      case Op::Exponent: {
        char* to = reserve(blanks, width);
        if (item.kind() == Item::Kind::Float32 &&
            detail::EditFloatFieldQuickly(to, op, width, decimals, item.float32()))
          break;
        detail::EditRealField(to, op, width, decimals, item.real(), item.kind() == Item::Kind::Float64 ? 16 : 7);
        break;
      }
      case Op::Text: {
        text_.append(static_cast<std::size_t>(blanks), ' ');
        std::array<char, 8> scratch;
        characters(width, item.byteView(scratch));
        break;
      }
      case Op::Logical: Field(reserve(blanks, width), width).text(item.logical() ? "T" : "F"); break;
      default: break;
    }
  }

  // Room for blanks and a field of width columns; the blanks are written.
  char* reserve(int blanks, int width) {
    char* to = text_.grow(static_cast<std::size_t>(blanks) + static_cast<std::size_t>(width));
    StoreBlanks(to, static_cast<std::size_t>(blanks));
    return to + blanks;
  }

  // Blanks of nX are written only when something follows them.
  void flushBlanks() {
    text_.append(pendingBlanks_, ' ');
    pendingBlanks_ = 0;
  }

  // A or Aw: without a width the characters as they are; a wider field
  // right-aligns them, a narrower one keeps the leftmost.
  void characters(int width, std::string_view s) {
    if (width == 0) {
      text_.append(s);
    } else if (static_cast<std::size_t>(width) >= s.size()) {
      Field(text_.grow(static_cast<std::size_t>(width)), width).text(s);
    } else {
      text_.append(s.substr(0, static_cast<std::size_t>(width)));
    }
  }

  std::span<const Item> items_;
  RecordBuffer& text_;
  std::vector<OutputRecord>* records_;
  std::string_view lineEnd_;
  std::size_t recordStart_;
  bool promptEnd_ = false;
  std::size_t pendingBlanks_ = 0;
};

// Carries out the steps of an unrolled layout for itemCount items, as
// WalkLayout carries out its elements.
void WriteSteps(const RecordLayout& layout, std::size_t itemCount, WriteWalk& walk) {
  using Op = RecordLayout::Op;
  std::size_t item = 0;
  const std::vector<RecordLayout::Step>* steps = &layout.steps();
  for (;;) {
    for (const RecordLayout::Step& step : *steps) {
      switch (step.op) {
        case Op::Literal: walk.stepLiteral(step, layout.stepText(step)); break;
        case Op::RecordEnd: walk.recordEnd(); break;
        case Op::PromptEnd: walk.promptEnd(); break;
        default:
          if (item == itemCount) return;
          walk.stepData(step, item++);
          break;
      }
    }
    if (item == itemCount || !layout.reversionHasData()) return;
    walk.recordEnd();
    steps = &layout.reversionSteps();
  }
}

void Write(const RecordLayout& layout, std::span<const Item> items, WriteWalk& walk) {
  if (layout.unrolled()) {
    WriteSteps(layout, items.size(), walk);
  } else {
    detail::WalkLayout(layout, items.size(), walk);
  }
  walk.recordEnd();  // the record the walk stopped in
}

}  // namespace

void RecordBuffer::enlarge(std::size_t needed) {
  const std::size_t capacity = std::max(needed, 2 * capacity_);
  std::string larger(capacity + kSlack, ' ');
  std::memcpy(larger.data(), data_, size_);
  heap_ = std::move(larger);
  data_ = heap_.data();
  capacity_ = capacity;
}

void detail::EditRealField(char* field, RecordLayout::Op op, int width, int decimals, double x, int maxDigits) {
  Field f(field, width);
  if (op == RecordLayout::Op::Exponent) {
    f.exponential(decimals, x, maxDigits);
  } else {
    f.fixed(decimals, x, maxDigits);
  }
}

bool detail::EditFloatFieldQuickly(char* field, RecordLayout::Op op, int width, int decimals, float x) {
  return op == RecordLayout::Op::Exponent ? QuickExponent(field, width, decimals, x)
                                          : QuickFixed(field, width, decimals, x);
}

std::vector<OutputRecord> detail::FormatRecordsByElements(const RecordLayout& layout, std::span<const Item> items) {
  std::vector<OutputRecord> records;
  RecordBuffer text;
  WriteWalk walk(items, text, &records, {});
  detail::WalkLayout(layout, items.size(), walk);
  walk.recordEnd();  // the record the walk stopped in
  return records;
}

std::vector<OutputRecord> FormatRecords(const RecordLayout& layout, std::span<const Item> items) {
  std::vector<OutputRecord> records;
  RecordBuffer text;
  WriteWalk walk(items, text, &records, {});
  Write(layout, items, walk);
  return records;
}

std::string_view FormatRecords(const RecordLayout& layout, std::span<const Item> items, std::string_view lineEnd,
                               RecordBuffer& buffer) {
  const std::size_t start = buffer.size();
  WriteWalk walk(items, buffer, nullptr, lineEnd);
  Write(layout, items, walk);
  return buffer.view(start);
}

}  // namespace frame
