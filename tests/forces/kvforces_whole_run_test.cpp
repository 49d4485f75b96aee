// The four analysis stages run one after the other on small models whose
// results are known in closed form: every printed displacement, end force,
// stress and reaction against beam theory and statics, and the equilibrium
// summation zero to the report's precision.
//
// Unless a test says otherwise: E 29000, G 11200, A 10, IX 100, IY 200,
// IZ 300 (so EA 290000, GJ 1.12e6, EIy 5.8e6, EIz 8.7e6), members 120 long.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/forces_support.h"

namespace frame::forces {
namespace {

using test_support::CaseResults;
using test_support::ExpectPrinted;
using test_support::ExpectPrintedE;
using test_support::kFixed;
using test_support::ScratchDirectory;

using test_support::ExpectBalanced;
using test_support::ExpectDisplacements;
using test_support::ExpectEndForces;
using test_support::ExpectReactions;

constexpr double L = 120, EA = 290000, GJ = 1.12e6, EIy = 5.8e6, EIz = 8.7e6;
constexpr std::array<std::int32_t, 6> kTranslations{1, 2, 3, 0, 0, 0};

struct Analysis {
  std::map<int, CaseResults> cases;
  std::string report;
};

// Writes the model and runs the four stages in order, each to its normal stop.
Analysis Analyse(const Model& model) {
  test_support::Save(model);
  for (const char* stage : {"KVSTIFF", "KVLOADS", "KVELIM", "KVFORCES"}) {
    const test_support::ProgramRun run = test_support::RunBuiltProgram(stage);
    EXPECT_EQ(run.status, 0) << stage << ": " << run.out << run.err;
  }
  Analysis analysis;
  analysis.report = test_support::FileBytes("KVSTIFF.OUT");
  analysis.cases = test_support::ReadReportResults(analysis.report);
  return analysis;
}

Model Steel(const std::string& title) { return test_support::SteelModel(title); }

TEST(KvforcesWholeRun, CantileverTipLoadsAlongBothLocalAxesAxialLoadAndTorque) {
  ScratchDirectory dir;
  Model model = Steel("CANTILEVER: TIP LOADS, AXIAL LOAD, TORQUE");
  model.joints = {{1, 0, 0, 0, 0}, {2, 120, 0, 0, 0}, {3, 0, 0, 10, 0}};
  model.members = {{1, 1, 2, 3, 1, 1, 0, 0, 0, 0}};
  model.restraints = {{1, kFixed, {}}, {3, kFixed, {}}};
  const double FX = 2, FY = -1, FZ = 0.5, MX = 10;
  model.loadCases = {{"TIP", {1, 0, 0, 0}, {{2, 2, -1, 0.5f, 10, 0, 0}}, {}}};
  const CaseResults c = Analyse(model).cases.at(1);
  // Local axes are the global axes; IZ carries the load along y, IY the one along z.
  ExpectDisplacements(c, 2,
                      {FX * L / EA, FY * L * L * L / (3 * EIz), FZ * L * L * L / (3 * EIy), MX * L / GJ,
                       -FZ * L * L / (2 * EIy), FY * L * L / (2 * EIz)});
  ExpectEndForces(c, 1, {-FX, -FY, -FZ, -MX, FZ * L, -FY * L, FX, FY, FZ, MX, 0, 0});
  ExpectReactions(c, 1, {-FX, -FY, -FZ, -MX, FZ * L, -FY * L});
  ExpectReactions(c, 3, {0, 0, 0, 0, 0, 0});
  ExpectBalanced(c, {FX, FY, FZ, MX, -L * FZ, L * FY});
  // Stress points (z, y) = (5, 6), (-5, 6), (-5, -6), (5, -6): at end 1
  // Mz y / IZ - My z / IY = 0.4 y - 0.3 z, and N / A = 0.2 at both ends.
  const CaseResults::Stresses& s = c.stresses.at(1);
  ExpectPrintedE(s.SIG[0], 0.2, "axial");
  const double points[4] = {0.9, 3.9, -0.9, -3.9};
  for (std::size_t k = 0; k < 4; ++k) ExpectPrintedE(s.SIG[1 + k], points[k], "end 1 bending");
  ExpectPrintedE(s.SIG[5], 4.1, "end 1 maximum");
  ExpectPrintedE(s.SIG[6], -3.7, "end 1 minimum");
  ExpectPrinted(s.SIG[7], 36 / 4.1, 3, "end 1 factor");
  ExpectPrintedE(s.SIG[12], 0.2, "end 2 maximum");
  EXPECT_EQ(s.SIG[14], 100.0);
}

TEST(KvforcesWholeRun, VerticalColumnsUpAndDownTakeTheirAxesFromTheZAxisJoint) {
  ScratchDirectory dir;
  Model model = Steel("TWO VERTICAL CANTILEVER COLUMNS");
  // Up: base 1 fixed, top 2 free, Z-axis joint 3 on the +X side: local x =
  // Y, local y = Z, local z = X. Down: top 4 fixed, foot 5 free, Z-axis
  // joint 6 on the +X side: local x = -Y, local y = -Z, local z = X.
  model.joints = {{1, 0, 0, 0, 0},     {2, 0, 120, 0, 0}, {3, 10, 0, 0, 0},
                  {4, 300, 120, 0, 0}, {5, 300, 0, 0, 0}, {6, 310, 120, 0, 0}};
  model.members = {{1, 1, 2, 3, 1, 1, 0, 0, 0, 0}, {2, 4, 5, 6, 1, 1, 0, 0, 0, 0}};
  model.restraints = {{1, kFixed, {}}, {3, kFixed, {}}, {4, kFixed, {}}, {6, kFixed, {}}};
  model.loadCases = {{"SIDE LOADS", {2, 0, 0, 0}, {{2, 1, -3, 2, 0, 0, 0}, {5, 1, 0, 2, 0, 0, 0}}, {}}};
  const CaseResults c = Analyse(model).cases.at(1);
  // Z = 2 bends about local z (IZ) on both; X = 1 about local y (IY).
  const double side = L * L * L / 3, slope = L * L / 2;
  ExpectDisplacements(c, 2, {side / EIy, -3 * L / EA, 2 * side / EIz, 2 * slope / EIz, 0, -slope / EIy});
  ExpectDisplacements(c, 5, {side / EIy, 0, 2 * side / EIz, -2 * slope / EIz, 0, slope / EIy});
  ExpectEndForces(c, 1, {3, -2, -1, 0, 120, -240, -3, 2, 1, 0, 0, 0});
  ExpectEndForces(c, 2, {0, 2, -1, 0, 120, 240, 0, -2, 1, 0, 0, 0});
  ExpectReactions(c, 1, {-1, 3, -2, -240, 0, 120});
  ExpectReactions(c, 4, {-1, 0, -2, 240, 0, -120});
  // Totals about the origin: the loads at (0, 120, 0) and (300, 0, 0).
  ExpectBalanced(c, {2, -3, 4, 240, -600, -120});
}

// A beam along X, 120 long: joint 1 fixed, joint 2 held in all but the
// axial direction (so that the stages have a free equation), the Z-axis
// joint 3 fixed.
Model HeldBeam(const std::string& title) {
  Model model = Steel(title);
  model.joints = {{1, 0, 0, 0, 0}, {2, 120, 0, 0, 0}, {3, 0, 0, 10, 0}};
  model.members = {{1, 1, 2, 3, 1, 1, 0, 0, 0, 0}};
  model.restraints = {{1, kFixed, {}}, {2, {0, 2, 3, 4, 5, 6}, {}}, {3, kFixed, {}}};
  return model;
}

TEST(KvforcesWholeRun, FixedFixedBeamUnderAUniformAndAnOffCentrePointLoad) {
  ScratchDirectory dir;
  Model model = HeldBeam("FIXED-FIXED BEAM WITH SPAN LOADS");
  model.loadCases = {{"UNIFORM 0.1 DOWN ALONG Y", {}, {}, {{1, 2, 'Y', -0.1f, -0.1f, 0, 1}}},
                     {"POINT LOAD 3 ALONG -Z AT L/4", {}, {}, {{1, 1, 'Z', -3, 0, 0.25f, 0}}}};
  const Analysis a = Analyse(model);
  // q L / 2 = 6, q L^2 / 12 = 120.
  const CaseResults& uniform = a.cases.at(1);
  ExpectEndForces(uniform, 1, {0, 6, 0, 0, 0, 120, 0, 6, 0, 0, 0, -120});
  ExpectReactions(uniform, 1, {0, 6, 0, 0, 0, 120});
  ExpectReactions(uniform, 2, {0, 6, 0, 0, 0, -120});
  ExpectDisplacements(uniform, 2, {0, 0, 0, 0, 0, 0});
  ExpectBalanced(uniform, {0, -12, 0, 0, 0, -720});
  // P = 3 at a = 30, b = 90: shears P b^2 (3a + b) / L^3 and P a^2 (a + 3b)
  // / L^3, moments P a b^2 / L^2 and P a^2 b / L^2.
  const double P = 3, a30 = 30, b90 = 90;
  const double V1 = P * b90 * b90 * (3 * a30 + b90) / (L * L * L), V2 = P * a30 * a30 * (a30 + 3 * b90) / (L * L * L);
  const double M1 = P * a30 * b90 * b90 / (L * L), M2 = P * a30 * a30 * b90 / (L * L);
  const CaseResults& point = a.cases.at(2);
  ExpectEndForces(point, 1, {0, 0, V1, 0, -M1, 0, 0, 0, V2, 0, M2, 0});
  ExpectReactions(point, 1, {0, 0, V1, 0, -M1, 0});
  ExpectReactions(point, 2, {0, 0, V2, 0, M2, 0});
  ExpectBalanced(point, {0, 0, -P, 0, P * a30, 0});
}

TEST(KvforcesWholeRun, ProppedCantileverUnderAUniformLoad) {
  ScratchDirectory dir;
  Model model = HeldBeam("PROPPED CANTILEVER");
  model.restraints[1] = {2, kTranslations, {}};
  model.loadCases = {{"UNIFORM 0.1 DOWN", {}, {}, {{1, 2, 'Y', -0.1f, -0.1f, 0, 1}}}};
  const CaseResults c = Analyse(model).cases.at(1);
  // 5 q L / 8 = 7.5 and q L^2 / 8 = 180 at the fixed end, 3 q L / 8 = 4.5
  // at the prop, whose end turns by q L^3 / (48 EI).
  ExpectEndForces(c, 1, {0, 7.5, 0, 0, 0, 180, 0, 4.5, 0, 0, 0, 0});
  ExpectReactions(c, 1, {0, 7.5, 0, 0, 0, 180});
  ExpectReactions(c, 2, {0, 4.5, 0, 0, 0, 0});
  ExpectDisplacements(c, 2, {0, 0, 0, 0, 0, 0.1 * L * L * L / (48 * EIz)});
  ExpectBalanced(c, {0, -12, 0, 0, 0, -720});
}

TEST(KvforcesWholeRun, MomentReleaseMakesTwoCantileversShareAJointLoad) {
  ScratchDirectory dir;
  Model model = Steel("MOMENT RELEASE AT THE MIDDLE JOINT");
  // 1 - 2 - 3 along X, both ends fixed; member 1 releases the moment about
  // local z at joint 2, so joint 2 turns with member 2 alone and each
  // member carries half of the load as a cantilever.
  model.joints = {{1, 0, 0, 0, 0}, {2, 120, 0, 0, 0}, {3, 240, 0, 0, 0}, {4, 0, 0, 10, 0}};
  model.members = {{1, 1, 2, 4, 1, 1, 0, 1, 0, 0}, {2, 2, 3, 4, 1, 1, 0, 0, 0, 0}};
  model.restraints = {{1, kFixed, {}}, {3, kFixed, {}}, {4, kFixed, {}}};
  model.loadCases = {{"2 DOWN AT JOINT 2", {1, 0, 0, 0}, {{2, 0, -2, 0, 0, 0, 0}}, {}}};
  const CaseResults c = Analyse(model).cases.at(1);
  ExpectDisplacements(c, 2, {0, -L * L * L / (3 * EIz), 0, 0, 0, L * L / (2 * EIz)});
  ExpectEndForces(c, 1, {0, 1, 0, 0, 0, 120, 0, -1, 0, 0, 0, 0});
  ExpectEndForces(c, 2, {0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, -120});
  ExpectReactions(c, 1, {0, 1, 0, 0, 0, 120});
  ExpectReactions(c, 3, {0, 1, 0, 0, 0, -120});
  ExpectBalanced(c, {0, -2, 0, 0, 0, -240});
}

TEST(KvforcesWholeRun, SupportSettlementOfAFixedFixedBeam) {
  ScratchDirectory dir;
  Model model = HeldBeam("SETTLEMENT OF JOINT 2 BY 0.01");
  model.restraints[1].VAL = {0, -0.01f, 0, 0, 0, 0};
  model.loadCases = {{"NO LOAD, ONLY THE SETTLEMENT", {}, {}, {}}};
  const Analysis a = Analyse(model);
  const CaseResults& c = a.cases.at(1);
  // 12 EI d / L^3 and 6 EI d / L^2 for d = 0.01 (d stored as a 32-bit float).
  const double d = 0.01f, V = 12 * EIz * d / (L * L * L), M = 6 * EIz * d / (L * L);
  ExpectDisplacements(c, 2, {0, -d, 0, 0, 0, 0});
  ExpectEndForces(c, 1, {0, V, 0, 0, 0, M, 0, -V, 0, 0, 0, M});
  ExpectReactions(c, 1, {0, V, 0, 0, 0, M});
  ExpectReactions(c, 2, {0, -V, 0, 0, 0, M});
  ExpectBalanced(c, {0, 0, 0, 0, 0, 0});
  EXPECT_NE(a.report.find("    2   23456         .000     -.010      .000"), std::string::npos);
}

TEST(KvforcesWholeRun, SelfWeightOfABeamAndOfColumnsWithTheAxialWeightAtTheirEnds) {
  ScratchDirectory dir;
  Model model = Steel("SELF WEIGHT, 0.1 PER LENGTH");
  model.materials[0].WGHT = 0.01f;  // A x WGHT = 0.1
  model.joints = {                  // A cantilever along X.
                  {1, 0, 0, 0, 0},
                  {2, 120, 0, 0, 0},
                  {3, 0, 0, 10, 0},
                  // A column standing on its end 1, and one standing on its end 2.
                  {4, 500, 0, 0, 0},
                  {5, 500, 120, 0, 0},
                  {6, 510, 0, 0, 0},
                  {7, 800, 120, 0, 0},
                  {8, 800, 0, 0, 0},
                  {9, 810, 120, 0, 0},
                  // Two columns one above the other between fixed joints 10 and 12; the
                  // upper releases the axial force at its end 1 and hangs from joint 12.
                  {10, 1100, 0, 0, 0},
                  {11, 1100, 120, 0, 0},
                  {12, 1100, 240, 0, 0},
                  {13, 1110, 0, 0, 0}};
  model.members = {{1, 1, 2, 3, 1, 1, 0, 0, 0, 0},
                   {2, 4, 5, 6, 1, 1, 0, 0, 0, 0},
                   {3, 7, 8, 9, 1, 1, 0, 0, 0, 0},
                   {4, 10, 11, 13, 1, 1, 0, 0, 0, 0},
                   {5, 11, 12, 13, 1, 1, 100, 0, 0, 0}};
  for (int j : {1, 3, 4, 6, 8, 9, 10, 12, 13}) model.restraints.push_back({j, kFixed, {}});
  model.loadCases = {{"GRAVITY -Y", {0, 0, -1, 0}, {}, {}}};
  const CaseResults c = Analyse(model).cases.at(1);
  const double w = 0.1, W = w * L;  // 12 per member
  // The cantilever: q L^4 / (8 EI), q L^3 / (6 EI); W and W L / 2 at the support.
  ExpectDisplacements(c, 2, {0, -w * L * L * L * L / (8 * EIz), 0, 0, 0, -w * L * L * L / (6 * EIz)});
  ExpectEndForces(c, 1, {0, W, 0, 0, 0, W * L / 2, 0, 0, 0, 0, 0, 0});
  // The column on its end 1 carries all its weight at its foot (end 1), the
  // one on its end 2 at its foot (end 2), where the support pushes back
  // along -local x.
  ExpectEndForces(c, 2, {W, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  ExpectEndForces(c, 3, {0, 0, 0, 0, 0, 0, -W, 0, 0, 0, 0, 0});
  ExpectDisplacements(c, 5, {0, -W * L / (2 * EA), 0, 0, 0, 0});
  ExpectDisplacements(c, 7, {0, -W * L / (2 * EA), 0, 0, 0, 0});
  // Stresses: -W / A = -1.2 at each foot, none at the tops.
  ExpectPrintedE(c.stresses.at(2).SIG[0], -1.2, "column 2 axial stress");
  ExpectPrintedE(c.stresses.at(2).SIG[12], 0.0, "column 2 top maximum");
  ExpectPrintedE(c.stresses.at(3).SIG[0], 0.0, "column 3 axial stress at its top");
  ExpectPrintedE(c.stresses.at(3).SIG[12], -1.2, "column 3 foot maximum");
  ExpectPrintedE(c.stresses.at(3).SIG[13], -1.2, "column 3 foot minimum");
  ExpectPrinted(c.stresses.at(3).SIG[14], 30, 3, "column 3 foot factor of safety");
  // The hanging column puts all its weight on joint 12; joint 11 moves
  // with the lower column alone.
  ExpectEndForces(c, 4, {W, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  ExpectEndForces(c, 5, {0, 0, 0, 0, 0, 0, W, 0, 0, 0, 0, 0});
  ExpectDisplacements(c, 11, {0, -W * L / (2 * EA), 0, 0, 0, 0});
  ExpectReactions(c, 10, {0, W, 0, 0, 0, 0});
  ExpectReactions(c, 12, {0, W, 0, 0, 0, 0});
  ExpectReactions(c, 1, {0, W, 0, 0, 0, W * L / 2});
  // Five members of weight 12 at X = 60, 500, 800, 1100, 1100.
  ExpectBalanced(c, {0, -5 * W, 0, 0, 0, -W * (60 + 500 + 800 + 1100 + 1100)});
}

TEST(KvforcesWholeRun, RigidLinkCarriesALoadAtItsSlaveAndAMemberHangingOnIt) {
  ScratchDirectory dir;
  Model model = Steel("CANTILEVER, RIGID LINK, CANTILEVER");
  // 1 (fixed) - 2 beam, 2 - 3 link of 30 (master 2, slave 3), 3 - 4 beam.
  model.joints = {{1, 0, 0, 0, 0}, {2, 120, 0, 0, 0}, {3, 150, 0, 0, 0}, {4, 270, 0, 0, 0}, {5, 0, 0, 10, 0}};
  model.members = {
      {1, 1, 2, 5, 1, 1, 0, 0, 0, 0}, {2, 2, 3, 5, kRigidLinkSection, 1, 0, 0, 0, 0}, {3, 3, 4, 5, 1, 1, 0, 0, 0, 0}};
  model.restraints = {{1, kFixed, {}}, {5, kFixed, {}}};
  model.loadCases = {
      {"1 DOWN AT THE SLAVE, 0.5 AT THE TIP", {2, 0, 0, 0}, {{3, 0, -1, 0, 0, 0, 0}, {4, 0, -0.5f, 0, 0, 0, 0}}, {}}};
  const CaseResults c = Analyse(model).cases.at(1);
  // Member 1 ends at joint 2 with shear 1.5 and the moment -(1 x 30 + 0.5 x 150) = -105.
  const double V = -1.5, M = -105;
  const double v2 = V * L * L * L / (3 * EIz) + M * L * L / (2 * EIz), t2 = V * L * L / (2 * EIz) + M * L / EIz;
  const double v3 = v2 + 30 * t2;
  const double v4 = v3 + L * t2 - 0.5 * L * L * L / (3 * EIz), t4 = t2 - 0.5 * L * L / (2 * EIz);
  ExpectDisplacements(c, 2, {0, v2, 0, 0, 0, t2});
  ExpectDisplacements(c, 3, {0, v3, 0, 0, 0, t2});
  ExpectDisplacements(c, 4, {0, v4, 0, 0, 0, t4});
  ExpectEndForces(c, 1, {0, 1.5, 0, 0, 0, 285, 0, -1.5, 0, 0, 0, M});
  EXPECT_EQ(c.endForces.count(2), 0u);  // a link has no line
  ExpectEndForces(c, 3, {0, 0.5, 0, 0, 0, 60, 0, -0.5, 0, 0, 0, 0});
  ExpectReactions(c, 1, {0, 1.5, 0, 0, 0, 285});
  EXPECT_EQ(c.reactions.count(3), 0u);  // nor does a slave joint get a reaction line
  ExpectBalanced(c, {0, -1.5, 0, 0, 0, -285});
}

TEST(KvforcesWholeRun, RigidEndZonesShortenTheFlexibleLength) {
  ScratchDirectory dir;
  Model model = Steel("CANTILEVERS WITH RIGID END ZONES");
  // A zone of 30 at the support (RLEN1 0.25), and one of 30 at the tip
  // (RLEN2 0.25) of a second cantilever; both flexible over 90.
  model.joints = {{1, 0, 0, 0, 0},   {2, 120, 0, 0, 0},   {3, 0, 0, 10, 0},
                  {4, 0, 0, 500, 0}, {5, 120, 0, 500, 0}, {6, 0, 0, 510, 0}};
  model.members = {{1, 1, 2, 3, 1, 1, 0, 0, 0.25f, 0}, {2, 4, 5, 6, 1, 1, 0, 0, 0, 0.25f}};
  model.size.NRIG = 2;
  model.restraints = {{1, kFixed, {}}, {3, kFixed, {}}, {4, kFixed, {}}, {6, kFixed, {}}};
  model.loadCases = {{"TIP LOADS", {2, 0, 0, 0}, {{2, 0, -1, 0.5f, 0, 0, 0}, {5, 0, -1, 0, 0, 0, 0}}, {}}};
  const Analysis a = Analyse(model);
  const CaseResults& c = a.cases.at(1);
  const double Lf = 90;
  ExpectDisplacements(c, 2,
                      {0, -Lf * Lf * Lf / (3 * EIz), 0.5 * Lf * Lf * Lf / (3 * EIy), 0, -0.5 * Lf * Lf / (2 * EIy),
                       -Lf * Lf / (2 * EIz)});
  // The flexible part of the second runs from 0 to 90 under the moment 120 - x.
  ExpectDisplacements(c, 5, {0, -(L * L * L - 30 * 30 * 30) / (3 * EIz), 0, 0, 0, -(L * Lf - Lf * Lf / 2) / EIz});
  ExpectEndForces(c, 1, {0, 1, -0.5, 0, 60, 120, 0, -1, 0.5, 0, 0, 0});
  ExpectEndForces(c, 2, {0, 1, 0, 0, 0, 120, 0, -1, 0, 0, 0, 0});
  EXPECT_NE(a.report.find("E ND-2"), std::string::npos);
  EXPECT_NE(a.report.find("         1         1        .250000        .000000\r\n"), std::string::npos);
}

TEST(KvforcesWholeRun, ZeroLengthSpringReportsItsForcesInGlobalAxesWithItsMark) {
  ScratchDirectory dir;
  Model model = Steel("ZERO-LENGTH SPRING UNDER A JOINT");
  // Spring section: E A = 58000 on translations, G IX = 56000 on rotations.
  model.sections.push_back({2, 2.0f, 5.0f, 1.0f, 1.0f});
  model.stressPoints.push_back({});
  model.joints = {{1, 0, 0, 0, 0}, {2, 0, 0, 0, 0}};
  model.members = {{1, 1, 2, kZeroLengthMark, 2, 1, 0, 0, 0, 0}};
  model.restraints = {{1, kFixed, {}}};
  model.loadCases = {{"LOADS ON THE SPRING", {1, 0, 0, 0}, {{2, 58, -116, 0, 0, 0, 5.6f}}, {}}};
  const Analysis a = Analyse(model);
  const CaseResults& c = a.cases.at(1);
  ExpectDisplacements(c, 2, {0.001, -0.002, 0, 0, 0, 0.0001});
  EXPECT_EQ(c.endForces.at(1).mark, '*');
  ExpectEndForces(c, 1, {-58, 116, 0, 0, 0, -5.6, 58, -116, 0, 0, 0, 5.6});
  ExpectReactions(c, 1, {-58, 116, 0, 0, 0, -5.6});
  ExpectPrintedE(c.stresses.at(1).SIG[0], 29, "spring axial stress");
  ExpectPrinted(c.stresses.at(1).SIG[7], 36.0 / 29, 3, "spring factor of safety");
  ExpectBalanced(c, {58, -116, 0, 0, 0, 5.6});
  EXPECT_NE(a.report.find("NUMNER OF ZERO LENGTH ELEMENTS =   1"), std::string::npos);
}

TEST(KvforcesWholeRun, RenumberedJointFileReportsEveryJointInEntryOrderWithItsOwnValues) {
  // The moment-release model with its joints in reverse record order, once
  // with the renumbering flag and once with a blank closing record.
  Model model = Steel("MOMENT RELEASE, JOINTS REORDERED");
  model.joints = {{1, 0, 0, 0, 0}, {2, 120, 0, 0, 0}, {3, 240, 0, 0, 0}, {4, 0, 0, 10, 0}};
  model.members = {{1, 1, 2, 4, 1, 1, 0, 1, 0, 0}, {2, 2, 3, 4, 1, 1, 0, 0, 0, 0}};
  model.restraints = {{1, kFixed, {}}, {3, kFixed, {}}, {4, kFixed, {}}};
  model.loadCases = {{"2 DOWN AT JOINT 2", {1, 0, 0, 0}, {{2, 0, -2, 0, 0, 0, 0}}, {}}};
  std::map<int, CaseResults> inEntryOrder;
  {
    ScratchDirectory dir;
    inEntryOrder = Analyse(model).cases;
  }
  for (const char* closing : {"    1\r\n", "     \r\n"}) {
    ScratchDirectory dir;
    test_support::Save(model);
    // The records in reverse order, each keeping its sequence number.
    const std::vector<std::string> records = test_support::ReportRecords(test_support::FileBytes("KVMOD.NOD"));
    std::string reordered;
    for (int r = 3; r >= 0; --r) reordered += records[static_cast<std::size_t>(r)] + "\r\n";
    test_support::WriteFile("KVMOD.NOD", reordered + closing);
    for (const char* stage : {"KVSTIFF", "KVLOADS", "KVELIM", "KVFORCES"}) {
      EXPECT_EQ(test_support::RunBuiltProgram(stage).status, 0) << stage;
    }
    const std::string report = test_support::FileBytes("KVSTIFF.OUT");
    EXPECT_LT(report.find("\r\n                  1            .000"),
              report.find("\r\n                  2         120.000"));
    const CaseResults c = test_support::ReadReportResults(report).at(1);
    const CaseResults& e = inEntryOrder.at(1);
    for (int joint = 1; joint <= 4; ++joint) {
      for (std::size_t d = 0; d < 6; ++d) {
        EXPECT_EQ(c.displacements.at(joint)[d], e.displacements.at(joint)[d]) << closing << joint << d;
      }
    }
    for (int joint : {1, 3, 4}) {
      for (std::size_t d = 0; d < 6; ++d) EXPECT_EQ(c.reactions.at(joint)[d], e.reactions.at(joint)[d]) << joint;
    }
    ExpectDisplacements(c, 2, {0, -L * L * L / (3 * EIz), 0, 0, 0, L * L / (2 * EIz)});
  }
}

}  // namespace
}  // namespace frame::forces
