// Layout texts, the fields a write produces and the values a read stores.
#include "shared/record_layout.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>

#include "shared/run_time_error.h"

namespace frame {
namespace {

// The records of one write, joined by '|' (a record's end).
std::string Write(std::string_view layout, const Items& items = {}) {
  std::string joined;
  for (const OutputRecord& record : FormatRecords(RecordLayout(layout), items)) {
    joined += record.text;
    joined += '|';
  }
  joined.pop_back();
  return joined;
}

// The field that one element makes of one item, blanks shown as '_'.
std::string Field(std::string_view element, const Item& item) {
  std::string text = FormatRecords(RecordLayout("(" + std::string(element) + ")"), Items{item}).at(0).text;
  for (char& c : text)
    if (c == ' ') c = '_';
  return text;
}

class Lines : public RecordSource {
 public:
  Lines(std::initializer_list<std::string> lines) : lines_(lines) {}
  const std::string* nextRecord() override {
    if (next_ == lines_.size()) return nullptr;
    return &lines_[next_++];
  }
  std::size_t taken() const { return next_; }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

void Read(std::string_view layout, std::initializer_list<std::string> lines, const Items& places) {
  Lines source(lines);
  ParseRecords(source, RecordLayout(layout), places);
}

template <typename T>
T ReadOne(std::string_view layout, const std::string& line) {
  T value{};
  Read(layout, {line}, Items{Item::Into(value)});
  return value;
}

// The code of the RunTimeError that a call raises, or 0.
template <typename Call>
int ErrorCode(Call call) {
  try {
    call();
  } catch (const RunTimeError& error) {
    return error.code();
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Layout texts

TEST(RecordLayout, ParsesTheLayoutsAsTheRecordDescriptionsGiveThem) {
  for (const char* text :
       {"(1X,'LINE ',I2,' --> ',\\)", "(/,5X,I10,' PROBLEM NBAND',5X,F7.4,' PROBLEM DENSITY')", "(I5,3F10.3,I5)",
        "(2I5,4X,A1,5X,4F10.4)", "(I5,6I2,6F10.5)", "(1X,A10)", "(A)", "(4(2X,I5))", "( I5 , 2X ,F6.2 )", "()",
        "(/I5/)", "(I5/)", "(2/)", "(E12.4,L1,a3,i2,f5.1)", "('IT''S')", "('')", "(3(2(I1),1X),A)", "(I5\\)"})
    EXPECT_NO_THROW(RecordLayout{text}) << text;
}

TEST(RecordLayout, RefusesMalformedTexts) {
  for (const char* text : {"",
                           "I5",
                           "(I5",
                           "I5)",
                           "(I5))",
                           "(I5,)",
                           "(,I5)",
                           "(I5,,I2)",
                           "(I5 F6.2)",
                           "(I0)",
                           "(A0)",
                           "(0X)",
                           "(X)",
                           "(0I5)",
                           "(F6)",
                           "(F6.)",
                           "(E6)",
                           "(L)",
                           "(I)",
                           "(Q5)",
                           "('abc)",
                           "(2'x')",
                           "(2\\)",
                           "(32768X)",
                           "(I99999999999)",
                           "(2(I5)",
                           "(I5)x",
                           "(((((((((((((((((I1)))))))))))))))))",
                           "(1000(1000(I5)))",
                           "(32767(32767(32767())))",
                           "(I5,')"})
    EXPECT_THROW(RecordLayout{text}, std::invalid_argument) << text;
}

TEST(RecordLayout, KeepsRepeatsGroupsAndTheReversionPoint) {
  using Op = RecordLayout::Op;
  const RecordLayout layout("(I5,3F10.3,2(1X,'A''B'),4(2X,I5))");
  const auto& e = layout.elements();
  ASSERT_EQ(e.size(), 10u);
  EXPECT_EQ(e[1].op, Op::Fixed);
  EXPECT_EQ(e[1].count, 3);
  EXPECT_EQ(e[1].width, 10);
  EXPECT_EQ(e[1].decimals, 3);
  EXPECT_EQ(e[2].op, Op::GroupBegin);
  EXPECT_EQ(e[2].match, 5);
  EXPECT_EQ(e[4].text, "A'B");
  EXPECT_EQ(e[5].op, Op::GroupEnd);
  EXPECT_EQ(layout.reversionIndex(), 6);
  EXPECT_EQ(e[6].count, 4);
  EXPECT_TRUE(layout.reversionHasData());
  EXPECT_EQ(RecordLayout("(I5,F6.2)").reversionIndex(), 0);
  EXPECT_EQ(RecordLayout("(I2,(I3,(I1)),I4)").reversionIndex(), 1);
  EXPECT_FALSE(RecordLayout("(I5,2(1X))").reversionHasData());
}

// ---------------------------------------------------------------------------
// Writing

struct FieldCase {
  float value;
  const char* element;
  const char* field;
};

TEST(RecordWriter, EditsTheExamplesOfTheFieldTable) {
  const FieldCase cases[] = {
      {0.5f, "F7.3", "___.500"},
      {-0.25f, "F6.2", "__-.25"},
      {0.3f, "F3.0", "_0."},
      {0.6f, "F3.0", "_1."},
      {0.0f, "F10.3", "______.000"},
      {12345.678f, "F10.3", "_12345.680"},
      {-987.65432f, "F10.3", "__-987.654"},
      {9.9996f, "F6.3", "10.000"},
      {99.96f, "F5.1", "100.0"},
      {-99.96f, "F5.1", "*****"},
      {1.234567E+06f, "F10.3", "**********"},
      {-0.004f, "F5.2", "_-.00"},
      {-0.006f, "F5.2", "_-.01"},
      {-0.0004f, "F5.2", "__.00"},
      {0.125f, "F10.4", "_____.1250"},
      {123.456f, "E12.4", "___.1235E+03"},
      {-0.000123456f, "E12.4", "__-.1235E-03"},
      {9.99995E+05f, "E12.4", "___.1000E+07"},
      {0.0f, "E12.4", "___.0000E+00"},
  };
  for (const FieldCase& c : cases) EXPECT_EQ(Field(c.element, c.value), c.field) << c.value << " " << c.element;
  EXPECT_EQ(Field("I3", -5), "_-5");
  EXPECT_EQ(Field("I3", 1000), "***");
}

TEST(RecordWriter, EditsRealsAtTheEdges) {
  EXPECT_EQ(Field("F5.3", 9.9996f), "*****");  // the carry makes the value too wide
  EXPECT_EQ(Field("F5.0", -0.0f), "___0.");    // minus zero is zero
  EXPECT_EQ(Field("F5.2", -0.0f), "__.00");
  EXPECT_EQ(Field("F4.0", -0.4f), "_-0.");                     // rounds to zero, keeps its sign
  EXPECT_EQ(Field("F4.0", -0.04f), "__0.");                    // below 10^-(d+1): unsigned
  EXPECT_EQ(Field("F4.0", 0.5f), "__1.");                      // half rounds up
  EXPECT_EQ(Field("F4.1", 0.05f), "__.1");                     // 0.0500000007 rounds up
  EXPECT_EQ(Field("F4.1", 0.25f), "__.3");                     // an exact half rounds up
  EXPECT_EQ(Field("F14.2", 1234567890.0f), "_1234568000.00");  // seven digits shown
  EXPECT_EQ(Field("F12.10", 0.1f), "_.1000000000");
  EXPECT_EQ(Field("F8.3", 1e-4f), "____.000");
  EXPECT_EQ(Field("F3.1", 1.0f), "1.0");
  EXPECT_EQ(Field("F2.1", 1.0f), "**");
  EXPECT_EQ(Field("F6.2", 999.999f), "******");
  EXPECT_EQ(Field("E10.3", -1.0f), "_-.100E+01");
  EXPECT_EQ(Field("E8.3", -1.0f), "********");
  EXPECT_EQ(Field("E12.4", 3.4028235e38f), "___.3403E+39");
  EXPECT_EQ(Field("E12.4", 1.4e-45f), "___.1401E-44");  // the smallest denormal
  EXPECT_EQ(Field("E14.9", 0.1f), ".100000000E+00");    // positions beyond seven digits are 0
  EXPECT_EQ(Field("F8.3", std::numeric_limits<float>::quiet_NaN()), "_____NaN");
  EXPECT_EQ(Field("F8.3", -std::numeric_limits<float>::infinity()), "____-Inf");
  EXPECT_EQ(Field("E2.1", std::numeric_limits<double>::infinity()), "**");
}

TEST(RecordWriter, EditsSixtyFourBitRealsWithSixteenDigits) {
  EXPECT_EQ(Field("F10.3", 12345.678), "_12345.678");
  EXPECT_EQ(Field("F20.17", 0.1), "__.10000000000000000");
  EXPECT_EQ(Field("F20.3", 1234567890123.4567), "___1234567890123.457");
  EXPECT_EQ(Field("E23.16", 1.0 / 3.0), "__.3333333333333333E+00");
  EXPECT_EQ(Field("E12.4", 1e200), "___.1000+201");  // three exponent digits replace the E
  EXPECT_EQ(Field("E12.4", -2.5e-300), "__-.2500-299");
  EXPECT_EQ(Field("F6.1", 0.05), "____.1");
}

TEST(RecordWriter, EditsIntegersLogicalsAndText) {
  EXPECT_EQ(Field("I1", 0), "0");
  EXPECT_EQ(Field("I6", std::int16_t{-32768}), "-32768");
  EXPECT_EQ(Field("I11", std::numeric_limits<std::int32_t>::min()), "-2147483648");
  EXPECT_EQ(Field("I4", 123), "_123");
  EXPECT_EQ(Field("L3", Item::Logical(true)), "__T");
  EXPECT_EQ(Field("L1", Item::Logical(false)), "F");
  EXPECT_EQ(Field("A", "ABC"), "ABC");
  EXPECT_EQ(Field("A5", "ABC"), "__ABC");
  EXPECT_EQ(Field("A2", "ABC"), "AB");
  EXPECT_EQ(Field("A1", 0x20202041), "A");  // the lowest byte of a 32-bit integer
  EXPECT_EQ(Field("A", std::int16_t{0x4241}), "AB");
  EXPECT_EQ(Field("A6", std::int16_t{0x4241}), "____AB");
}

TEST(RecordWriter, WalksTheLayout) {
  EXPECT_EQ(Write("(I5,5X)", {1}), "    1");  // no trailing blanks from nX
  EXPECT_EQ(Write("(3F10.3)", {1.0f}), "     1.000");
  EXPECT_EQ(Write("(/,10X,'TEXT')"), "|          TEXT");
  EXPECT_EQ(Write("(1X,3F8.2)", {1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f, 8.f, 9.f}),
            "     1.00    2.00    3.00|     4.00    5.00    6.00|     7.00    8.00    9.00");
  EXPECT_EQ(Write("(I5,2(I3,I2))", {1, 2, 3, 4, 5, 6, 7, 8, 9}), "    1  2 3  4 5|  6 7  8 9");
  EXPECT_EQ(Write("(I2,(I3,(I1)),I4)", {1, 2, 3, 4, 5, 6, 7}), " 1  23   4|  56   7");
  EXPECT_EQ(Write("(4(2X,I5))", {1, 2, 3, 4, 5, 6}), "      1      2      3      4|      5      6");
  EXPECT_EQ(Write("(I5,2(1X))", {1, 2}), "    1");  // nothing after the reversion point takes an item
  EXPECT_EQ(Write("(1X,'A')", {1}), " A");
  EXPECT_EQ(Write("()"), "");
  EXPECT_EQ(Write("('IT''S',2/,'X ',1X)"), "IT'S||X ");  // literal blanks stay
  EXPECT_EQ(Write("(I3,' END',I3,' MORE')", {7}), "  7 END");
  EXPECT_EQ(Write("( 2 I 3 , 2X , F 6 . 2 )", {1, 2, 1.5f}), "  1  2    1.50");

  const auto prompt = FormatRecords(RecordLayout("(1X,'LINE ',I2,' --> ',\\)"), Items{5});
  ASSERT_EQ(prompt.size(), 1u);
  EXPECT_EQ(prompt[0].text, " LINE  5 --> ");
  EXPECT_TRUE(prompt[0].promptEnd);
  const auto split = FormatRecords(RecordLayout("('A',\\,/,'B')"), {});
  ASSERT_EQ(split.size(), 2u);
  EXPECT_TRUE(split[0].promptEnd);
  EXPECT_FALSE(split[1].promptEnd);
}

// The 16 digits of every magnitude, checked against the C library's exact
// conversion; float items rounded half up from them to seven digits.
TEST(RecordWriter, DerivesDigitsExactlyFromTheBinaryValue) {
  std::mt19937_64 random(12345);
  for (int i = 0; i < 20000; ++i) {
    const double x = std::bit_cast<double>(random() & 0x7fefffffffffffffull);
    if (x == 0.0) continue;
    char reference[40];
    std::snprintf(reference, sizeof reference, "%.15e", x);
    const int exponent = std::atoi(std::strchr(reference, 'e') + 1) + 1;
    std::string digits = std::string(1, reference[0]) + std::string(reference + 2, 15);
    char expected[40];
    std::snprintf(expected, sizeof expected, ".%s%s%c%0*d", digits.c_str(), std::abs(exponent) > 99 ? "" : "E",
                  exponent < 0 ? '-' : '+', std::abs(exponent) > 99 ? 3 : 2, std::abs(exponent));
    ASSERT_EQ(Write("(E21.16)", {x}), expected) << reference;
  }
  for (int i = 0; i < 20000; ++i) {
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(random() & 0x7f7fffffu));
    if (f == 0.0f) continue;
    char reference[40];
    std::snprintf(reference, sizeof reference, "%.15e", static_cast<double>(f));
    int exponent = std::atoi(std::strchr(reference, 'e') + 1) + 1;
    std::string digits = std::string(1, reference[0]) + std::string(reference + 2, 15);
    std::string kept = digits.substr(0, 7);
    if (digits[7] >= '5') {
      int j = 6;
      while (j >= 0 && kept[j] == '9') kept[j--] = '0';
      if (j < 0) {
        kept = "1000000";
        ++exponent;
      } else {
        ++kept[j];
      }
    }
    char expected[40];
    std::snprintf(expected, sizeof expected, ".%sE%c%02d", kept.c_str(), exponent < 0 ? '-' : '+', std::abs(exponent));
    ASSERT_EQ(Write("(E12.7)", {f}), expected) << reference;
  }
}

TEST(RecordWriter, RefusesItemsThatDoNotFitTheElement) {
  const auto code = [](const char* layout, const Item& item) {
    try {
      FormatRecords(RecordLayout(layout), Items{item});
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.statement(), Statement::Write);
      EXPECT_EQ(error.unitName(), "");
      return error.code();
    }
    return 0;
  };
  EXPECT_EQ(code("(I5)", "TEXT"), 6205);
  EXPECT_EQ(code("(I5)", 1.0f), 6206);
  EXPECT_EQ(code("(L1)", 2.0), 6206);
  EXPECT_EQ(code("(F5.1)", 1), 6207);
  EXPECT_EQ(code("(L1)", std::int16_t{1}), 6207);
  EXPECT_EQ(code("(I1)", Item::Logical(true)), 6208);
  EXPECT_EQ(code("(A4)", 1.0f), 0);
}

// ---------------------------------------------------------------------------
// Reading

TEST(RecordReader, DropsBlanksAndStopsFieldsAtCommasAndTheLineEnd) {
  EXPECT_EQ(ReadOne<std::int32_t>("(I3)", "1 2"), 12);
  EXPECT_EQ(ReadOne<std::int32_t>("(I4)", "  12"), 12);
  EXPECT_EQ(ReadOne<std::int32_t>("(I4)", "12  "), 12);
  EXPECT_EQ(ReadOne<std::int32_t>("(I4)", "1\t2"), 12);
  EXPECT_EQ(ReadOne<std::int32_t>("(I4)", "    "), 0);
  EXPECT_EQ(ReadOne<std::int32_t>("(I4)", ""), 0);
  EXPECT_EQ(ReadOne<std::int32_t>("(I1)", "3456"), 3);
  EXPECT_EQ(ReadOne<std::int32_t>("(2X,I2)", "9912"), 12);
  EXPECT_EQ(ReadOne<std::int32_t>("(9X,I2)", "12"), 0);
  EXPECT_EQ(ReadOne<std::int32_t>("(I5)", "-"), 0);
  std::int32_t a = -1, b = -1, c = -1;
  Read("(2I5)", {"5,7"}, {Item::Into(a), Item::Into(b)});
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 7);
  Read("(I5,I5)", {"3,4"}, {Item::Into(a), Item::Into(b)});
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 4);
  float x = -1, y = -1;
  Read("(I5,F10.3,I5,F5.1)", {"    1  2.5"}, {Item::Into(a), Item::Into(x), Item::Into(b), Item::Into(y)});
  EXPECT_EQ(a, 1);
  EXPECT_EQ(x, 2.5f);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(y, 0.0f);
  std::string text(3, ' ');
  Read("(I2,A3,I2,I2)", {"1,A,B,2,3"}, {Item::Into(a), Item::Into(text), Item::Into(b), Item::Into(c)});
  EXPECT_EQ(a, 1);
  EXPECT_EQ(text, "A,B");  // commas are characters in a text field
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 2);
}

