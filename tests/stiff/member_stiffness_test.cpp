// Member stiffness against closed-form beam results: local axes, releases,
// rigid end zones, zero-length springs and the inputs that cannot be formed.
#include "stiff/member_stiffness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/support/test_support.h"
#include "tests/support/vector_support.h"

namespace frame::stiff {
namespace {

using test_support::Cross;
using test_support::Dot;
using test_support::Minus;
using test_support::Vec3;
using Matrix12d = std::array<std::array<double, 12>, 12>;

using test_support::FloatingPointTraps;

// Section and material with bending and axial terms of similar size, so that
// a tolerance relative to the largest entry still checks every term.
MemberData Member(std::array<float, 3> end1, std::array<float, 3> end2, std::array<float, 3> zAxisJoint) {
  MemberData member;
  member.end1 = end1;
  member.end2 = end2;
  member.zAxisJoint = zAxisJoint;
  member.E = 1000.0f;
  member.G = 400.0f;
  member.AREA = 0.5f;
  member.IX = 0.3f;
  member.IY = 0.2f;
  member.IZ = 0.25f;
  return member;
}

Vec3 Sub(const std::array<float, 3>& a, const std::array<float, 3>& b) {
  return Minus(test_support::ToVec3(a), test_support::ToVec3(b));
}

std::array<Vec3, 3> ReferenceAxes(const MemberData& m) {
  return test_support::AxesFromDefinition(test_support::ToVec3(m.end1), test_support::ToVec3(m.end2),
                                          test_support::ToVec3(m.zAxisJoint));
}

// Row r of the rotation matrix (local axis r in global components).
Vec3 Row(const std::array<float, 9>& R, int r) { return {R[3 * r], R[3 * r + 1], R[3 * r + 2]}; }

void ExpectAxesNear(const std::array<float, 9>& R, const std::array<Vec3, 3>& axes, double tol) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(R[3 * r + c], axes[r][c], tol) << "R" << r + 1 << c + 1;
}

// Released bending ends of one plane: 1 end 1, 2 end 2.
struct Releases {
  bool axial = false;
  bool torque = false;
  bool z1 = false, z2 = false;  // moment about local z
  bool y1 = false, y2 = false;  // moment about local y
};

// Closed-form stiffness of one bending plane in (deflection 1, rotation 1,
// deflection 2, rotation 2), rotations turning x towards the deflection,
// with the fixed-fixed, propped and pinned-pinned cases.
std::array<std::array<double, 4>, 4> BendingPlane(double EI, double L, bool rel1, bool rel2) {
  if (rel1 && rel2) return {};
  if (rel1) {
    const double k = 3 * EI / (L * L * L);
    return {{{k, 0, -k, k * L}, {0, 0, 0, 0}, {-k, 0, k, -k * L}, {k * L, 0, -k * L, k * L * L}}};
  }
  if (rel2) {
    const double k = 3 * EI / (L * L * L);
    return {{{k, k * L, -k, 0}, {k * L, k * L * L, -k * L, 0}, {-k, -k * L, k, 0}, {0, 0, 0, 0}}};
  }
  const double a = 12 * EI / (L * L * L), b = 6 * EI / (L * L), c = 4 * EI / L, d = 2 * EI / L;
  return {{{a, b, -a, b}, {b, c, -b, d}, {-a, -b, a, -b}, {b, d, -b, c}}};
}

// The 12 x 12 Euler-Bernoulli beam in local axes, DOFs u v w rx ry rz per end.
Matrix12d LocalBeam(const MemberData& m, double L, const Releases& rel) {
  Matrix12d k{};
  const double ea = rel.axial ? 0.0 : double(m.E) * m.AREA / L;
  const double gj = rel.torque ? 0.0 : double(m.G) * m.IX / L;
  k[0][0] = k[6][6] = ea;
  k[0][6] = k[6][0] = -ea;
  k[3][3] = k[9][9] = gj;
  k[3][9] = k[9][3] = -gj;
  // Bending about z: v and rz, rz turns x towards +y.
  const auto kz = BendingPlane(double(m.E) * m.IZ, L, rel.z1, rel.z2);
  const int zDofs[4] = {1, 5, 7, 11};
  // Bending about y: w and ry, where -ry turns x towards +z.
  const auto ky = BendingPlane(double(m.E) * m.IY, L, rel.y1, rel.y2);
  const int yDofs[4] = {2, 4, 8, 10};
  const double ySign[4] = {1, -1, 1, -1};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      k[zDofs[i]][zDofs[j]] = kz[i][j];
      k[yDofs[i]][yDofs[j]] = ySign[i] * ySign[j] * ky[i][j];
    }
  return k;
}

