// The load stage run end to end after the stiffness stage, on small models
// whose loads are worked out here from beam tables and hand statics: span
// loads on a skew member, self weight by release, joint loads, the
// rigid-link transfer, the support-displacement terms, and the files' shape.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "tests/support/loads_support.h"

namespace frame::loads {
namespace {

using frame::test_support::FileBytes;
using frame::test_support::RunBuiltProgram;
using frame::test_support::ScratchDirectory;
using test_support::CaseLoads;
using test_support::kFixed;
using Vec3 = std::array<double, 3>;

// Six joint loads: forces along and moments about global X, Y, Z.
using JointSix = std::array<double, 6>;

void ExpectJointLoads(const std::array<float, 6>& actual, const JointSix& expected, const std::string& what) {
  for (std::size_t d = 0; d < 6; ++d) {
    EXPECT_NEAR(actual[d], expected[d], 1e-5 * (1.0 + std::abs(expected[d]))) << what << " DOF " << d + 1;
  }
}

void ExpectRecord(const FixedEndForceRecord& actual, const std::array<double, 8>& expected, const std::string& what) {
  const std::array<float, 8> values = test_support::Values(actual);
  for (std::size_t f = 0; f < 8; ++f) {
    EXPECT_NEAR(values[f], expected[f], 1e-5 * (1.0 + std::abs(expected[f]))) << what << " field " << f + 1;
  }
}

// The joint loads at the two ends of a span load's end loads R1..R4, for a
// load along the unit vector n across a member along x: forces along n,
// moments about x cross n (the moment that turns x towards n).
std::array<JointSix, 2> EquivalentJointLoads(const Vec3& x, const Vec3& n, double R1, double R2, double R3, double R4) {
  const Vec3 about{x[1] * n[2] - x[2] * n[1], x[2] * n[0] - x[0] * n[2], x[0] * n[1] - x[1] * n[0]};
  std::array<JointSix, 2> out{};
  for (std::size_t i = 0; i < 3; ++i) {
    out[0][i] = n[i] * R1, out[0][3 + i] = about[i] * R3;
    out[1][i] = n[i] * R2, out[1][3 + i] = about[i] * R4;
  }
  return out;
}

// A skew member 1 from joint 1 (0,0,0) to joint 2 (3,4,0), length 5, and a
// member 2 along X from joint 1 to joint 4 (10,0,0), both oriented by joint
// 3 (0,0,5): local z is global Z for both; local y = z x x is (-0.8, 0.6, 0)
// and Y. Joints 1 and 3 are fixed.
Model TwoBeams() {
  Model model = test_support::BareModel();
  model.joints = {{1, 0, 0, 0, 0}, {2, 3, 4, 0, 0}, {3, 0, 0, 5, 0}, {4, 10, 0, 0, 0}};
  model.members = {{1, 1, 2, 3, 1, 1, 0, 0, 0, 0}, {2, 1, 4, 3, 1, 1, 0, 0, 0, 0}};
  model.restraints = {{1, kFixed, {}}, {3, kFixed, {}}};
  return model;
}

const Vec3 kSkewX{0.6, 0.8, 0}, kSkewY{-0.8, 0.6, 0}, kZ{0, 0, 1}, kX{1, 0, 0}, kY{0, 1, 0};

TEST(Kvloads, SpanLoadsGiveBeamTableEndLoadsInTheMembersAxes) {
  ScratchDirectory dir;
  Model model = TwoBeams();
  LoadCase span{"SPAN LOADS", {}, {}, {}};
  span.spanLoads = {
      {1, 2, 'Y', 2.0f, 2.0f, 0.0f, 1.0f},   // uniform w = 2 along local y over L = 5
      {1, 1, 'Z', 4.0f, 0.0f, 0.25f, 0.0f},  // P = 4 along local z at L/4
      {2, 1, 'z', 8.0f, 0.0f, 0.5f, 0.0f},   // a small z: along local y
  };
  model.loadCases = {span};
  model = test_support::Save(model);
  const test_support::ProgramRun run = test_support::RunStages();
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "\x1b[44;37;1m\r\nStop - Program terminated.\r\n\r\n");
  EXPECT_EQ(run.err, "");