TEST(RecordReader, ReadsIntegersInEveryBase) {
  EXPECT_EQ(ReadOne<std::int32_t>("(I8)", "2#1010"), 10);
  EXPECT_EQ(ReadOne<std::int32_t>("(I8)", "#FF"), 255);
  EXPECT_EQ(ReadOne<std::int32_t>("(I8)", "#ff"), 255);
  EXPECT_EQ(ReadOne<std::int32_t>("(I8)", "36#Z"), 35);
  EXPECT_EQ(ReadOne<std::int32_t>("(I8)", "-8#17"), -15);
  EXPECT_EQ(ReadOne<std::int32_t>("(I9)", "1 6 # 1 0"), 16);
  EXPECT_EQ(ReadOne<std::int32_t>("(I8)", "+42"), 42);
  EXPECT_EQ(ReadOne<std::int16_t>("(I6)", "-32768"), -32768);
  EXPECT_EQ(ReadOne<std::int16_t>("(I6)", "32767"), 32767);
  EXPECT_EQ(ReadOne<std::int32_t>("(I11)", "-2147483648"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(ReadOne<std::int32_t>("(I30)", "000000000000000000000000000001"), 1);
}

TEST(RecordReader, ReadsRealsWithImpliedDecimalsAndExponents) {
  EXPECT_EQ(ReadOne<float>("(F10.3)", "1234"), 1.234f);
  EXPECT_EQ(ReadOne<float>("(F10.3)", "1234."), 1234.0f);
  EXPECT_EQ(ReadOne<float>("(F8.4)", "12"), 0.0012f);
  EXPECT_EQ(ReadOne<float>("(F10.3)", "1234E2"), 123.4f);
  EXPECT_EQ(ReadOne<float>("(F10.3)", "1.5+3"), 1500.0f);
  EXPECT_EQ(ReadOne<float>("(F10.3)", "1.5-3"), 0.0015f);
  EXPECT_EQ(ReadOne<float>("(F10.3)", "1.5E3"), 1500.0f);
  EXPECT_EQ(ReadOne<float>("(F10.3)", "1.5d+3"), 1500.0f);
  EXPECT_EQ(ReadOne<float>("(E10.3)", "-.5e-1"), -0.05f);
  EXPECT_EQ(ReadOne<float>("(F10.3)", " 1 . 5 "), 1.5f);
  EXPECT_EQ(ReadOne<float>("(F10.3)", "."), 0.0f);
  EXPECT_EQ(ReadOne<float>("(F10.3)", "-"), 0.0f);
  EXPECT_EQ(ReadOne<float>("(F10.3)", "-0"), 0.0f);
  EXPECT_EQ(ReadOne<float>("(F10.3)", ""), 0.0f);
  EXPECT_EQ(ReadOne<float>("(F10.3)", "0.1"), 0.1f);
  // What F10.4 writes, F10.3 reads back unchanged: the typed point governs.
  const std::string written = FormatRecords(RecordLayout("(F10.4)"), Items{3.14159f}).at(0).text;
  EXPECT_EQ(written, "    3.1416");
  EXPECT_EQ(ReadOne<float>("(F10.3)", written), 3.1416f);
}

TEST(RecordReader, RoundsRealsCorrectly) {
  EXPECT_EQ(ReadOne<float>("(F40.0)", "16777217."), 16777216.0f);  // a tie goes to even
  EXPECT_EQ(ReadOne<float>("(F40.0)", "16777219."), 16777220.0f);
  EXPECT_EQ(ReadOne<float>("(F40.0)", "1.000000059604644775390625"), 1.0f);
  EXPECT_EQ(ReadOne<float>("(F40.0)", "1.0000000596046447753906251"), 1.00000012f);
  EXPECT_EQ(ReadOne<float>("(F40.0)", "3.4028235E38"), FLT_MAX);
  EXPECT_EQ(ReadOne<float>("(F40.0)", "3.40282356E38"), FLT_MAX);
  EXPECT_EQ(ReadOne<float>("(F40.0)", "1E-40"), 1e-40f);
  EXPECT_EQ(ReadOne<float>("(F40.0)", "1E-50"), 0.0f);
  EXPECT_EQ(ReadOne<float>("(F40.0)", "123456789012345678901234567890"), 1.2345679e29f);
  EXPECT_EQ(ReadOne<double>("(F40.0)", "0.1"), 0.1);
  EXPECT_EQ(ReadOne<double>("(F40.0)", "1E300"), 1e300);
  EXPECT_EQ(ReadOne<double>("(F40.0)", "1E40"), 1e40);
  EXPECT_EQ(ReadOne<double>("(F40.0)", "2.2250738585072011E-308"), 2.2250738585072011E-308);
  // Every float printed with nine digits reads back as itself; fixed
  // notation reads as the C library reads it.
  std::mt19937 random(7);
  for (int i = 0; i < 2000; ++i) {
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(random() & 0x7f7fffffu));
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(f));
    ASSERT_EQ(ReadOne<float>("(F40.0)", text), f) << text;
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(random() % 7),
                  (static_cast<double>(random()) - 2e9) / 1e3);
    ASSERT_EQ(ReadOne<float>("(F40.0)", text), std::strtof(text, nullptr)) << text;
    ASSERT_EQ(ReadOne<double>("(F40.0)", text), std::strtod(text, nullptr)) << text;
  }
}