// Tr^T k Tr for rigid offsets d1, d2 between the joints and the flexible ends:
// the flexible end moves with the joint's translation plus rotation x offset.
Matrix12d WithRigidOffsets(const Matrix12d& k, double d1, double d2) {
  Matrix12d tr{};
  for (int i = 0; i < 12; ++i) tr[i][i] = 1.0;
  tr[1][5] = d1;   // v at flexible end 1 = v1 + d1 rz1
  tr[2][4] = -d1;  // w = w1 - d1 ry1
  tr[7][11] = -d2;
  tr[8][10] = d2;
  Matrix12d out{};
  for (int p = 0; p < 12; ++p)
    for (int q = 0; q < 12; ++q)
      for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) out[p][q] += tr[i][p] * k[i][j] * tr[j][q];
  return out;
}

// Rb^T k Rb with Rb four copies of the rotation (rows local axes).
Matrix12d ToGlobal(const Matrix12d& k, const std::array<Vec3, 3>& axes) {
  Matrix12d rb{};
  for (int b = 0; b < 4; ++b)
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) rb[3 * b + r][3 * b + c] = axes[r][c];
  Matrix12d out{};
  for (int p = 0; p < 12; ++p)
    for (int q = 0; q < 12; ++q)
      for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) out[p][q] += rb[i][p] * k[i][j] * rb[j][q];
  return out;
}

void ExpectStiffnessNear(const Matrix12& K, const Matrix12d& expected) {
  double largest = 0.0;
  for (const auto& row : expected)
    for (double v : row) largest = std::max(largest, std::fabs(v));
  ASSERT_GT(largest, 0.0);
  for (int p = 0; p < 12; ++p)
    for (int q = 0; q < 12; ++q)
      EXPECT_NEAR(K[p][q], expected[p][q], 1e-5 * largest) << "K(" << p + 1 << "," << q + 1 << ")";
}

// --- Local axes -------------------------------------------------------------

struct AxesCase {
  const char* name;
  std::array<float, 3> end2, zAxisJoint;  // end 1 at the origin
  std::array<float, 9> R;
};

