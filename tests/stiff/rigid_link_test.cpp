// Rigid-link transform: end forces carried from slave to master, equation
// numbers moved to the master, rigid motion of a member on one link.
#include "stiff/rigid_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/support/vector_support.h"

namespace frame::stiff {
namespace {

using test_support::Cross;
using test_support::Vec3;
using Matrix12d = std::array<std::array<double, 12>, 12>;

// A model of joints and members as the stage holds them, joint indices and
// member positions from 1.
struct Tables {
  std::vector<float> X, Y, Z;
  std::vector<std::int32_t> MJA, MJB, MSEC, JEQ;

  void joint(float x, float y, float z, std::int32_t firstEquation) {
    X.push_back(x);
    Y.push_back(y);
    Z.push_back(z);
    for (int d = 0; d < 6; ++d) JEQ.push_back(firstEquation + d);
  }
  void member(std::int32_t a, std::int32_t b, std::int32_t section) {
    MJA.push_back(a);
    MJB.push_back(b);
    MSEC.push_back(section);
  }
  std::array<std::int32_t, 12> location(std::int32_t m) const {
    std::array<std::int32_t, 12> LM{};
    for (int d = 0; d < 6; ++d) {
      LM[d] = JEQ[6 * (MJA[m - 1] - 1) + d];
      LM[6 + d] = JEQ[6 * (MJB[m - 1] - 1) + d];
    }
    return LM;
  }
  void transform(std::int32_t m, std::array<std::int32_t, 12>& LM, Matrix12& K) const {
    RigidLinkTransform(m, MJA, MJB, MSEC, X, Y, Z, JEQ, LM, K);
  }
};

// A dense symmetric stiffness with no structure of its own.
Matrix12 DenseStiffness() {
  Matrix12 K{};
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 12; ++j)
      K[i][j] = static_cast<float>(1.0 / (1 + i + j) + (i == j ? 3.0 : 0.0) + 0.1 * ((i * j) % 5));
  return K;
}

// Forces f at an end that sits at a slave act at the master as f and the
// moment offset x f; T holds that map for both ends, T K T^T the result.
Matrix12d MovedToMasters(const Matrix12& K, const std::array<const Vec3*, 2>& offsets) {
  Matrix12d T{};
  for (int i = 0; i < 12; ++i) T[i][i] = 1.0;
  for (int end = 0; end < 2; ++end) {
    if (offsets[end] == nullptr) continue;
    const int o = 6 * end;
    for (int c = 0; c < 3; ++c) {
      Vec3 force{};
      force[c] = 1.0;
      const Vec3 moment = Cross(*offsets[end], force);
      for (int r = 0; r < 3; ++r) T[o + 3 + r][o + c] = moment[r];
    }
  }
  Matrix12d out{};
  for (int p = 0; p < 12; ++p)
    for (int q = 0; q < 12; ++q)
      for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) out[p][q] += T[p][i] * K[i][j] * T[q][j];
  return out;
}

// Master (0,0,0), slave (1,0,0), member end 2 at the slave: a unit force
// along +Y at the slave is a unit force along +Y and a moment +1 about Z at
// the master.
TEST(RigidLinkTransform, ForceAtSlaveActsAtMasterWithItsMoment) {
  Tables t;
  t.joint(0, 0, 0, 1);   // 1 master
  t.joint(1, 0, 0, 13);  // 2 slave
  t.joint(1, 0, 5, 7);   // 3
  t.member(1, 2, kRigidLinkSection);
  t.member(3, 2, 4);
  // Only the end-2 Y translation is stiff: K = e8 e8^T, so T K T^T is the
  // outer product of column 8 of T with itself.
  Matrix12 K{};
  K[7][7] = 1.0f;
  auto LM = t.location(2);
  t.transform(2, LM, K);
  for (int p = 0; p < 12; ++p)
    for (int q = 0; q < 12; ++q) {
      const bool stiff = (p == 7 || p == 11) && (q == 7 || q == 11);
      EXPECT_EQ(K[p][q], stiff ? 1.0f : 0.0f) << "K(" << p + 1 << "," << q + 1 << ")";
    }
  const std::array<std::int32_t, 12> expected = {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6};
  EXPECT_EQ(LM, expected);
}