TEST(RecordReader, ReadsLogicals) {
  std::int16_t flag = 5;
  const auto logical = [&flag](const char* line) {
    Read("(L7)", {line}, {Item::IntoLogical(flag)});
    return flag;
  };
  EXPECT_EQ(logical("T"), 1);
  EXPECT_EQ(logical("F"), 0);
  EXPECT_EQ(logical(" .true."), 1);
  EXPECT_EQ(logical(".FALSE."), 0);
  EXPECT_EQ(logical("t"), 1);
  EXPECT_EQ(logical(""), 0);
}

TEST(RecordReader, ReadsTextIntoTextAndOtherItems) {
  std::string five(5, '?');
  const auto text = [&five](const char* layout, const char* line) {
    Read(layout, {line}, {Item::Into(five)});
    return five;
  };
  EXPECT_EQ(text("(A)", "abcdefg"), "abcde");
  EXPECT_EQ(text("(A3)", "abcdefg"), "abc  ");
  EXPECT_EQ(text("(A8)", "abcdefgh"), "defgh");
  EXPECT_EQ(text("(A8)", "abcdef"), "def  ");  // the line end fills with blanks
  EXPECT_EQ(text("(A8)", "abc"), "     ");
  EXPECT_EQ(text("(A5)", "a, b "), "a, b ");
  EXPECT_EQ(text("(3X,A)", "abc"), "     ");
  std::int32_t word = 0;
  Read("(A1)", {"x"}, {Item::Into(word)});
  EXPECT_EQ(word, 'x' + 32 * 256 + 32 * 65536 + 32 * 16777216);
  std::int16_t half = 0;
  Read("(A4)", {"abcd"}, {Item::Into(half)});
  EXPECT_EQ(half, 'c' + 'd' * 256);
  float real = 0;
  Read("(A)", {"ABCD"}, {Item::Into(real)});
  EXPECT_EQ(std::bit_cast<std::uint32_t>(real), 0x44434241u);
  EXPECT_EQ(Field("A", Item::Into(real)), "ABCD");
}