TEST(MemberAxes, SpecialDirectionsGiveExactAxes) {
  FloatingPointTraps traps;
  const AxesCase cases[] = {
      {"along +X, Z-axis joint +Z", {4, 0, 0}, {0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {"along -X, Z-axis joint +Z", {-4, 0, 0}, {0, 0, 1}, {-1, 0, 0, 0, -1, 0, 0, 0, 1}},
      {"along +X, Z-axis joint +Y", {4, 0, 0}, {2, 3, 0}, {1, 0, 0, 0, 0, -1, 0, 1, 0}},
      {"along +X, Z-axis joint -Y", {4, 0, 0}, {2, -3, 0}, {1, 0, 0, 0, 0, 1, 0, -1, 0}},
      {"along +Z, Z-axis joint +X", {0, 0, 4}, {1, 0, 0}, {0, 0, 1, 0, -1, 0, 1, 0, 0}},
      {"vertical up, Z-axis joint +X", {0, 4, 0}, {1, 0, 0}, {0, 1, 0, 0, 0, 1, 1, 0, 0}},
      {"vertical down, Z-axis joint +X", {0, -4, 0}, {1, 0, 0}, {0, -1, 0, 0, 0, -1, 1, 0, 0}},
      {"vertical up, Z-axis joint +Z", {0, 4, 0}, {0, 2, 1}, {0, 1, 0, -1, 0, 0, 0, 0, 1}},
  };
  for (const AxesCase& c : cases) {
    SCOPED_TRACE(c.name);
    const FormedMemberStiffness out = FormMemberStiffness(Member({0, 0, 0}, c.end2, c.zAxisJoint));
    ASSERT_EQ(out.status, MemberStiffnessStatus::Formed);
    EXPECT_DOUBLE_EQ(out.XL, 4.0);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(out.R[i], c.R[i]) << "R" << i / 3 + 1 << i % 3 + 1;
  }
}

// Skew members with the Z-axis joint in each quadrant of roll angle, going up
// and down: R is orthonormal and matches the axes built from their definition.
TEST(MemberAxes, SkewMembersFollowTheirDefinition) {
  FloatingPointTraps traps;
  const MemberData members[] = {
      Member({1, 2, -0.5f}, {4, 6, 1.5f}, {2, 1, 3}),    Member({1, 2, -0.5f}, {4, 6, 1.5f}, {-2, 5, 0}),
      Member({1, 2, -0.5f}, {4, 6, 1.5f}, {0, 7, 4}),    Member({1, 2, -0.5f}, {4, -1, -3.5f}, {3, 5, -3}),
      Member({1, 2, -0.5f}, {4, -1, -3.5f}, {6, -2, 4}), Member({-3, 0.25f, 2}, {-7, 0.25f, 5}, {-3, 10, 2}),
      Member({0, 0, 0}, {0.5f, 8, -0.25f}, {-1, 3, 2}),
  };
  for (const MemberData& m : members) {
    SCOPED_TRACE(testing::Message() << "Z-axis joint " << m.zAxisJoint[0] << " " << m.zAxisJoint[1] << " "
                                    << m.zAxisJoint[2]);
    const FormedMemberStiffness out = FormMemberStiffness(m);
    ASSERT_EQ(out.status, MemberStiffnessStatus::Formed);
    ExpectAxesNear(out.R, ReferenceAxes(m), 1e-6);
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) EXPECT_NEAR(Dot(Row(out.R, a), Row(out.R, b)), a == b ? 1.0 : 0.0, 1e-6);
    // Right-handed, and local z on the Z-axis joint's side.
    const Vec3 zx = Cross(Row(out.R, 2), Row(out.R, 0));
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(out.R[3 + c], zx[c], 1e-6);
    EXPECT_GT(Dot(Row(out.R, 2), Sub(m.zAxisJoint, m.end1)), 0.0);
  }
}

// Any DX or DZ other than exactly 0.0 makes a member non-vertical: local x
// keeps its tiny horizontal component and the axes stay those of the
// vertical member.
TEST(MemberAxes, TinyHorizontalOffsetTakesTheGeneralBranch) {
  FloatingPointTraps traps;
  const std::array<Vec3, 3> vertical = {Vec3{0, 1, 0}, Vec3{0, 0, 1}, Vec3{1, 0, 0}};
  const FormedMemberStiffness dx = FormMemberStiffness(Member({0, 0, 0}, {1e-30f, 4, 0}, {1, 0, 0}));
  ASSERT_EQ(dx.status, MemberStiffnessStatus::Formed);
  ExpectAxesNear(dx.R, vertical, 1e-7);
  EXPECT_FLOAT_EQ(dx.R[0], 1e-30f / 4);
  const FormedMemberStiffness dz = FormMemberStiffness(Member({0, 0, 0}, {0, 4, 1e-30f}, {1, 0, 0}));
  ASSERT_EQ(dz.status, MemberStiffnessStatus::Formed);
  ExpectAxesNear(dz.R, vertical, 1e-7);
  EXPECT_FLOAT_EQ(dz.R[2], 1e-30f / 4);
}

// For this horizontal member with its Z-axis joint square to it, the cosine
// of the roll angle rounds to just above 1: it is clamped, the sine is 0.
TEST(MemberAxes, CosineRoundedBeyondOneIsClamped) {
  FloatingPointTraps traps;
  const MemberData m = Member({-9.452f, -1.654f, 0.688f}, {3.409f, -1.654f, 8.279f}, {-17.043f, -1.654f, 13.549f});
  const FormedMemberStiffness out = FormMemberStiffness(m);
  ASSERT_EQ(out.status, MemberStiffnessStatus::Formed);
  for (float r : out.R) EXPECT_TRUE(std::isfinite(r));
  ExpectAxesNear(out.R, ReferenceAxes(m), 1e-6);
  EXPECT_FLOAT_EQ(out.R[4], 1.0f);  // roll angle 0: local y straight up
}

// --- Inputs that cannot be formed -------------------------------------------

TEST(FormMemberStiffness, ReportsDegenerateInputBeforeDividing) {
  FloatingPointTraps traps;
  struct Case {
    const char* name;
    MemberData member;
    MemberStiffnessStatus status;
  };
  MemberData noFlex = Member({0, 0, 0}, {4, 0, 0}, {0, 0, 1});
  noFlex.RLEN1 = 0.5f;
  noFlex.RLEN2 = 0.5f;
  MemberData overlap = noFlex;
  overlap.RLEN2 = 0.75f;
  const Case cases[] = {
      {"Z-axis joint at end 1", Member({1, 2, 3}, {4, 6, 3}, {1, 2, 3}), MemberStiffnessStatus::ZAxisJointAtEnd1},
      {"Z-axis joint at mid-span", Member({0, 0, 0}, {2, 4, 6}, {1, 2, 3}),
       MemberStiffnessStatus::ZAxisJointOnMemberLine},
      {"Z-axis joint beyond end 2", Member({0, 0, 0}, {0.3f, 0.6f, 1.2f}, {0.6f, 1.2f, 2.4f}),
       MemberStiffnessStatus::ZAxisJointOnMemberLine},
      {"Z-axis joint at end 2", Member({1, 1, 1}, {4, 2, 7}, {4, 2, 7}), MemberStiffnessStatus::ZAxisJointOnMemberLine},
      {"vertical, Z-axis joint above", Member({0, 0, 0}, {0, 3, 0}, {0, 5, 0}),
       MemberStiffnessStatus::ZAxisJointOnMemberLine},
      {"vertical down, Z-axis joint below", Member({0, 0, 0}, {0, -3, 0}, {0, -1, 0}),
       MemberStiffnessStatus::ZAxisJointOnMemberLine},
      {"rigid zones covering the member", noFlex, MemberStiffnessStatus::NoFlexibleLength},
      {"rigid zones overlapping", overlap, MemberStiffnessStatus::NoFlexibleLength},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FormedMemberStiffness out = FormMemberStiffness(c.member);
    EXPECT_EQ(out.status, c.status);
    EXPECT_FALSE(out.zeroLength);
    EXPECT_FALSE(MemberStiffnessStatusText(out.status).empty());
  }
}

// --- Basic stiffness and releases -------------------------------------------

// With L' = 2: EA' = 250, EIz' = 125, EIy' = 100, GJ' = 60.
TEST(BasicStiffness, PinCodesReleaseTheirSteps) {
  struct Case {
    std::int32_t ipin1, ipin2;
    // KB(1,1), KB(2,2), KB(2,3), KB(3,3), KB(4,4), KB(4,5), KB(5,5), KB(6,6)
    std::array<float, 8> kb;
  };
  const Case cases[] = {
      {0, 0, {250, 500, 250, 500, 400, 200, 400, 60}},
      {11, 0, {250, 0, 0, 375, 0, 0, 300, 60}},
      {1, 0, {250, 0, 0, 375, 400, 200, 400, 60}},
      {10, 0, {250, 500, 250, 500, 0, 0, 300, 60}},
      {100, 0, {0, 500, 250, 500, 400, 200, 400, 60}},
      {0, 100, {250, 500, 250, 500, 400, 200, 400, 0}},
      {0, 1, {250, 375, 0, 0, 400, 200, 400, 60}},
      {0, 10, {250, 500, 250, 500, 300, 0, 0, 60}},
      {0, 11, {250, 375, 0, 0, 300, 0, 0, 60}},
      {2, 0, {250, 0, 0, 375, 400, 200, 400, 60}},  // 2 acts like 1
      {20, 0, {250, 0, 0, 375, 0, 0, 300, 60}},     // tens, rest 10 units
      {200, 0, {0, 0, 0, 375, 0, 0, 300, 60}},      // hundreds, rest 100
      {0, 200, {250, 375, 0, 0, 300, 0, 0, 0}},
      {-5, 0, {250, 0, 0, 375, 400, 200, 400, 60}},  // negative: units only
      {0, -1, {250, 375, 0, 0, 400, 200, 400, 60}},
      {1, 1, {250, 0, 0, 0, 400, 200, 400, 60}},    // no bending about z
      {10, 10, {250, 500, 250, 500, 0, 0, 0, 60}},  // no bending about y
      {111, 111, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  MemberData m = Member({0, 0, 0}, {2, 0, 0}, {0, 0, 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "IPIN1 " << c.ipin1 << " IPIN2 " << c.ipin2);
    m.IPIN1 = c.ipin1;
    m.IPIN2 = c.ipin2;
    const Matrix6 KB = BasicStiffness(m, 2.0);
    Matrix6 expected{};
    expected[0][0] = c.kb[0];
    expected[1][1] = c.kb[1];
    expected[1][2] = expected[2][1] = c.kb[2];
    expected[2][2] = c.kb[3];
    expected[3][3] = c.kb[4];
    expected[3][4] = expected[4][3] = c.kb[5];
    expected[4][4] = c.kb[6];
    expected[5][5] = c.kb[7];
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) EXPECT_FLOAT_EQ(KB[i][j], expected[i][j]) << i + 1 << "," << j + 1;
  }
}

// --- Equilibrium matrix ------------------------------------------------------

// Local axes = global axes, RLEN1 0.1 and RLEN2 0.2: f = 0.7, the end-1 moment
// rows carry 8/7 and 1/7, the end-2 moment rows 2/7 and 9/7.
TEST(EquilibriumMatrix, RigidZoneFactors) {
  const std::array<float, 9> unit = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const float rlen1 = 0.1f, rlen2 = 0.2f;
  const float f = static_cast<float>(1.0 - (double(rlen1) + rlen2));
  const double xl = 5.0, lp = double(f) * xl;
  const Matrix12x6 A = EquilibriumMatrix(unit, rlen1, rlen2, f, lp);
  const double tol = 1e-6;
  // Columns: N, M1z, M2z, M1y, M2y, Mx. Moment about Z of end 1 is row 6.
  EXPECT_NEAR(A[5][1], 8.0 / 7, tol);
  EXPECT_NEAR(A[5][2], 1.0 / 7, tol);
  EXPECT_NEAR(A[11][1], 2.0 / 7, tol);
  EXPECT_NEAR(A[11][2], 9.0 / 7, tol);
  EXPECT_NEAR(A[4][3], 8.0 / 7, tol);
  EXPECT_NEAR(A[4][4], 1.0 / 7, tol);
  EXPECT_NEAR(A[10][3], 2.0 / 7, tol);
  EXPECT_NEAR(A[10][4], 9.0 / 7, tol);
  // Shear from the end moments over the flexible length 3.5.
  EXPECT_NEAR(A[1][1], 1 / 3.5, tol);
  EXPECT_NEAR(A[7][2], -1 / 3.5, tol);
  EXPECT_NEAR(A[2][3], -1 / 3.5, tol);
  EXPECT_NEAR(A[8][4], 1 / 3.5, tol);
  // Axial force and torque.
  EXPECT_EQ(A[0][0], -1.0f);
  EXPECT_EQ(A[6][0], 1.0f);
  EXPECT_EQ(A[3][5], 1.0f);
  EXPECT_EQ(A[9][5], -1.0f);
}

// --- Member stiffness --------------------------------------------------------

TEST(FormMemberStiffness, SkewMemberMatchesRotatedBeamMatrix) {
  FloatingPointTraps traps;
  const MemberData m = Member({1, 2, -0.5f}, {4, 6, 1.5f}, {2, 1, 3});
  const FormedMemberStiffness out = FormMemberStiffness(m);
  ASSERT_EQ(out.status, MemberStiffnessStatus::Formed);
  EXPECT_FALSE(out.zeroLength);
  EXPECT_DOUBLE_EQ(out.XL, std::sqrt(29.0));
  ExpectStiffnessNear(out.K, ToGlobal(LocalBeam(m, std::sqrt(29.0), {}), ReferenceAxes(m)));
}

// Released ends against the closed-form propped and pinned members, so that
// each pin digit is seen to act on its own end and bending plane.
TEST(FormMemberStiffness, ReleasedSkewMemberMatchesProppedBeams) {
  FloatingPointTraps traps;
  struct Case {
    std::int32_t ipin1, ipin2;
    Releases releases;
  };
  const Case cases[] = {
      {1, 0, {.z1 = true}},
      {0, 1, {.z2 = true}},
      {10, 0, {.y1 = true}},
      {0, 10, {.y2 = true}},
      {11, 1, {.z1 = true, .z2 = true, .y1 = true}},
      {100, 100, {.axial = true, .torque = true}},
  };
  MemberData m = Member({1, 2, -0.5f}, {4, -1, -3.5f}, {6, -2, 4});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "IPIN1 " << c.ipin1 << " IPIN2 " << c.ipin2);
    m.IPIN1 = c.ipin1;
    m.IPIN2 = c.ipin2;
    const FormedMemberStiffness out = FormMemberStiffness(m);
    ASSERT_EQ(out.status, MemberStiffnessStatus::Formed);
    const double L = std::sqrt(27.0);
    ExpectStiffnessNear(out.K, ToGlobal(LocalBeam(m, L, c.releases), ReferenceAxes(m)));
  }
}

