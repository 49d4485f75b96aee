// The results stage run on the stiffness stage's files of small models, with
// the load vectors, fixed-end forces and displacements written by hand from
// closed-form beam results: every printed end force, stress, displacement
// and reaction against those values; the stage's stops on missing, short
// and foreign files.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/forces_support.h"

namespace frame::forces {
namespace {

using test_support::CaseFiles;
using test_support::FileBytes;
using test_support::kFixed;
using test_support::ReadReportResults;
using test_support::RunBuiltProgram;
using test_support::Save;
using test_support::ScratchDirectory;

using test_support::ExpectPrinted;
using test_support::ExpectPrintedE;

constexpr double E = 29000, G = 11200, A = 10, J = 100, IY = 200, IZ = 300, L = 120;

// The cantilever along X: joint 1 fixed at the origin, joint 2 the free
// tip, joint 3 (fixed, without members) orients local z along global Z, so
// that the member axes are the global axes.
Model Cantilever() {
  Model model = test_support::SteelModel("CANTILEVER ALONG X");
  model.joints = {{1, 0, 0, 0, 0}, {2, 120, 0, 0, 0}, {3, 0, 0, 10, 0}};
  model.members = {{1, 1, 2, 3, 1, 1, 0, 0, 0, 0}};
  model.restraints = {{1, kFixed, {}}, {3, kFixed, {}}};
  model.loadCases = {{"TIP LOADS", {1, 0, 0, 0}, {{2, 2, -1, 0.5f, 10, 0, 0}}, {}}};
  return model;
}

// The tip loads and moment of the cantilever and the tip displacements
// that beam theory gives for them.
constexpr double FX = 2, FY = -1, FZ = 0.5, MX = 10;
CaseFiles CantileverTipCase() {
  CaseFiles f;
  f.P = {FX, FY, FZ, MX, 0, 0};  // joint 2 holds equations 1 to 6
  // Totals about the origin of the loads at (120, 0, 0).
  f.PTOT = {FX, FY, FZ, MX, -L * FZ, L * FY};
  f.DISP = {static_cast<float>(FX * L / (E * A)),
            static_cast<float>(FY * L * L * L / (3 * E * IZ)),
            static_cast<float>(FZ * L * L * L / (3 * E * IY)),
            static_cast<float>(MX * L / (G * J)),
            static_cast<float>(-FZ * L * L / (2 * E * IY)),
            static_cast<float>(FY * L * L / (2 * E * IZ))};
  return f;
}

TEST(Kvforces, CantileverTipLoadsGiveTheEndForcesStressesAndReactionsOfBeamTheory) {
  ScratchDirectory dir;
  Save(Cantilever());
  ASSERT_EQ(RunBuiltProgram("KVSTIFF").status, 0);
  const CaseFiles tip = CantileverTipCase();
  test_support::WriteLaterStageFiles({tip}, 1);
  const test_support::ProgramRun run = RunBuiltProgram("KVFORCES");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "\x1b[44;37;1m\r\nStop - Program terminated.\r\n\r\n");

  const test_support::CaseResults c = ReadReportResults(FileBytes("KVSTIFF.OUT")).at(1);
  // End 1 carries the support's forces, end 2 the tip loads.
  const std::array<double, 12> FL{-FX, -FY, -FZ, -MX, L * FZ, -L * FY, FX, FY, FZ, MX, 0, 0};
  const test_support::CaseResults::EndForces& f = c.endForces.at(1);
  EXPECT_EQ(f.mark, ' ');
  EXPECT_EQ(f.end1, 1);
  EXPECT_EQ(f.end2, 2);
  for (std::size_t k = 0; k < 12; ++k) ExpectPrinted(f.FL[k], FL[k], 3, "FL(" + std::to_string(k + 1) + ")");

  // Stresses at the points (z, y) = (5, 6), (-5, 6), (-5, -6), (5, -6):
  // M z / IY and M y / IZ with the support moments, the axial N / A.
  const double axial = FX / A;
  const double bending[4] = {0.4 * 6 - 0.3 * 5, 0.4 * 6 + 0.3 * 5, -0.4 * 6 + 0.3 * 5, -0.4 * 6 - 0.3 * 5};
  const test_support::CaseResults::Stresses& s = c.stresses.at(1);
  EXPECT_EQ(s.JA, 1);
  EXPECT_EQ(s.JB, 2);
  ExpectPrintedE(s.SIG[0], axial, "axial");
  for (std::size_t k = 0; k < 4; ++k) {
    ExpectPrintedE(s.SIG[1 + k], bending[k], "end 1 point " + std::to_string(k + 1));
    ExpectPrintedE(s.SIG[8 + k], 0.0, "end 2 point " + std::to_string(k + 1));
  }
  ExpectPrintedE(s.SIG[5], 3.9 + axial, "end 1 maximum");
  ExpectPrintedE(s.SIG[6], -3.9 + axial, "end 1 minimum");
  ExpectPrinted(s.SIG[7], 36.0 / (3.9 + axial), 3, "end 1 factor of safety");
  ExpectPrintedE(s.SIG[12], axial, "end 2 maximum");
  ExpectPrintedE(s.SIG[13], axial, "end 2 minimum");
  EXPECT_EQ(s.SIG[14], 100.0);  // 36 / 0.2 = 180 is capped