// Two links A (joint 1 -> 2) and B (3 -> 4), a free joint 5 and members
// hanging on them in every way; free joints 1, 3, 5 carry 1-18, slaves 19-30.
class TwoLinks : public testing::Test {
 protected:
  void SetUp() override {
    t.joint(0.5f, -1, 2, 1);
    t.joint(2, 1.5f, -1, 19);
    t.joint(-1, 0, 1, 7);
    t.joint(0.25f, -2, 3.5f, 25);
    t.joint(4, 4, 4, 13);
    t.member(1, 2, kRigidLinkSection);  // 1: link A
    t.member(2, 4, 3);                  // 2: ends on both links
    t.member(3, 4, kRigidLinkSection);  // 3: link B
    t.member(2, 2, 3);                  // 4: zero-length at slave 2
    t.member(5, 2, 3);                  // 5: end 2 on A
    t.member(4, 5, 3);                  // 6: end 1 on B
    t.member(1, 5, 3);                  // 7: at master 1 only
    t.member(5, 1, 2);                  // 8: end 2 at master 1 only
  }
  Tables t;
  const Vec3 offsetA{1.5, 2.5, -3.0};
  const Vec3 offsetB{1.25, -2.0, 2.5};
};

TEST_F(TwoLinks, EndsAtSlavesMoveToTheirMasters) {
  struct Case {
    std::int32_t m;
    std::array<const Vec3*, 2> offsets;
    std::array<std::int32_t, 2> firstEquations;  // of end 1 and end 2 after the move
  };
  const Case cases[] = {
      {2, {&offsetA, &offsetB}, {1, 7}},
      {4, {&offsetA, &offsetA}, {1, 1}},
      {5, {nullptr, &offsetA}, {13, 1}},
      {6, {&offsetB, nullptr}, {7, 13}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "member " << c.m);
    Matrix12 K = DenseStiffness();
    const Matrix12d expected = MovedToMasters(K, c.offsets);
    auto LM = t.location(c.m);
    t.transform(c.m, LM, K);
    double largest = 0.0;
    for (const auto& row : expected)
      for (double v : row) largest = std::max(largest, std::fabs(v));
    for (int p = 0; p < 12; ++p)
      for (int q = 0; q < 12; ++q)
        EXPECT_NEAR(K[p][q], expected[p][q], 1e-6 * largest) << "K(" << p + 1 << "," << q + 1 << ")";
    for (int d = 0; d < 6; ++d) {
      EXPECT_EQ(LM[d], c.firstEquations[0] + d);
      EXPECT_EQ(LM[6 + d], c.firstEquations[1] + d);
    }
  }
}

TEST_F(TwoLinks, MemberWithoutSlaveEndIsUntouched) {
  for (std::int32_t m : {7, 8}) {
    Matrix12 K = DenseStiffness();
    auto LM = t.location(m);
    const auto before = LM;
    t.transform(m, LM, K);
    EXPECT_EQ(K, DenseStiffness());
    EXPECT_EQ(LM, before);
  }
}

// A beam from a master to its own slave moves rigidly with the master: once
// both ends carry the master's equations, the stiffness it adds there is zero.
TEST(RigidLinkTransform, MemberOnItsOwnLinkAddsNoStiffness) {
  Tables t;
  t.joint(1, 2, -0.5f, 1);  // 1 master
  t.joint(4, 6, 1.5f, 7);   // 2 slave
  t.member(1, 2, kRigidLinkSection);
  t.member(1, 2, 1);
  MemberData beam;
  beam.end1 = {1, 2, -0.5f};
  beam.end2 = {4, 6, 1.5f};
  beam.zAxisJoint = {2, 1, 3};
  beam.E = 1000.0f;
  beam.G = 400.0f;
  beam.AREA = 0.5f;
  beam.IX = 0.3f;
  beam.IY = 0.2f;
  beam.IZ = 0.25f;
  const FormedMemberStiffness formed = FormMemberStiffness(beam);
  ASSERT_EQ(formed.status, MemberStiffnessStatus::Formed);
  Matrix12 K = formed.K;
  auto LM = t.location(2);
  t.transform(2, LM, K);
  const std::array<std::int32_t, 12> both = {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6};
  EXPECT_EQ(LM, both);
  // The coefficients as they add up on the master's six equations.
  double largest = 0.0;
  for (const auto& row : K)
    for (float v : row) largest = std::max(largest, std::fabs(double(v)));
  ASSERT_GT(largest, 1.0);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      const double sum = double(K[i][j]) + K[i][6 + j] + K[6 + i][j] + K[6 + i][6 + j];
      EXPECT_NEAR(sum, 0.0, 1e-5 * largest) << "master equations " << i + 1 << "," << j + 1;
    }
}

}  // namespace
}  // namespace frame::stiff