TEST(RecordReader, TakesRecordsForSlashesAndReversion) {
  std::int32_t a = 0, b = 0, c = 0;
  Lines source({"1", "2", "3", "4"});
  ParseRecords(source, RecordLayout("(/,I5)"), Items{Item::Into(a)});
  EXPECT_EQ(a, 2);
  ParseRecords(source, RecordLayout("(I5)"), Items{Item::Into(b), Item::Into(c)});
  EXPECT_EQ(b, 3);
  EXPECT_EQ(c, 4);
  EXPECT_EQ(source.taken(), 4u);
  Lines two({"7 8 9", "5"});
  ParseRecords(two, RecordLayout("(I2)"), {});  // a read without items still takes a record
  ParseRecords(two, RecordLayout("(I1,\\)"), Items{Item::Into(a)});
  EXPECT_EQ(a, 5);
}

TEST(RecordReader, RaisesTheCodeOfEachFailure) {
  struct Case {
    const char* layout;
    const char* line;
    int code;
  };
  const Case integers[] = {
      {"(I5)", "1x", 6101},
      {"(I5)", "12.0", 6101},
      {"(I5)", "1-2", 6101},
      {"(I5)", "2#12", 6101},
      {"(I5)", "99999", 6100},
      {"(I6)", "-32769", 6100},
      {"(I9)", "16#1#2", 6302},
      {"(I9)", "37#1", 6303},
      {"(I9)", "1#1", 6303},
      {"(I9)", "0#0", 6303},
      {"(I30)", "99999999999999999999999999", 6100},
  };
  for (const Case& c : integers)
    EXPECT_EQ(ErrorCode([&] { ReadOne<std::int16_t>(c.layout, c.line); }), c.code) << c.line;
  EXPECT_EQ(ErrorCode([] { ReadOne<std::int32_t>("(I12)", "2147483648"); }), 6100);
  EXPECT_EQ(ErrorCode([] { ReadOne<std::int32_t>("(I12)", "#FFFFFFFF"); }), 6100);

  const Case reals[] = {
      {"(F9.2)", "1.2.3", 6103},
      {"(F9.2)", "abc", 6103},
      {"(F9.2)", "..5", 6102},
      {"(F9.2)", "-..5", 6102},
      {"(F9.2)", "1E", 6103},
      {"(F9.2)", "1E+", 6103},
      {"(F9.2)", "E5", 6103},
      {"(F9.2)", "1E2.5", 6103},
      {"(F9.2)", "+-1", 6103},
      {"(F9.2)", "1.E40", 6104},
      {"(E9.2)", "-1.E39", 6104},
      {"(F9.2)", "4.E38", 6104},
      {"(F9.2)", "1E41", 6104},
      {"(F40.0)", "3.40282357E38", 6104},
      {"(F40.2)", "1E999999999999", 6104},
  };
  for (const Case& c : reals) EXPECT_EQ(ErrorCode([&] { ReadOne<float>(c.layout, c.line); }), c.code) << c.line;
  EXPECT_EQ(ErrorCode([] { ReadOne<double>("(F9.2)", "1E400"); }), 6104);
  EXPECT_EQ(ErrorCode([] { ReadOne<double>("(F9.2)", "1.E39"); }), 0);

  std::int16_t flag = 0;
  EXPECT_EQ(ErrorCode([&] { Read("(L2)", {"X"}, {Item::IntoLogical(flag)}); }), 6507);
  EXPECT_EQ(ErrorCode([&] { Read("(L2)", {"..T"}, {Item::IntoLogical(flag)}); }), 6507);

  std::int32_t a = 0, b = 0, c = 0;
  EXPECT_EQ(ErrorCode([&] { Read("(I5)", {}, {Item::Into(a)}); }), 6501);
  EXPECT_EQ(ErrorCode([&] { Read("(I5/I5)", {"1"}, {Item::Into(a), Item::Into(b)}); }), 6501);
  EXPECT_EQ(ErrorCode([&] { Read("(I5)", {"1"}, {Item::Into(a), Item::Into(b)}); }), 6501);
  EXPECT_EQ(ErrorCode([&] { Read("('A',I5)", {"1"}, {Item::Into(a)}); }), 6509);

  std::string text(3, ' ');
  float real = 0;
  EXPECT_EQ(ErrorCode([&] { Read("(I5)", {"1"}, {Item::Into(text)}); }), 6205);
  EXPECT_EQ(ErrorCode([&] { Read("(I5)", {"1"}, {Item::Into(real)}); }), 6206);
  EXPECT_EQ(ErrorCode([&] { Read("(F5.1)", {"1"}, {Item::Into(a)}); }), 6207);
  EXPECT_EQ(ErrorCode([&] { Read("(I5)", {"1"}, {Item::IntoLogical(flag)}); }), 6208);

  // Values stored before the failing field stay stored.
  a = b = c = -1;
  EXPECT_EQ(ErrorCode([&] {
              Read("(3I5)", {"    1    2    x"}, {Item::Into(a), Item::Into(b), Item::Into(c)});
            }),
            6101);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, -1);
  try {
    Read("(I5)", {"x"}, {Item::Into(a)});
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.statement(), Statement::Read);
    EXPECT_EQ(error.unitName(), "");
  }
}