  const std::array<double, 6>& tipMoves = c.displacements.at(2);
  for (std::size_t d = 0; d < 6; ++d) ExpectPrinted(tipMoves[d], tip.DISP[d], d < 3 ? 4 : 5, "tip DOF");
  for (int joint : {1, 3}) {
    for (double v : c.displacements.at(joint)) EXPECT_EQ(v, 0.0) << "joint " << joint;
  }

  const std::array<double, 6> support{-FX, -FY, -FZ, -MX, L * FZ, -L * FY};
  for (std::size_t d = 0; d < 6; ++d) {
    ExpectPrinted(c.reactions.at(1)[d], support[d], 3, "reaction " + std::to_string(d + 1));
    EXPECT_EQ(c.reactions.at(3)[d], 0.0);
    ExpectPrinted(c.reactionTotals[d], support[d], 3, "reaction total");
    ExpectPrinted(c.appliedTotals[d], tip.PTOT[d], 3, "applied total");
    EXPECT_EQ(std::fabs(c.summation[d]), 0.0) << "summation " << d + 1;
  }
  EXPECT_EQ(c.reactions.count(2), 0u);  // a free joint is not listed
}

// The cantilever's stiffness stage files with the tip case written after them.
void PrepareCantilever(Model model = Cantilever(), int cases = 1, int solved = -1) {
  model.loadCases.resize(static_cast<std::size_t>(cases), model.loadCases[0]);
  Save(model);
  ASSERT_EQ(RunBuiltProgram("KVSTIFF").status, 0);
  test_support::WriteLaterStageFiles(std::vector<CaseFiles>(static_cast<std::size_t>(cases), CantileverTipCase()),
                                     static_cast<std::int32_t>(model.members.size()), solved);
}

// The fatal error report of a failed read of the file.
std::string FailedRead(const char* file, int code) { return test_support::RunTimeErrorReport(code, "READ", file); }

TEST(KvforcesStops, MissingCountsFileEndsTheStageAtItsFirstRead) {
  ScratchDirectory dir;
  Save(Cantilever());
  const test_support::ProgramRun run = RunBuiltProgram("KVFORCES");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, FailedRead("KVTMP.G2", code::kEndOfFile));
  EXPECT_EQ(FileBytes("KVSTIFF.OUT"), "");
  EXPECT_EQ(FileBytes("KVTMP.G2"), "\x4B\x82");  // created by the open
}

TEST(KvforcesStops, ShortMissingOrForeignScratchFilesEndTheStageAtTheirRead) {
  struct Case {
    const char* file;
    int code;
    void (*spoil)();
  };
  const Case cases[] = {
      {"KVTMP.MEB", code::kBadScratchFraming, [] { test_support::WriteFile("KVTMP.MEB", "    1    1    2\r\n"); }},
      {"KVTMP.EST", code::kEndOfFile,
       [] { std::filesystem::resize_file("KVTMP.EST", std::filesystem::file_size("KVTMP.EST") - 51); }},
      {"KVTMP.EST", code::kRecordTooShort,
       [] {
         test_support::QuietUnits quiet;
         quiet.units.open(4, kElementStiffnessFile, OpenStatus::Unknown, FileKind::Unformatted);
         for (int row = 0; row < 12; ++row) WriteRecord(quiet.units.scratch(4), 1.0f);
       }},
      {"KVTMP.SMR", code::kEndOfFile, [] { std::filesystem::resize_file("KVTMP.SMR", 8); }},
      {"KVTMP.SHR", code::kEndOfFile, [] { std::filesystem::remove("KVTMP.SHR"); }},
      {"KVTMP.RMP", code::kEndOfFile, [] { std::filesystem::remove("KVTMP.RMP"); }},
      {"KVTMP.PLD", code::kEndOfFile, [] { std::filesystem::remove("KVTMP.PLD"); }},
      {"KVTMP.JN", code::kEndOfFile, [] { std::filesystem::remove("KVTMP.JN"); }},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    PrepareCantilever();
    c.spoil();
    const test_support::ProgramRun run = RunBuiltProgram("KVFORCES");
    EXPECT_EQ(run.status, 1) << c.file;
    EXPECT_EQ(run.err, FailedRead(c.file, c.code));
  }
}

