// What the two ways of editing a field share: the tables of powers of ten
// and digit pairs, 128-bit arithmetic, and blanks stored ahead of a field.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "shared/record_layout.h"

namespace frame::detail {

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

inline constexpr std::array<std::uint64_t, 20> kPowersOfTen = PowersOf<std::uint64_t, 20>(10);

inline constexpr std::array<Wide, 39> kWidePowersOfTen = PowersOf<Wide, 39>(10);

constexpr int BitLength(Wide value) {
  const auto high = static_cast<std::uint64_t>(value >> 64);
  if (high != 0) return 128 - std::countl_zero(high);
  return 64 - std::countl_zero(static_cast<std::uint64_t>(value));
}

// The characters of 00, 01, ... 99.
inline constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// At least n blanks from to, and at most 32 more: what lies past them is
// written after them, or is the record buffer's slack.
inline void StoreBlanks(char* to, std::size_t n) {
  static constexpr char kBlanks[32] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                       ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::memcpy(to, kBlanks, 32);
  for (std::size_t i = 32; i < n; i += 32) std::memcpy(to + i, kBlanks, 32);
}

static_assert(RecordBuffer::kSlack >= 32, "a field's words and blanks may run 32 characters past it");

}  // namespace frame::detail
