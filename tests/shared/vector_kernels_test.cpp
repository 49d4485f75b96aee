// The arithmetic kernels: the vector entries against the plain ones on
// random inputs, bit for bit, and the plain ones against the rule each
// kernel states, written out here one value at a time.
#include "shared/vector_kernels.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

namespace frame::kernels {
namespace {

// 32-bit values over many orders of magnitude, both signs, with exact zeros
// (which the solver's row update skips) and values that round on every step.
class Values {
 public:
  // A fixed seed repeats the same values on every run with the same standard library, so a round
  // named in a failure can be reached again.
  explicit Values(std::uint32_t seed) : engine_(seed) {}
  // One draw in ten is an exact zero. The others are a fraction scaled by a power of two from
  // 2^-12 to 2^12: 0.75 with exponent 3 gives 6.
  float next() {
    const int kind = std::uniform_int_distribution<int>(0, 9)(engine_);
    if (kind == 0) return 0.0f;
    const double mantissa = std::uniform_real_distribution<double>(-1.0, 1.0)(engine_);
    const int exponent = std::uniform_int_distribution<int>(-12, 12)(engine_);
    return static_cast<float>(std::ldexp(mantissa, exponent));
  }
  std::vector<float> floats(std::size_t n) {
    std::vector<float> v(n);
    for (float& x : v) x = next();
    return v;
  }
  // Both ends are included, so empty rows occur, as do lengths that are no multiple of a vector's
  // width.
  int length(int most) { return std::uniform_int_distribution<int>(0, most)(engine_); }

 private:
  // Every draw advances this one state, so adding or moving a draw changes all values after it.
  std::mt19937 engine_;
};

// Comparing bits tells -0 from +0, which compare equal as floats, and lets identical NaNs match,
// which as floats never do.
std::vector<std::uint32_t> Bits(const std::vector<float>& values) {
  std::vector<std::uint32_t> bits;
  for (const float v : values) bits.push_back(std::bit_cast<std::uint32_t>(v));
  return bits;
}

// Widening a float to double is exact, so the result has its zeros at the same places as the
// input.
std::vector<double> Widened(const std::vector<float>& values) { return {values.begin(), values.end()}; }

// The pointer may be null, so call this only from tests of the fixture below.
const KernelSet& Vector() { return *VectorKernels(); }

class VectorKernelsTest : public testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so no body reaches the null pointer.
    if (VectorKernels() == nullptr) GTEST_SKIP() << "no vector entries: built without them, or no AVX here";
  }
};

TEST_F(VectorKernelsTest, RowUpdateGivesThePlainBitsInPlaceAndIntoAnotherPlace) {
  Values values(17);
  for (int round = 0; round < 4000; ++round) {
    const int n = values.length(180);
    const std::vector<float> from = values.floats(static_cast<std::size_t>(n));
    std::vector<float> rowFloats = values.floats(static_cast<std::size_t>(n));
    const std::vector<double> b = Widened(rowFloats);
    const float c = values.next();
    for (const bool inPlace : {true, false}) {
      // Fresh copies for each pass, since the update in place overwrites its source.
      std::vector<float> plainWhere = from, vectorWhere = from;
      // The fill of -1 makes a place that only one entry writes show up. In place these two stay
      // untouched and compare equal.
      std::vector<float> plainAll(static_cast<std::size_t>(n), -1.0f), vectorAll = plainAll;
      float* const plainTo = inPlace ? plainWhere.data() : plainAll.data();
      float* const vectorTo = inPlace ? vectorWhere.data() : vectorAll.data();
      PlainKernels().reduceWhere(plainTo, plainWhere.data(), b.data(), rowFloats.data(), n, c);
      Vector().reduceWhere(vectorTo, vectorWhere.data(), b.data(), rowFloats.data(), n, c);
      // When the target is another place, this comparison would show a source changed by one entry
      // only.
      ASSERT_EQ(Bits(plainWhere), Bits(vectorWhere)) << "round " << round << " n " << n;
      ASSERT_EQ(Bits(plainAll), Bits(vectorAll)) << "round " << round << " n " << n;
    }
    // Every lane used: the coefficients without their zeros.
    std::vector<double> used = b;
    for (double& v : used) v = v == 0.0 ? 1.5 : v;
    for (const bool inPlace : {true, false}) {
      std::vector<float> plainFrom = from, vectorFrom = from;
      std::vector<float> plainTo(static_cast<std::size_t>(n), -1.0f), vectorTo = plainTo;
      // This entry takes no array that selects places, unlike reduceWhere, so every coefficient is
      // applied.
      PlainKernels().reduceAll(inPlace ? plainFrom.data() : plainTo.data(), plainFrom.data(), used.data(), n, c);
      Vector().reduceAll(inPlace ? vectorFrom.data() : vectorTo.data(), vectorFrom.data(), used.data(), n, c);
      ASSERT_EQ(Bits(plainFrom), Bits(vectorFrom)) << "round " << round << " n " << n;
      ASSERT_EQ(Bits(plainTo), Bits(vectorTo)) << "round " << round << " n " << n;
    }
  }
}