// Programs run with traps on invalid, divide by zero and overflow: neither
// writing nor reading may raise them, whatever the values and fields.
TEST(RecordLayout, RaisesNoFloatingPointTrap) {
  feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  const float signalling = std::bit_cast<float>(0x7f800001u);
  const double signallingWide = std::bit_cast<double>(0x7ff0000000000001ull);
  std::string fields;
  for (const Item& item : Items{signalling, signallingWide, -signalling, std::numeric_limits<float>::infinity(),
                                DBL_MAX, -DBL_MIN, 5e-324, FLT_MAX, std::numeric_limits<double>::quiet_NaN()})
    for (const char* layout : {"(F12.3)", "(E12.4)", "(F8.0)", "(E3.0)", "(A)"})
      fields += FormatRecords(RecordLayout(layout), Items{item}).at(0).text;
  float f = 0;
  double d = 0;
  for (const char* line : {"1E40", "-1E400", "1E999999999", "1E-999999999", "3.40282357E38",
                           "9999999999999999999999E9999", "1.7976931348623159E308", "4.9E-324", "2E-324"}) {
    ErrorCode([&] { Read("(F40.0)", {line}, {Item::Into(f)}); });
    ErrorCode([&] { Read("(F40.0)", {line}, {Item::Into(d)}); });
  }
  Read("(A4)", {std::string("\x01\x00\x80\x7f", 4)}, {Item::Into(f)});  // a signalling NaN
  fields += FormatRecords(RecordLayout("(F9.2)"), Items{Item::Into(f)}).at(0).text;
  Item::Into(f).storeReal(DBL_MAX);
  const int raised = fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  fedisableexcept(FE_ALL_EXCEPT);
  EXPECT_EQ(raised, 0);
  EXPECT_TRUE(std::isinf(f));
  EXPECT_FALSE(fields.empty());
}

}  // namespace
}  // namespace frame