  const auto JEQ = test_support::EquationNumbers(24);
  const std::vector<CaseLoads> cases = test_support::LoadVectors(24, 1);
  // Uniform: wL/2 and wL^2/12; point at L/4: 27P/32, 5P/32, 9PL/64, -3PL/64;
  // midspan: P/2 and PL/8.
  const auto uniform = EquivalentJointLoads(kSkewX, kSkewY, 5, 5, 50.0 / 12, -50.0 / 12);
  const auto point = EquivalentJointLoads(kSkewX, kZ, 3.375, 0.625, 2.8125, -0.9375);
  const auto midspan = EquivalentJointLoads(kX, kY, 4, 4, 10, -10);
  JointSix joint1{}, joint2{};
  for (std::size_t d = 0; d < 6; ++d) {
    joint1[d] = uniform[0][d] + point[0][d] + midspan[0][d];
    joint2[d] = uniform[1][d] + point[1][d];
  }
  ExpectJointLoads(test_support::JointLoads(cases[0], JEQ, 1), joint1, "joint 1");
  ExpectJointLoads(test_support::JointLoads(cases[0], JEQ, 2), joint2, "joint 2");
  ExpectJointLoads(test_support::JointLoads(cases[0], JEQ, 3), {}, "joint 3");
  ExpectJointLoads(test_support::JointLoads(cases[0], JEQ, 4), midspan[1], "joint 4");

  // The fixed-end forces are the negation, the local-z moments about +y.
  const auto shr = test_support::FixedEndForces(2);
  ExpectRecord(shr[0], {-5, -5, -3.375, -0.625, -50.0 / 12, 50.0 / 12, 2.8125, -0.9375}, "member 1");
  ExpectRecord(shr[1], {-4, -4, 0, 0, -10, 10, 0, 0}, "member 2");

