// The record writer's quick ways against its general ones: 32-bit reals
// and integers edited the quick way against the exact general editing,
// over millions of values in every field of the report, and layouts written
// by their unrolled steps against the walk over their elements.
#include "shared/record_fields.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "shared/run_time_error.h"

namespace frame {
namespace {

using Op = RecordLayout::Op;

struct Format {
  Op op;
  int width;
  int decimals;
};

std::string Name(const Format& f) {
  return (f.op == Op::Fixed ? "F" : "E") + std::to_string(f.width) + "." + std::to_string(f.decimals);
}

// The real fields of the report and of the model echo.
const Format kReportFields[] = {
    {Op::Fixed, 12, 3}, {Op::Fixed, 10, 3}, {Op::Fixed, 10, 4}, {Op::Fixed, 10, 5},
    {Op::Fixed, 10, 6}, {Op::Fixed, 11, 3}, {Op::Fixed, 8, 3},  {Op::Fixed, 8, 4},
    {Op::Fixed, 7, 3},  {Op::Fixed, 7, 4},  {Op::Fixed, 10, 2}, {Op::Fixed, 12, 4},
    {Op::Fixed, 15, 3}, {Op::Fixed, 9, 4},  {Op::Fixed, 8, 1},  {Op::Exponent, 12, 4},
};

float FromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }
std::uint32_t Bits(float x) { return std::bit_cast<std::uint32_t>(x); }

// x and its neighbours up to spread representable floats away, both signs.
void AddAround(std::vector<float>& values, float x, int spread) {
  const std::uint32_t magnitude = Bits(x) & 0x7fffffffu;
  for (int k = -spread; k <= spread; ++k) {
    const std::int64_t bits = static_cast<std::int64_t>(magnitude) + k;
    if (bits < 0 || bits >= 0x7f800000) continue;
    values.push_back(FromBits(static_cast<std::uint32_t>(bits)));
    values.push_back(-FromBits(static_cast<std::uint32_t>(bits)));
  }
}

// Values that put the quick way to the test in the field f: every kind of
// bit pattern, decimal values, the halfway points of the field's rounding,
// powers of ten, the limits of the field and of the quick way's cases,
// denormals and the special values, each with its close neighbours.
std::vector<float> TestValues(const Format& f, std::mt19937_64& rng) {
  std::vector<float> values;
  std::uniform_int_distribution<std::uint32_t> anyBits;
  for (int i = 0; i < 100000; ++i) values.push_back(FromBits(anyBits(rng)));

  std::uniform_int_distribution<std::uint64_t> mantissa(0, 99999999);
  std::uniform_int_distribution<int> scale(0, 14);
  for (int i = 0; i < 60000; ++i) {
    AddAround(values, static_cast<float>(static_cast<double>(mantissa(rng)) / std::pow(10.0, scale(rng))), 1);
  }

  // Halfway between two shown values: at the last decimal of a fixed field,
  // and at the seventh (fixed) or last (exponent) significant digit.
  const int shown = f.op == Op::Fixed ? 7 : f.decimals;
  std::uniform_int_distribution<std::uint64_t> lastDecimal(0, 9999999);
  std::uniform_int_distribution<std::uint64_t> significant(1, 9);
  std::uniform_int_distribution<int> exponent(-12, 12);
  for (int i = 0; i < 15000; ++i) {
    if (f.op == Op::Fixed) {
      const double half = (static_cast<double>(lastDecimal(rng)) + 0.5) / std::pow(10.0, f.decimals);
      AddAround(values, static_cast<float>(half), 3);
    }
    const double digits = std::pow(10.0, shown - 1) * static_cast<double>(significant(rng)) +
                          static_cast<double>(lastDecimal(rng) % static_cast<std::uint64_t>(std::pow(10.0, shown - 1)));
    AddAround(values, static_cast<float>((digits + 0.5) * std::pow(10.0, exponent(rng) - shown)), 3);
  }

  for (int k = -45; k <= 38; ++k) {
    AddAround(values, static_cast<float>(std::pow(10.0, k)), 16);
    AddAround(values, static_cast<float>(5.0 * std::pow(10.0, k - 1)), 8);
  }

  // The largest values the field holds, positive and negative, the
  // smallest values that do not show as 0, and where the quick way's cases
  // meet (10^(7 - decimals) and 10^(-decimals - 1)).
  const int d = f.decimals;
  for (const double limit :
       {std::pow(10.0, f.width - d - 1), std::pow(10.0, f.width - d - 2),
        std::pow(10.0, f.width - d - 1) - 0.5 * std::pow(10.0, -d),
        std::pow(10.0, f.width - d - 2) - 0.5 * std::pow(10.0, -d), 0.5 * std::pow(10.0, -d), std::pow(10.0, 7 - d),
        std::pow(10.0, -d - 1), std::pow(10.0, 7 - d) - 0.5 * std::pow(10.0, -d)}) {
    AddAround(values, static_cast<float>(limit), 64);
  }

  std::uniform_int_distribution<std::uint32_t> denormal(1, (1u << 23) - 1);
  for (int i = 0; i < 20000; ++i) AddAround(values, FromBits(denormal(rng)), 0);
  for (const float special : {0.0f, -0.0f, std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::signaling_NaN(), std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min()}) {
    values.push_back(special);
    values.push_back(-special);
  }
  return values;
}

TEST(RecordFields, QuickFloatFieldsMatchTheGeneralEditing) {
  std::mt19937_64 rng(20240611);
  for (const Format& f : kReportFields) {
    SCOPED_TRACE(Name(f));
    const std::vector<float> values = TestValues(f, rng);
    std::size_t mismatches = 0;
    for (const float x : values) {
      // The quick way may write past the field into the buffer's slack.
      char quick[RecordBuffer::kSlack + 64];
      char general[64];
      if (!detail::EditFloatFieldQuickly(quick, f.op, f.width, f.decimals, x)) continue;
      detail::EditRealField(general, f.op, f.width, f.decimals, static_cast<double>(x), 7);
      const std::string_view a(quick, static_cast<std::size_t>(f.width)), b(general, static_cast<std::size_t>(f.width));
      if (a != b && ++mismatches <= 5) {
        ADD_FAILURE() << "bits " << std::hex << Bits(x) << std::dec << " (" << x << "): quick [" << a << "] general ["
                      << b << "]";
      }
    }
    EXPECT_EQ(mismatches, 0u) << "of " << values.size() << " values";
  }
}

// The quick way takes the everyday values: it leaves to the general way
// only NaNs, infinities, values beyond its range and values within 2^-29
// of a unit below a halfway point.
TEST(RecordFields, QuickWayTakesTheEverydayValues) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> logarithm(-12.0, 7.0);
  std::uniform_int_distribution<int> sign(0, 1);
  for (const Format& f : kReportFields) {
    SCOPED_TRACE(Name(f));
    std::size_t general = 0;
    for (int i = 0; i < 100000; ++i) {
      const auto x = static_cast<float>((sign(rng) != 0 ? -1.0 : 1.0) * std::pow(10.0, logarithm(rng)));
      char field[RecordBuffer::kSlack + 64];
      if (!detail::EditFloatFieldQuickly(field, f.op, f.width, f.decimals, x)) ++general;
    }
    EXPECT_LE(general, 10u);
  }
  char field[RecordBuffer::kSlack + 64];
  EXPECT_FALSE(detail::EditFloatFieldQuickly(field, Op::Fixed, 12, 3, std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FALSE(detail::EditFloatFieldQuickly(field, Op::Exponent, 12, 4, std::numeric_limits<float>::infinity()));
  EXPECT_FALSE(detail::EditFloatFieldQuickly(field, Op::Fixed, 12, 3, 1e20f));
}

// Integer fields the quick way against the general one: every width of the
// report's fields, around each power of ten and the field limits, and the
// values the quick way leaves to the general one (nine digits and more).
TEST(RecordFields, QuickIntegerFieldsMatchTheGeneralEditing) {
  std::vector<std::int64_t> values;
  for (std::int64_t v = -20000; v <= 20000; ++v) values.push_back(v);
  for (std::int64_t power = 10; power <= 1000000000; power *= 10) {
    for (std::int64_t k = -3; k <= 3; ++k) {
      values.push_back(power + k);
      values.push_back(-(power + k));
    }
  }
  std::mt19937_64 rng(5);
  std::uniform_int_distribution<std::int64_t> any(-99999999, 99999999);
  for (int i = 0; i < 100000; ++i) values.push_back(any(rng));
  std::size_t mismatches = 0;
  for (int width = 1; width <= 12; ++width) {
    for (const std::int64_t v : values) {
      char quick[RecordBuffer::kSlack + 64];
      char general[64];
      const bool taken = detail::EditIntegerFieldQuickly(quick, width, v);
      EXPECT_EQ(taken, v > -100000000 && v < 100000000) << v;
      if (!taken) continue;
      detail::EditIntegerField(general, width, v);
      const std::string_view a(quick, static_cast<std::size_t>(width)), b(general, static_cast<std::size_t>(width));
      if (a != b && ++mismatches <= 5) ADD_FAILURE() << v << " in I" << width << ": [" << a << "] [" << b << "]";
    }
  }
  EXPECT_EQ(mismatches, 0u);
}

// A random layout text: literals, nX, record ends, backslashes and every
// data element, with repeats and nested groups.
std::string RandomLayout(std::mt19937_64& rng, int depth = 0) {
  std::uniform_int_distribution<int> pick(0, 12), small(1, 3), width(1, 12);
  const int count = std::uniform_int_distribution<int>(depth == 0 ? 1 : 0, 5)(rng);
  std::string text = "(";
  for (int k = 0; k < count; ++k) {
    if (k != 0) text += ',';
    const auto repeat = [&] { return small(rng) == 1 ? std::to_string(small(rng)) : std::string(); };
    switch (pick(rng)) {
      case 0: text += small(rng) == 1 ? "''" : "'A''B'"; break;
      case 1: text += std::to_string(small(rng)) + "X"; break;
      case 2: text += small(rng) == 1 ? "2/" : "/"; break;
      case 3: text += "\\"; break;
      case 4: text += repeat() + "I" + std::to_string(width(rng)); break;
      case 5:
      case 6: {
        const int w = width(rng);
        text += repeat() + (pick(rng) < 6 ? "F" : "E") + std::to_string(w) + "." +
                std::to_string(std::uniform_int_distribution<int>(0, w)(rng));
        break;
      }
      case 7: text += small(rng) == 1 ? "A" : "A" + std::to_string(width(rng)); break;
      case 8: text += "L" + std::to_string(small(rng)); break;
      default:
        if (depth < 3) {
          text += std::to_string(small(rng)) + RandomLayout(rng, depth + 1);
        } else {
          text += "1X";
        }
    }
  }
  return text + ")";
}

Items RandomItems(std::mt19937_64& rng) {
  static const float reals[] = {0.0f, -0.0f, 1.5f, -2.25e-4f, 123456.7f, 9.9999995f, 1e30f, -7.0e-39f};
  std::uniform_int_distribution<int> pick(0, 9), index(0, 7);
  Items items;
  const int count = std::uniform_int_distribution<int>(0, 14)(rng);
  for (int k = 0; k < count; ++k) {
    switch (pick(rng)) {
      case 0: items.emplace_back(static_cast<std::int16_t>(index(rng) * 1111 - 3000)); break;
      case 1: items.emplace_back(static_cast<std::int32_t>(index(rng) * 123457 - 400000)); break;
      case 2: items.emplace_back(static_cast<double>(reals[index(rng)]) / 3.0); break;
      case 3: items.emplace_back(std::string("TEXT").substr(0, static_cast<std::size_t>(index(rng) % 5))); break;
      case 4: items.push_back(Item::Logical(index(rng) % 2 == 0)); break;
      // Mostly 32-bit reals and integers, so that long walks come about.
      case 5:
      case 6: items.emplace_back(static_cast<std::int32_t>(index(rng))); break;
      default: items.emplace_back(reals[index(rng)]); break;
    }
  }
  return items;
}

// The records of a write, or the code of the error it raised, as text.
template <typename Write>
std::string Outcome(Write write) {
  try {
    std::string joined;
    for (const OutputRecord& record : write()) joined += record.text + (record.promptEnd ? "\\|" : "|");
    return joined;
  } catch (const RunTimeError& error) {
    return "error " + std::to_string(error.code());
  }
}

TEST(RecordFields, UnrolledStepsWriteWhatTheElementWalkWrites) {
  std::mt19937_64 rng(1991);
  int unrolled = 0;
  for (int i = 0; i < 4000; ++i) {
    const std::string text = RandomLayout(rng);
    const RecordLayout layout(text);
    unrolled += layout.unrolled() ? 1 : 0;
    for (int k = 0; k < 4; ++k) {
      const Items items = RandomItems(rng);
      const std::string bySteps = Outcome([&] { return FormatRecords(layout, items); });
      const std::string byElements = Outcome([&] { return detail::FormatRecordsByElements(layout, items); });
      ASSERT_EQ(bySteps, byElements) << text << " with " << items.size() << " items";
    }
  }
  EXPECT_EQ(unrolled, 4000);
  // A layout whose pass is too long to unroll is walked element by element.
  EXPECT_FALSE(RecordLayout("(5000I1)").unrolled());
  EXPECT_EQ(FormatRecords(RecordLayout("(5000I1)"), Items{1, 2}).at(0).text, "12");
}

// The records of one write in one piece: each with its line end, the same
// characters as record by record.
TEST(RecordFields, RecordsInOnePieceAreTheRecordsWithTheirLineEnds) {
  const RecordLayout layout("(/,1X,'A',2(I3,F7.2),\\,/)");
  const Items items{1, 2.5f, 3, -0.125f, 4, 7.0f};
  std::string expected;
  for (const OutputRecord& record : FormatRecords(layout, items)) expected += record.text + "\r\n";
  RecordBuffer buffer;
  buffer.append("kept");
  EXPECT_EQ(FormatRecords(layout, items, "\r\n", buffer), expected);
  EXPECT_EQ(buffer.view(), "kept" + expected);
  EXPECT_EQ(expected, "\r\n A  1   2.50  3   -.13\r\n\r\n  4   7.00\r\n");
}

}  // namespace
}  // namespace frame