TEST(KvforcesStops, FewerSolvedCasesThanLoadCasesReportsTheSolvedOnesThenFailsAfterTheNextListing) {
  ScratchDirectory dir;
  PrepareCantilever(Cantilever(), 2, 1);
  const test_support::ProgramRun run = RunBuiltProgram("KVFORCES");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, FailedRead("KVTMP.STO", code::kEndOfFile));
  const std::string report = FileBytes("KVSTIFF.OUT");
  EXPECT_EQ(ReadReportResults(report).at(1).reactions.size(), 2u);
  const std::size_t second = report.find("**** LOAD CASE NUMBER  2 ****");
  ASSERT_NE(second, std::string::npos);
  EXPECT_NE(report.find("*** APPLIED JOINT LOADS ***", second), std::string::npos);
  EXPECT_EQ(report.find("MEMBER END REACTIONS", second), std::string::npos);
}

TEST(KvforcesStops, WithoutStressesNoEndForceFileIsWrittenAndNoStressBlock) {
  ScratchDirectory dir;
  Model model = Cantilever();
  model.size.ISTR = 1;
  PrepareCantilever(model);
  const test_support::ProgramRun run = RunBuiltProgram("KVFORCES");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(FileUnit::exists("KVTMP.STF"));
  const std::string report = FileBytes("KVSTIFF.OUT");
  EXPECT_EQ(report.find("MEMBER STRESSES"), std::string::npos);
  EXPECT_EQ(ReadReportResults(report).at(1).endForces.size(), 1u);
}

TEST(KvforcesStops, EndForceFileReplacesTheSolversFileOfTheSameName) {
  ScratchDirectory dir;
  PrepareCantilever();
  test_support::WriteFile("KVTMP.STF", std::string(400, '\x7f'));
  ASSERT_EQ(RunBuiltProgram("KVFORCES").status, 0);
  // Twelve 4-byte records of the one member, framed.
  const std::string stf = FileBytes("KVTMP.STF");
  ASSERT_EQ(stf.size(), 12u * 6 + 2);
  test_support::QuietUnits quiet;
  quiet.units.open(7, kFactorRowFile, OpenStatus::Old, FileKind::Unformatted);
  float axial;
  ReadRecord(quiet.units.scratch(7), axial);
  EXPECT_FLOAT_EQ(axial, -FX);
}

TEST(KvforcesStops, MemberWhoseSectionHasNoRecordIsRefusedAtItsStresses) {
  ScratchDirectory dir;
  PrepareCantilever();
  Model model = Cantilever();
  model.sections[0].SECNO = 4;  // after the stiffness stage has run
  model.members[0].MSEC = 1;
  Save(model);
  const test_support::ProgramRun run = RunBuiltProgram("KVFORCES");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "\x1b[44;37;1m\r\nMEMBER 1: SECTION 1 IS NOT IN KVMOD.BEM\r\n");
}

TEST(KvforcesStops, StressesTakeTheFirstSectionAndMaterialOfTheMembersNumbers) {
  ScratchDirectory dir;
  Model model = Cantilever();
  // Materials 10, 20, 30 of yields 10, 20, 30; the member takes material 20.
  // A second section 1 with other stress points comes after the first.
  model.materials = {{10, 29000, 11200, 0.3f, 0, 10}, {20, 29000, 11200, 0.3f, 0, 20}, {30, 29000, 11200, 0.3f, 0, 30}};
  model.members[0].MMAT = 20;
  model.sections.push_back({1, 10, 100, 200, 300});
  model.stressPoints.push_back({{50, 60, 50, 60, 50, 60, 50, 60}});
  PrepareCantilever(model);
  ASSERT_EQ(RunBuiltProgram("KVFORCES").status, 0);
  const test_support::CaseResults::Stresses s = ReadReportResults(FileBytes("KVSTIFF.OUT")).at(1).stresses.at(1);
  ExpectPrintedE(s.SIG[5], 4.1, "end 1 maximum from the first section's points");
  ExpectPrinted(s.SIG[7], 20 / 4.1, 3, "end 1 factor against material 20");
  ExpectPrinted(s.SIG[14], 20 / 0.2, 3, "end 2 factor, exactly at the cap");
}

TEST(KvforcesStops, CaseCountOfTheLoadFileDrivesTheLoopWhileTheProblemSizeShowsTheStagesCount) {
  ScratchDirectory dir;
  PrepareCantilever(Cantilever(), 2);
  Model model = Cantilever();
  model.loadCases.clear();  // "KVMOD.LDS" now holds no case
  Save(model);
  ASSERT_EQ(RunBuiltProgram("KVFORCES").status, 0);
  const std::string report = FileBytes("KVSTIFF.OUT");
  EXPECT_NE(report.find("NUMBER OF LOAD CASES -------------------> =     2\r\n\r\n\r\n"), std::string::npos);
  EXPECT_EQ(report.substr(report.size() - 4), "\r\n\r\n");  // the problem size block ends the report
  EXPECT_EQ(report.find("LOAD CASE NUMBER"), std::string::npos);
}

}  // namespace
}  // namespace frame::forces