// Rigid zones: a flexible beam of length L' = 0.7 XL hung on rigid offsets
// 0.1 XL and 0.2 XL from the joints.
TEST(FormMemberStiffness, RigidZonesMatchFlexibleBeamOnRigidOffsets) {
  FloatingPointTraps traps;
  MemberData m = Member({1, 2, -0.5f}, {4, 6, 1.5f}, {-2, 5, 0});
  m.RLEN1 = 0.1f;
  m.RLEN2 = 0.2f;
  const FormedMemberStiffness out = FormMemberStiffness(m);
  ASSERT_EQ(out.status, MemberStiffnessStatus::Formed);
  const double L = std::sqrt(29.0);
  ExpectStiffnessNear(out.K, ToGlobal(WithRigidOffsets(LocalBeam(m, 0.7 * L, {}), 0.1 * L, 0.2 * L), ReferenceAxes(m)));
}

// The sums of K = A x KB x A^T are rounded to 32 bits after every term. A
// member along X of XL = 2 with zones of 0.25 at both ends (f = 0.5, L' = 1,
// a = b = 0.5) and E x IZ = e = 1 + u, u = 2^-23, so that KB(2,2) = KB(3,3)
// = 4e and KB(2,3) = 2e. The rows for the Z moments at the two ends are
// A(6, 2..3) = (1.5, 0.5) and A(12, 2..3) = (0.5, 1.5). Column 12 of
// Q = KB x A^T:
//   Q(2,12) = round(4e x 0.5) + 2e x 1.5 = 5 + 5u, rounded to 5 + 4u
//   Q(3,12) = round(2e x 0.5) + 4e x 1.5 = 7 + 7u, rounded to 7 + 8u
// (ulp 4u in [4, 8)). Then K(6,12) = round(1.5 x Q(2,12)) + 0.5 x Q(3,12):
// 7.5 + 6u is a tie between 7.5 + 4u and 7.5 + 8u and goes to the even 7.5
// + 8u; adding 3.5 + 4u gives 11 + 12u, a tie (ulp 8u) going to 11 + 16u.
// Rounded once, the exact sum 11e = 11 + 11u would give 11 + 8u: the two
// differ by one unit in the last place, far below any tolerance of 1e-5.
TEST(FormMemberStiffness, SumsAreRoundedTo32BitsAfterEveryTerm) {
  FloatingPointTraps traps;
  MemberData m = Member({0, 0, 0}, {2, 0, 0}, {0, 0, 1});
  m.E = 0x1.000002p+0f;  // 1 + 2^-23
  m.IZ = 1.0f;
  m.RLEN1 = 0.25f;
  m.RLEN2 = 0.25f;
  const FormedMemberStiffness out = FormMemberStiffness(m);
  ASSERT_EQ(out.status, MemberStiffnessStatus::Formed);
  const float u = 0x1p-23f;
  EXPECT_EQ(out.K[5][11], 11.0f + 16 * u);
  EXPECT_NE(out.K[5][11], static_cast<float>(11.0 * m.E));  // rounded once: 11 + 8u
}