TEST_F(VectorKernelsTest, MemberProductGivesThePlainBits) {
  Values values(29);
  for (int round = 0; round < 4000; ++round) {
    // Both row counts are run in turn: a is rows x 6, m is 6 x 12 and the product rows x 12, all
    // stored row by row.
    const std::size_t rows = round % 2 == 0 ? 6 : 12;
    const std::vector<float> a = values.floats(rows * 6), m = values.floats(6 * 12);
    std::vector<float> plain(rows * 12, -1.0f), vector = plain;
    PlainKernels().memberProduct(a.data(), rows, m.data(), plain.data());
    Vector().memberProduct(a.data(), rows, m.data(), vector.data());
    ASSERT_EQ(Bits(plain), Bits(vector)) << "round " << round;
  }
}

TEST_F(VectorKernelsTest, SupportTermsGiveThePlainBits) {
  Values values(41);
  for (int round = 0; round < 4000; ++round) {
    const std::size_t n = static_cast<std::size_t>(values.length(200));
    const std::vector<float> K = values.floats(n), s = values.floats(n);
    const double value = values.next();
    // The terms are subtracted in place, so each entry needs its own copy of s.
    std::vector<float> plain = s, vector = s;
    PlainKernels().subtractTerms(plain.data(), K.data(), n, value);
    Vector().subtractTerms(vector.data(), K.data(), n, value);
    ASSERT_EQ(Bits(plain), Bits(vector)) << "round " << round << " n " << n;
  }
}

// The plain entries against their rules, one value at a time.
TEST(PlainKernels, FollowTheirRules) {
  const std::vector<float> from = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
  const std::vector<double> b = {0.5, 0.0, 3.0, 1e-8, -2.0};
  // The last place has a coefficient of -2 but a zero here, so it must keep 5: this array decides,
  // not b.
  const std::vector<float> use = {1.0f, 0.0f, 1.0f, 1.0f, 0.0f};
  std::vector<float> to(5);
  PlainKernels().reduceWhere(to.data(), from.data(), b.data(), use.data(), 5, 0.1f);
  // The kernel takes the factor as a float, so the expected values use 0.1f widened, which is not
  // the double 0.1.
  const double c = 0.1f;
  EXPECT_EQ(to, (std::vector<float>{static_cast<float>(1.0 - 0.5 * c), 2.0f, static_cast<float>(3.0 - 3.0 * c),
                                    static_cast<float>(4.0 - 1e-8 * c), 5.0f}));
  PlainKernels().reduceAll(to.data(), from.data(), b.data(), 5, 0.1f);
  // The same place that reduceWhere left at 5 now becomes about 5.2.
  EXPECT_EQ(to[4], static_cast<float>(5.0 + 2.0 * c));

  // Sums rounded to 32 bits after every term: 1 + 2^-24 is a tie that goes
  // to 1, twice, where the sum in double would keep 1 + 2^-23.
  std::vector<float> a(3 * 6, 0.0f), m(6 * 12, 0.0f), out(3 * 12);
  // Row 0 of the product is thus the sum of the first three rows of m, and rows 1 and 2 are zero.
  a[0] = a[1] = a[2] = 1.0f;
  m[0] = 1.0f;
  // The order of the terms counts as well: the two small ones added first would make 2^-23, and 1
  // + 2^-23 fits a float.
  m[12] = m[24] = 0x1p-24f;
  m[12 + 5] = 2.0f;
  PlainKernels().memberProduct(a.data(), 3, m.data(), out.data());
  EXPECT_EQ(out[0], 1.0f);
  // Only m[17], row 1 and column 5, contributes here: 1 x 2.
  EXPECT_EQ(out[5], 2.0f);
  EXPECT_EQ(out[1], 0.0f);
  // Element 12 is the first of row 1.
  EXPECT_EQ(out[12], 0.0f);

  std::vector<float> s = {1.0f, -2.0f};
  const std::vector<float> K = {4.0f, 0.25f};
  PlainKernels().subtractTerms(s.data(), K.data(), 2, 0.5);
  // 1 - 4 x 0.5 = -1 and -2 - 0.25 x 0.5 = -2.125, both exact in 32 bits.
  EXPECT_EQ(s, (std::vector<float>{-1.0f, -2.125f}));
}

}  // namespace
}  // namespace frame::kernels
