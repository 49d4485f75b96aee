// The arithmetic of one member in process: end forces from the stiffness
// rows with 32-bit partial sums, the turn into member axes with the
// fixed-end forces, the axial end forces of the self weight, the stresses
// with the factor of safety, and the rigid-link slave displacements.
#include <gtest/gtest.h>

#include "forces/member_forces.h"
#include "forces/results_stage.h"

namespace frame::forces {
namespace {

TEST(KvforcesMembers, GlobalEndForcesRoundEveryPartialSumTo32Bits) {
  MemberStiffnessRows E{};
  // 1e8 + 1 is 1e8 in 32 bits, so the row sums to 0 where exact arithmetic gives 1.
  E[0] = {1e8f, 1.0f, -1e8f};
  E[1] = {2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f};
  const EndValues UEND{1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 4};
  const EndValues FG = GlobalEndForces(E, UEND);
  EXPECT_EQ(FG[0], 0.0f);
  EXPECT_EQ(FG[1], 4.0f);
  for (std::size_t p = 2; p < 12; ++p) EXPECT_EQ(FG[p], 0.0f);
}

TEST(KvforcesMembers, EndForcesTurnIntoMemberAxesAndTakeTheFixedEndForcesLast) {
  // A member along +Z whose Z-axis joint lies on the +X side: local x = Z,
  // local y = -Y, local z = X.
  const std::array<float, 9> R{0, 0, 1, 0, -1, 0, 1, 0, 0};
  const EndValues FG{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const FixedEndForceRecord fixedEnd{
      .FY1 = 0.25f, .FY2 = 0.5f, .FZ1 = 1, .FZ2 = 2, .MZ1 = 3, .MZ2 = 4, .MY1 = 5, .MY2 = 6};
  const EndValues FL = MemberAxisEndForces(FG, R, fixedEnd, {-7.0f, -8.0f});
  const EndValues expected{3 - 7.0f, -2 + 0.25f, 1 + 1.0f, 6,  -5 + 5.0f,  4 + 3.0f,
                           9 - 8.0f, -8 + 0.5f,  7 + 2.0f, 12, -11 + 6.0f, 10 + 4.0f};
  EXPECT_EQ(FL, expected);
  // One rounding per value: 1 + 2^-30 is lost in 32 bits, the fixed-end
  // term -1 then leaves the 2^-30 that a rounding between would have lost.
  const EndValues tiny{1.0f, 0x1p-30f};
  const EndValues once = MemberAxisEndForces(tiny, {1, 1, 0, 0, 1, 0, 0, 0, 1}, {}, {-1.0f, 0.0f});
  EXPECT_EQ(once[0], 0x1p-30f);
}

MemberGeometryRecord Member(std::array<float, 3> x, std::int32_t IPIN1, std::int32_t IPIN2 = 0) {
  MemberGeometryRecord m;
  m.XL = 100.0f;
  m.W = 0.5f;
  m.IPIN1 = IPIN1;
  m.IPIN2 = IPIN2;
  m.R = {x[0], x[1], x[2], 0, 0, 0, 0, 0, 0};
  return m;
}

TEST(KvforcesMembers, AxialSelfWeightGoesHalfToEachEndOrAllToEndTwoWhenEndOneReleasesTheAxialForce) {
  struct Case {
    const char* what;
    MemberGeometryRecord member;
    float GX, GY;
    float end1, end2;
  };
  // A column of length 100 and weight 0.5 per length under gravity GY = -1
  // weighs 50 along -local x: each held end takes +25, a hanging end all 50.
  const Case cases[] = {
      {"column, both ends held", Member({0, 1, 0}, 0), 0, -1, 25, 25},
      {"column on its end 2", Member({0, 1, 0}, 100), 0, -1, 0, 50},
      {"every release at end 1", Member({0, 1, 0}, 111), 0, -1, 0, 50},
      {"moment releases only", Member({0, 1, 0}, 11, 11), 0, -1, 25, 25},
      {"torque released at end 2", Member({0, 1, 0}, 0, 100), 0, -1, 25, 25},
      {"column hung from end 1", Member({0, -1, 0}, 0), 0, -1, -25, -25},
      {"beam across gravity", Member({1, 0, 0}, 0), 0, -1, 0, 0},
      // 100 x 0.5 x (0.6 x 0.5 + 0.8 x -1) = -25 along local x.
      {"inclined, two factors", Member({0.6f, 0.8f, 0}, 0), 0.5f, -1, 12.5f, 12.5f},
  };
  for (const Case& c : cases) {
    const AxialEndForces f = AxialSelfWeightEndForces(c.member, c.GX, c.GY, 0.0f);
    EXPECT_FLOAT_EQ(f.end1, c.end1) << c.what;
    EXPECT_FLOAT_EQ(f.end2, c.end2) << c.what;
  }
  MemberGeometryRecord spring = Member({0, 1, 0}, 0);
  spring.XL = 0.0f;
  const AxialEndForces none = AxialSelfWeightEndForces(spring, 0, -1, 0);
  EXPECT_EQ(none.end1, 0.0f);
  EXPECT_EQ(none.end2, 0.0f);
}

// A 10 x 12 box: A 10, IY 200, IZ 300, points (z, y) at its corners.
const SectionRecord kBox{1, 10.0f, 100.0f, 200.0f, 300.0f};
const StressPointRecord kCorners{{5, 6, -5, 6, -5, -6, 5, -6}};

TEST(KvforcesMembers, StressesFromAxialForceAndBothBendingMomentsAtEachEnd) {
  // End 1: N = 20 in tension, My = 60, Mz = 120; end 2: My = -30, Mz = 90.
  const EndValues F{-20, 0, 0, 0, 60, 120, 20, 0, 0, 0, -30, 90};
  const StressRow SIG = MemberStresses(F, kBox, kCorners, 36.0f);
  // Mz y / IZ - My z / IY at end 1, My z / IY - Mz y / IZ at end 2.
  const float end1[4] = {2.4f - 1.5f, 2.4f + 1.5f, -2.4f + 1.5f, -2.4f - 1.5f};
  const float end2[4] = {-0.75f - 1.8f, 0.75f - 1.8f, 0.75f + 1.8f, -0.75f + 1.8f};
  EXPECT_FLOAT_EQ(SIG[0], 2.0f);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(SIG[1 + k], end1[k]) << k;
    EXPECT_FLOAT_EQ(SIG[8 + k], end2[k]) << k;
  }
  EXPECT_FLOAT_EQ(SIG[5], 5.9f);
  EXPECT_FLOAT_EQ(SIG[6], -1.9f);
  EXPECT_FLOAT_EQ(SIG[7], 36.0f / 5.9f);
  EXPECT_FLOAT_EQ(SIG[12], 4.55f);
  EXPECT_FLOAT_EQ(SIG[13], -0.55f);
  EXPECT_FLOAT_EQ(SIG[14], 36.0f / 4.55f);
}

TEST(KvforcesMembers, EachEndTakesItsOwnAxialStressWhenTheAxialForceChangesAlongTheMember) {
  // A column standing on end 2 under its own weight of 30: nothing at the
  // top (end 1), 30 in compression at the foot, where the support pushes
  // the member back along -local x.
  const EndValues F{0, 0, 0, 0, 0, 0, -30, 0, 0, 0, 0, 0};
  const StressRow SIG = MemberStresses(F, kBox, kCorners, 36.0f);
  EXPECT_EQ(SIG[0], 0.0f);
  EXPECT_EQ(SIG[5], 0.0f);
  EXPECT_EQ(SIG[7], 100.0f);
  EXPECT_FLOAT_EQ(SIG[12], -3.0f);
  EXPECT_FLOAT_EQ(SIG[13], -3.0f);
  EXPECT_FLOAT_EQ(SIG[14], 12.0f);
}

TEST(KvforcesMembers, FactorOfSafetyIsCappedAtOneHundredAndExactlyThatWithoutStress) {
  struct Case {
    const char* what;
    float axialForce;  // F(1); F(7) = -F(1)
    float YIELD;
    float factor;
  };
  const Case cases[] = {
      {"no stress", 0, 36, 100},
      {"no stress, no yield", 0, 0, 100},
      {"no stress, negative yield", 0, -5, 100},
      {"stress 0.2, factor 180", -2, 36, 100},
      {"stress 1, factor 36", -10, 36, 36},
      {"zero yield", -10, 0, 0},
  };
  for (const Case& c : cases) {
    const EndValues F{c.axialForce, 0, 0, 0, 0, 0, -c.axialForce, 0, 0, 0, 0, 0};
    const StressRow SIG = MemberStresses(F, kBox, kCorners, c.YIELD);
    EXPECT_EQ(SIG[7], c.factor) << c.what;
    EXPECT_EQ(SIG[14], c.factor) << c.what;
  }
}

TEST(KvforcesMembers, SlaveFollowsItsMasterRigidly) {
  // Offset L = 50 along X and a rotation tz about Z: the slave rises by tz L.
  const std::array<float, 6> turned = SlaveDisplacements({0.1f, 0.2f, 0.3f, 0, 0, 0.002f}, {10, 5, 0}, {60, 5, 0});
  EXPECT_FLOAT_EQ(turned[0], 0.1f);
  EXPECT_FLOAT_EQ(turned[1], 0.2f + 0.1f);
  EXPECT_FLOAT_EQ(turned[2], 0.3f);
  EXPECT_EQ(turned[5], 0.002f);
  // Rotation (1, 2, 3) x 10^-3 with offset (1, 2, 2): theta x d = (-2, 1, 0) x 10^-3.
  const std::array<float, 6> general = SlaveDisplacements({0, 0, 0, 1e-3f, 2e-3f, 3e-3f}, {0, 0, 0}, {1, 2, 2});
  EXPECT_FLOAT_EQ(general[0], -2e-3f);
  EXPECT_FLOAT_EQ(general[1], 1e-3f);
  EXPECT_NEAR(general[2], 0.0f, 1e-9);
  EXPECT_EQ(general[3], 1e-3f);
  EXPECT_EQ(general[4], 2e-3f);
}

}  // namespace
}  // namespace frame::forces