  // Totals about the origin: the uniform load's resultant 10 (-0.8, 0.6, 0)
  // at (1.5, 2, 0), the point load 4 along Z at (0.75, 1, 0), 8 along Y at
  // (5, 0, 0).
  const std::array<double, 6> PTOT{-8, 6 + 8, 4, 4 * 1.0, -4 * 0.75, 1.5 * 6 - 2 * -8 + 5 * 8};
  for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(cases[0].PTOT[k], PTOT[k], 1e-4) << "PTOT " << k + 1;
}

// Case 1 types a linear load from its far end, case 2 the same load the
// usual way round: both mean 3 at X 0.2 rising to 7 at X 0.7 on member 2,
// L = 10, whose fixed-end forces beam tables give as (13.0375, 11.9625,
// 29.35417, -28.14583) in end loads. Each case has its own record.
TEST(Kvloads, LoadTypedFromItsFarEndIsTheSameLoad) {
  ScratchDirectory dir;
  Model model = TwoBeams();
  LoadCase reversed{"REVERSED", {}, {}, {{2, 3, 'Y', 7.0f, 3.0f, 0.7f, 0.2f}}};
  LoadCase forward{"FORWARD", {}, {}, {{2, 3, 'Y', 3.0f, 7.0f, 0.2f, 0.7f}}};
  LoadCase uniformBack{"UNIFORM BACK", {}, {}, {{2, 2, 'Y', 2.0f, 2.0f, 1.0f, 0.0f}}};
  model.loadCases = {reversed, forward, uniformBack};
  test_support::Save(model);
  ASSERT_EQ(test_support::RunStages().status, 0);
  const std::vector<CaseLoads> cases = test_support::LoadVectors(24, 3);
  EXPECT_EQ(cases[0].P, cases[1].P);
  EXPECT_EQ(cases[0].PTOT, cases[1].PTOT);
  const auto shr = test_support::FixedEndForces(6);
  const std::array<double, 8> expected{-13.0375, -11.9625, 0, 0, -29.35417, 28.14583, 0, 0};
  ExpectRecord(shr[1], expected, "case 1, member 2");
  ExpectRecord(shr[3], expected, "case 2, member 2");
  ExpectRecord(shr[5], {-10, -10, 0, 0, -100.0 / 6, 100.0 / 6, 0, 0}, "case 3, member 2");
  for (const std::size_t r : {0, 2, 4}) ExpectRecord(shr[r], {}, "member 1 unloaded");
  EXPECT_NEAR(cases[2].PTOT[1], 20.0, 1e-5);
  EXPECT_NEAR(cases[2].PTOT[5], 100.0, 1e-4);
}

// Self weight, w = AREA x WGHT = 1 per unit length, of one member in each
// model: its axial part straight to the joints (all of it to end 2 when end
// 1 releases the axial force), its transverse parts as uniform loads by
// the member's releases.
TEST(Kvloads, SelfWeightByDirectionAndRelease) {
  // The member's ends and pin codes.
  struct Member {
    Vec3 end1, end2;
    std::int32_t IPIN1 = 0, IPIN2 = 0;
  };
  // Along X, local y = Y, local z = Z; hanging from (0,10,0); the skew
  // member (3,4,0) of length 5.
  const Member across{{0, 0, 0}, {10, 0, 0}}, hanging{{0, 10, 0}, {0, 0, 0}}, skew{{0, 0, 0}, {3, 4, 0}};
  struct Case {
    const char* what;
    Member member;
    Vec3 g;
    JointSix joint1, joint2;
    std::array<double, 8> record;
  };
  const double m = 100.0 / 12;  // wL^2/12 of L = 10
  const Case cases[] = {
      {"across, held", across, {0, -1, 0}, {0, -5, 0, 0, 0, -m}, {0, -5, 0, 0, 0, m}, {5, 5, 0, 0, m, -m, 0, 0}},
      // Pin about local z at end 2: 5wL/8, 3wL/8, wL^2/8.
      {"across, end 2 pinned",
       {across.end1, across.end2, 0, 1},
       {0, -1, 0},
       {0, -6.25, 0, 0, 0, -12.5},
       {0, -3.75, 0, 0, 0, 0},
       {6.25, 3.75, 0, 0, 12.5, 0, 0, 0}},
      // Pin about local y at end 2: the local-y part stays held, the
      // local-z part (-2 along Z) takes the end-2-released forms.
      {"two planes, end 2 pinned about y",
       {across.end1, across.end2, 0, 10},
       {0, -1, -2},
       {0, -5, -12.5, 0, 25, -m},
       {0, -5, -7.5, 0, 0, m},
       {5, 5, 12.5, 7.5, m, -m, -25, 0}},
      // Weight along the member's axis only.
      {"hanging, no release", hanging, {0, -1, 0}, {0, -5, 0, 0, 0, 0}, {0, -5, 0, 0, 0, 0}, {}},
      {"hanging, axial release at end 1",
       {hanging.end1, hanging.end2, 100, 0},
       {0, -1, 0},
       {},
       {0, -10, 0, 0, 0, 0},
       {}},
      {"hanging, torque release at end 2",
       {hanging.end1, hanging.end2, 0, 100},
       {0, -1, 0},
       {0, -5, 0, 0, 0, 0},
       {0, -5, 0, 0, 0, 0},
       {}},
      // Under -Y the axial part, 5 x -0.8 along x, all at end 2; across,
      // q = -0.6 along local y with end 1 released (IPIN1 111): 3qL/8,
      // 5qL/8 and -qL^2/8 at end 2.
      {"skew, released at end 1 in every way",
       {skew.end1, skew.end2, 111, 0},
       {0, -1, 0},
       {0.9, -0.675, 0, 0, 0, 0},
       {1.5 - 2.4, -1.125 - 3.2, 0, 0, 0, 1.875},
       {1.125, 1.875, 0, 0, 0, -1.875, 0, 0}},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    Model model = test_support::BareModel();
    const Vec3 &a = c.member.end1, &b = c.member.end2;
    model.joints = {
        {1, float(a[0]), float(a[1]), float(a[2]), 0}, {2, float(b[0]), float(b[1]), float(b[2]), 0}, {3, 0, 0, 5, 0}};
    model.members = {{1, 1, 2, 3, 1, 1, c.member.IPIN1, c.member.IPIN2, 0, 0}};
    model.restraints = {{3, kFixed, {}}};
    model.loadCases = {{"SELF WEIGHT", {0, float(c.g[0]), float(c.g[1]), float(c.g[2])}, {}, {}}};
    test_support::Save(model);
    ASSERT_EQ(test_support::RunStages().status, 0) << c.what;
    const auto JEQ = test_support::EquationNumbers(18);
    const std::vector<CaseLoads> vectors = test_support::LoadVectors(18, 1);
    ExpectJointLoads(test_support::JointLoads(vectors[0], JEQ, 1), c.joint1, std::string(c.what) + ", joint 1");
    ExpectJointLoads(test_support::JointLoads(vectors[0], JEQ, 2), c.joint2, std::string(c.what) + ", joint 2");
    ExpectRecord(test_support::FixedEndForces(1)[0], c.record, c.what);
  }
}

// Joint loads add up at the joint's equations, wherever they are, and the
// totals count them at their own joints before the rigid link moves the
// slave's loads to its master with their moment.
TEST(Kvloads, JointLoadsTotalsAndTheRigidLinkTransfer) {
  ScratchDirectory dir;
  Model model = test_support::BareModel();
  // Joint 1 fixed, a beam to joint 2 (4,0,0), a link from joint 2 (master)
  // to joint 3 (6,0,1) (slave); joint 4 orients the beam.
  model.joints = {{1, 0, 0, 0, 0}, {2, 4, 0, 0, 0}, {3, 6, 0, 1, 0}, {4, 0, 0, 5, 0}};
  model.members = {{1, 1, 2, 4, 1, 1, 0, 0, 0, 0}, {2, 2, 3, 4, kRigidLinkSection, 1, 0, 0, 0, 0}};
  model.restraints = {{1, kFixed, {}}, {4, kFixed, {}}};
  LoadCase joints{"JOINT LOADS", {}, {}, {}};
  joints.nodalLoads = {{3, 0, 1, 0, 0, 0, 0}, {2, 3, 0, 0, 0, 0, 0}, {2, 3, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 5}};
  model.loadCases = {joints};
  test_support::Save(model);
  ASSERT_EQ(test_support::RunStages().status, 0);
  const auto JEQ = test_support::EquationNumbers(24);
  const std::vector<CaseLoads> cases = test_support::LoadVectors(24, 1);
  // The slave's force (0,1,0) at 2 along X and 1 along Z from its master
  // adds (2,0,1) x (0,1,0) = (-1, 0, 2) to the master's moments.
  ExpectJointLoads(test_support::JointLoads(cases[0], JEQ, 1), {0, 0, 0, 0, 0, 5}, "restrained joint 1");
  ExpectJointLoads(test_support::JointLoads(cases[0], JEQ, 2), {6, 1, 0, -1, 0, 2}, "master");
  ExpectJointLoads(test_support::JointLoads(cases[0], JEQ, 3), {0, 1, 0, 0, 0, 0}, "slave keeps its load");
  // Totals: 6 X at (4,0,0); 1 Y at (6,0,1): moment (-1, 0, 6); MZ 5.
  const std::array<float, 6> PTOT{6, 1, 0, -1, 0, 11};
  EXPECT_EQ(cases[0].PTOT, PTOT);
  EXPECT_EQ(test_support::FixedEndForces(2)[0].FY1, 0.0f);
}

// A support settlement: every case starts from the support-displacement
// terms of "KVTMP.RPD" read afresh. They come from member stiffness alone,
// so they are in equilibrium: their totals vanish while the terms do not.
TEST(Kvloads, EveryCaseStartsFromTheSupportDisplacementTerms) {
  ScratchDirectory dir;
  Model model = TwoBeams();
  model.restraints[0].VAL = {0, -0.01f, 0, 0, 0, 0.002f};
  LoadCase empty{"NOTHING", {}, {}, {}};
  LoadCase loaded{"ONE JOINT LOAD", {}, {{4, 0, 5, 0, 0, 0, 0}}, {}};
  model.loadCases = {empty, loaded, empty};
  test_support::Save(model);
  ASSERT_EQ(test_support::RunStages().status, 0);
  const auto rpd = test_support::ReadLeadingRecords<SupportLoadRecord>(kSupportLoadFile, 24);
  const auto JEQ = test_support::EquationNumbers(24);
  const std::vector<CaseLoads> cases = test_support::LoadVectors(24, 3);
  EXPECT_EQ(cases[0].P, rpd);
  EXPECT_EQ(cases[2].P, rpd);
  EXPECT_EQ(cases[0].PTOT, cases[2].PTOT);
  double largest = 0;
  for (const float p : rpd) largest = std::max(largest, double(std::abs(p)));
  EXPECT_GT(largest, 1.0);
  for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(cases[0].PTOT[k], 0.0, 1e-5 * largest * 10) << "PTOT " << k + 1;
  // Case 2 adds 5 along Y at joint 4 (10,0,0).
  const std::size_t e = static_cast<std::size_t>(JEQ[6 * 3 + 1] - 1);
  EXPECT_EQ(cases[1].P[e], rpd[e] + 5.0f);
  EXPECT_NEAR(cases[1].PTOT[1], 5.0, 1e-5 * largest * 10);
  EXPECT_NEAR(cases[1].PTOT[5], 50.0, 1e-5 * largest * 100);
}

// The file shapes: NLC x (NTOT + 6) records of 6 bytes in "KVTMP.PLD" and
// NLC x NM records of 32 bytes in "KVTMP.SHR", zero for members without a
// load; a case without any load writes zeros.
TEST(Kvloads, FileShapesAndEmptyCases) {
  ScratchDirectory dir;
  Model model = TwoBeams();
  LoadCase empty{"NOTHING", {}, {}, {}};
  LoadCase second{"MEMBER 2", {}, {}, {{2, 2, 'Z', 1, 1, 0, 1}, {2, 1, 'Z', 2, 0, 0.5f, 0}}};
  model.loadCases = {empty, second};
  test_support::Save(model);
  ASSERT_EQ(test_support::RunStages().status, 0);
  EXPECT_EQ(FileBytes(kLoadVectorFile).size(), 2u * 30 * 6 + 2);
  const std::vector<CaseLoads> cases = test_support::LoadVectors(24, 2);
  EXPECT_EQ(cases[0].P, std::vector<float>(24, 0.0f));
  EXPECT_EQ(cases[0].PTOT, (std::array<float, 6>{}));
  const auto shr = test_support::FixedEndForces(4);
  for (const std::size_t r : {0, 1, 2}) ExpectRecord(shr[r], {}, "record " + std::to_string(r + 1));
  // Two loads in a row on member 2 add up in its record of case 2: uniform
  // 1 (wL/2, wL^2/12) and 2 at midspan (P/2, PL/8), along local z.
  ExpectRecord(shr[3], {0, 0, -6, -6, 0, 0, 100.0 / 12 + 2.5, -100.0 / 12 - 2.5}, "case 2, member 2");
}

// A value typed without its decimal point takes the four decimals that the
// file is written with, as everywhere else in the suite.
TEST(Kvloads, SpanLoadValuesTypedWithoutAPointTakeFourDecimals) {
  ScratchDirectory dir;
  Model model = TwoBeams();
  model.loadCases = {{"TYPED", {}, {}, {{2, 1, 'Y', 0, 0, 0, 0}}}};
  test_support::Save(model);
  // The span-load record as typed by hand: W1 "80000" in columns 21-30
  // and X1 "5000" in columns 41-50.
  std::string lds = FileBytes(kLoadFile);
  const std::size_t at = lds.find("    2    1    Y");
  ASSERT_NE(at, std::string::npos) << lds;
  lds.replace(at, lds.find("\r\n", at) - at, "    2    1    Y          80000                5000");
  frame::test_support::WriteFile(kLoadFile, lds);
  ASSERT_EQ(test_support::RunStages().status, 0);
  // P = 8 at X1 = 0.5.
  ExpectRecord(test_support::FixedEndForces(2)[1], {-4, -4, 0, 0, -10, 10, 0, 0}, "member 2");
}

// A gravity factor of -0.0 is no gravity; two members with one number take
// span loads on the first of them.
TEST(Kvloads, NegativeZeroGravityAndARepeatedMemberNumber) {
  ScratchDirectory dir;
  Model model = TwoBeams();
  model.members[1].MNO = 1;
  model.loadCases = {{"CASE", {0, 0, 0, 0}, {}, {{1, 1, 'Y', 1, 0, 0.5f, 0}}}};
  test_support::Save(model);
  std::string lds = FileBytes(kLoadFile);
  const std::string gravity = "    0      .000      .000      .000\r\n";
  ASSERT_NE(lds.find(gravity), std::string::npos);
  lds.replace(lds.find(gravity), gravity.size(), "    0     -.000     -.000     -.000\r\n");
  frame::test_support::WriteFile(kLoadFile, lds);
  ASSERT_EQ(test_support::RunStages().status, 0);
  const auto shr = test_support::FixedEndForces(2);
  ExpectRecord(shr[0], {-0.5, -0.5, 0, 0, -5.0 / 8, 5.0 / 8, 0, 0}, "first member 1");
  ExpectRecord(shr[1], {}, "second member 1");
}

// The number of load cases in "KVMOD.LDS" decides, not the one the
// stiffness stage read: a case added after it ran is formed too.
TEST(Kvloads, TheLoadFileDecidesTheNumberOfCases) {
  ScratchDirectory dir;
  Model model = TwoBeams();
  model.loadCases = {{"FIRST", {}, {{4, 0, 1, 0, 0, 0, 0}}, {}}};
  test_support::Save(model);
  ASSERT_EQ(RunBuiltProgram("KVSTIFF").status, 0);
  model.loadCases.push_back({"ADDED", {}, {{4, 0, 2, 0, 0, 0, 0}}, {{2, 1, 'Y', 4, 0, 0.5f, 0}}});
  test_support::Save(model);
  ASSERT_EQ(RunBuiltProgram("KVLOADS").status, 0);
  const std::vector<CaseLoads> cases = test_support::LoadVectors(24, 2);
  EXPECT_EQ(cases[0].PTOT[1], 1.0f);
  EXPECT_EQ(cases[1].PTOT[1], 6.0f);
  ExpectRecord(test_support::FixedEndForces(4)[3], {-2, -2, 0, 0, -5, 5, 0, 0}, "case 2, member 2");
}

}  // namespace
}  // namespace frame::loads