// Two joints at one place: E x AREA = 500 on the translations, G x IX = 120
// on the rotations, coupled between the ends; nothing else has any effect.
TEST(FormMemberStiffness, ZeroLengthMemberIsAGlobalSpring) {
  FloatingPointTraps traps;
  MemberData plain = Member({2, 3, 4}, {2, 3, 4}, {0, 0, 0});
  MemberData decorated = plain;
  decorated.zAxisJoint = plain.end1;
  decorated.IPIN1 = 111;
  decorated.IPIN2 = 11;
  decorated.RLEN1 = 0.75f;
  decorated.RLEN2 = 0.75f;
  for (const MemberData& m : {plain, decorated}) {
    const FormedMemberStiffness out = FormMemberStiffness(m);
    ASSERT_EQ(out.status, MemberStiffnessStatus::Formed);
    EXPECT_TRUE(out.zeroLength);
    EXPECT_EQ(out.XL, 0.0);
    for (float r : out.R) EXPECT_EQ(r, 0.0f);
    for (int p = 0; p < 12; ++p)
      for (int q = 0; q < 12; ++q) {
        const float k = p % 6 < 3 ? 500.0f : 120.0f;
        const float expected = p == q ? k : (p % 6 == q % 6 ? -k : 0.0f);
        EXPECT_FLOAT_EQ(out.K[p][q], expected) << "K(" << p + 1 << "," << q + 1 << ")";
      }
  }
}

// --- Equation numbers ----------------------------------------------------------

TEST(ElementLocation, TakesBothJointsAndFlagsSlaveEquations) {
  // Three joints: 1 free (1-6), 2 slave (7-12), 3 restrained (13-18); NEQ 6,
  // IR0 13.
  std::array<std::int32_t, 18> JEQ{};
  for (int i = 0; i < 18; ++i) JEQ[i] = i + 1;
  const auto LM = ElementLocation(3, 1, JEQ);
  const std::array<std::int32_t, 12> expected = {13, 14, 15, 16, 17, 18, 1, 2, 3, 4, 5, 6};
  EXPECT_EQ(LM, expected);
  EXPECT_FALSE(LinkFlag(LM, 6, 13));
  EXPECT_TRUE(LinkFlag(ElementLocation(1, 2, JEQ), 6, 13));
  // The bounds themselves are free (NEQ) and restrained (IR0).
  std::array<std::int32_t, 12> bounds{};
  bounds.fill(6);
  bounds[11] = 13;
  EXPECT_FALSE(LinkFlag(bounds, 6, 13));
  bounds[5] = 7;
  EXPECT_TRUE(LinkFlag(bounds, 6, 13));
}

}  // namespace
}  // namespace frame::stiff
