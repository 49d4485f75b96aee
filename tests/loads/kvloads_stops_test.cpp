// The load stage on runs that end it early: leftover output files, missing,
// short or foreign files of the stiffness stage, and loads it cannot apply,
// which it refuses with one line naming the load case.
#include <gtest/gtest.h>

#include <filesystem>

#include "shared/run_time_error.h"
#include "tests/support/loads_support.h"

namespace frame::loads {
namespace {

using frame::test_support::FileBytes;
using frame::test_support::kColourRecord;
using frame::test_support::RunTimeErrorReport;
using frame::test_support::ScratchDirectory;
using frame::test_support::WriteFile;
using test_support::kFixed;
using test_support::ProgramRun;
using test_support::RunBuiltProgram;

// A beam along X from joint 1 to joint 2 (10,0,0), oriented by joint 3; a
// spring from joint 2 to joint 4 at the same place; a rigid link from joint
// 2 to joint 5 (12,0,0). Joints 1, 3 and 4 fixed; one empty load case.
Model Frame() {
  Model model = test_support::BareModel();
  model.joints = {{1, 0, 0, 0, 0}, {2, 10, 0, 0, 0}, {3, 0, 0, 5, 0}, {4, 10, 0, 0, 0}, {5, 12, 0, 0, 0}};
  model.members = {{1, 1, 2, 3, 1, 1, 0, 0, 0, 0},
                   {2, 2, 4, kZeroLengthMark, 1, 1, 0, 0, 0, 0},
                   {3, 2, 5, 3, kRigidLinkSection, 1, 0, 0, 0, 0}};
  model.restraints = {{1, kFixed, {}}, {3, kFixed, {}}, {4, kFixed, {}}};
  model.loadCases = {{"CASE 1", {}, {}, {}}};
  return model;
}
constexpr std::size_t kNTOT = 30, kNM = 3;

// The run ended on a refusal: the one line after the colours, status 1.
void ExpectRefused(const ProgramRun& run, const std::string& line) {
  EXPECT_EQ(run.status, 1) << line;
  EXPECT_EQ(run.out, std::string(kColourRecord) + line + "\r\n");
  EXPECT_EQ(run.err, "") << line;
}

// Runs the stiffness stage on the model, so that its files stand.
void Prepare(const Model& model) {
  test_support::Save(model);
  const ProgramRun stiff = RunBuiltProgram("KVSTIFF");
  ASSERT_EQ(stiff.status, 0) << stiff.out << stiff.err;
}

TEST(KvloadsStops, LeftoverOutputFileStopsTheStageBeforeItReadsAnything) {
  for (const char* leftover : {kLoadVectorFile, kFixedEndForceFile}) {
    ScratchDirectory dir;
    Prepare(Frame());
    WriteFile(leftover, "left over");
    const ProgramRun run = RunBuiltProgram("KVLOADS");
    EXPECT_EQ(run.status, 1) << leftover;
    EXPECT_EQ(run.out, kColourRecord);
    EXPECT_EQ(run.err, RunTimeErrorReport(code::kFileExists, "OPEN", leftover));
    EXPECT_EQ(FileBytes(leftover), "left over");
    if (leftover == kFixedEndForceFile) {
      EXPECT_EQ(FileBytes(kLoadVectorFile), "\x4B\x82");
    } else {
      EXPECT_FALSE(FileUnit::exists(kFixedEndForceFile));
    }
  }
}

// Each file of the stiffness stage missing, cut short or replaced by
// something else: the fatal error report of the read that meets it.
TEST(KvloadsStops, MissingShortOrForeignInputEndsWithTheFatalReport) {
  struct Case {
    const char* what;
    void (*spoil)();
    int code;
    const char* name;
  };
  const Case cases[] = {
      {"no counts", [] { std::filesystem::remove(kAnalysisCountsFile); }, code::kEndOfFile, kAnalysisCountsFile},
      {"text for counts", [] { WriteFile(kAnalysisCountsFile, "COUNTS\r\n"); }, code::kBadScratchFraming,
       kAnalysisCountsFile},
      {"short counts",
       [] {
         test_support::WriteScratchRecords(kAnalysisCountsFile, std::vector{std::array<std::int32_t, 2>{30, 0}});
       },
       code::kRecordTooShort, kAnalysisCountsFile},
      {"no geometry", [] { std::filesystem::remove(kMemberGeometryFile); }, code::kEndOfFile, kMemberGeometryFile},
      {"geometry cut short",
       [] {
         const std::string bytes = FileBytes(kMemberGeometryFile);
         WriteFile(kMemberGeometryFile, bytes.substr(0, 1 + 78 + 40));
       },
       code::kEndOfFile, kMemberGeometryFile},
      {"no equation numbers", [] { std::filesystem::remove(kEquationNumberFile); }, code::kEndOfFile,
       kEquationNumberFile},
      {"no load file", [] { std::filesystem::remove(kLoadFile); }, code::kEndOfFile, kLoadFile},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    Prepare(Frame());
    c.spoil();
    const ProgramRun run = RunBuiltProgram("KVLOADS");
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.err, RunTimeErrorReport(c.code, "READ", c.name)) << c.what;
  }
}

// "KVTMP.RPD" shorter than NTOT records: the loads it holds, zeros after.
TEST(KvloadsStops, ShortSupportLoadFileIsReadAsFarAsItGoes) {
  ScratchDirectory dir;
  Model model = Frame();
  model.restraints[0].VAL[1] = -0.01f;
  model.loadCases.push_back(model.loadCases[0]);
  Prepare(model);
  const auto rpd = test_support::ReadLeadingRecords<SupportLoadRecord>(kSupportLoadFile, kNTOT);
  test_support::WriteScratchRecords(kSupportLoadFile, std::vector<float>(rpd.begin(), rpd.begin() + 10));
  const ProgramRun run = RunBuiltProgram("KVLOADS");
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<float> expected(rpd.begin(), rpd.begin() + 10);
  expected.resize(kNTOT, 0.0f);
  for (const test_support::CaseLoads& c : test_support::LoadVectors(kNTOT, 2)) EXPECT_EQ(c.P, expected);
}

// Scratch files that belong to another model would index outside the
// stage's tables: refused with one line.
TEST(KvloadsStops, ScratchFilesOfAnotherModelAreRefused) {
  struct Case {
    const char* what;
    void (*spoil)();
    const char* line;
  };
  const Case cases[] = {
      {"more joints",
       [] {
         Model other = Frame();
         other.joints.push_back({6, 20, 0, 0, 0});
         test_support::Save(other);
       },
       "KVTMP.G2 GIVES NTOT 30 FOR 6 JOINTS: THE SCRATCH FILES ARE NOT OF THIS MODEL"},
      {"equation number",
       [] {
         auto JEQ = test_support::EquationNumbers(kNTOT);
         JEQ[7] = 31;
         test_support::WriteScratchRecords(kEquationNumberFile, JEQ);
       },
       "KVTMP.JN: EQUATION NUMBER 31 OF DOF 8 IS OUTSIDE 1 TO 30: THE SCRATCH FILES ARE NOT OF THIS MODEL"},
      {"joint index",
       [] {
         auto members = test_support::MemberGeometry(kNM);
         members[2].MJB = 6;
         test_support::WriteScratchRecords(kMemberGeometryFile, members);
       },
       "KVTMP.MEB: MEMBER 3 ENDS AT JOINT INDEX 6 OF 5: THE SCRATCH FILES ARE NOT OF THIS MODEL"},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    Prepare(Frame());
    c.spoil();
    ExpectRefused(RunBuiltProgram("KVLOADS"), c.line);
  }
}

// Loads that the stage cannot apply: one line naming the load case and the
// member or joint, exit status 1, never a trap.
TEST(KvloadsStops, LoadsThatCannotBeAppliedAreRefusedWithOneLine) {
  struct Case {
    const char* what;
    LoadCase load;
    const char* line;
  };
  const Case cases[] = {
      {"missing joint",
       {"J", {}, {{9, 1, 0, 0, 0, 0, 0}}, {}},
       "LOAD CASE 1: NODAL LOAD AT JOINT 9: THE JOINT IS NOT IN KVMOD.NOD"},
      {"missing member",
       {"M", {}, {}, {{17, 1, 'Y', 1, 0, 0.5f, 0}}},
       "LOAD CASE 1: SPAN LOAD ON MEMBER 17: THE MEMBER IS NOT IN KVMOD.MEM"},
      {"spring",
       {"S", {}, {}, {{2, 1, 'Y', 1, 0, 0.5f, 0}}},
       "LOAD CASE 1: SPAN LOAD ON MEMBER 2: THE MEMBER HAS ZERO LENGTH"},
      {"link",
       {"L", {}, {}, {{3, 2, 'Y', 1, 1, 0, 1}}},
       "LOAD CASE 1: SPAN LOAD ON MEMBER 3: THE MEMBER IS A RIGID LINK"},
      {"uniform of no length",
       {"U", {}, {}, {{1, 2, 'Z', 1, 1, 0.4f, 0.4f}}},
       "LOAD CASE 1: SPAN LOAD ON MEMBER 1: THE LOAD HAS ZERO LOADED LENGTH"},
      {"linear of no length",
       {"T", {}, {}, {{1, 3, 'Y', 1, 2, 0, 0}}},
       "LOAD CASE 1: SPAN LOAD ON MEMBER 1: THE LOAD HAS ZERO LOADED LENGTH"},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    Model model = Frame();
    model.loadCases = {c.load};
    Prepare(model);
    ExpectRefused(RunBuiltProgram("KVLOADS"), c.line);
  }
}

// A member whose zones cover it (which the stiffness stage does not write,
// so a foreign geometry file): its span loads and its self weight are
// refused.
TEST(KvloadsStops, ZonesThatLeaveNoFlexibleLengthAreRefused) {
  const LoadCase span{"SPAN", {}, {}, {{1, 1, 'Y', 1, 0, 0.5f, 0}}};
  const LoadCase weight{"WEIGHT", {0, 0, -1, 0}, {}, {}};
  const std::pair<LoadCase, const char*> cases[] = {
      {span, "LOAD CASE 1: SPAN LOAD ON MEMBER 1: RIGID END ZONES LEAVE NO FLEXIBLE LENGTH"},
      {weight, "LOAD CASE 1: SELF WEIGHT OF MEMBER 1: RIGID END ZONES LEAVE NO FLEXIBLE LENGTH"},
  };
  for (const auto& [load, line] : cases) {
    ScratchDirectory dir;
    Model model = Frame();
    model.loadCases = {load};
    Prepare(model);
    auto members = test_support::MemberGeometry(kNM);
    members[0].RLEN1 = 0.6f;
    members[0].RLEN2 = 0.4f;
    test_support::WriteScratchRecords(kMemberGeometryFile, members);
    ExpectRefused(RunBuiltProgram("KVLOADS"), line);
  }
}

// A span load on a missing member in case 2: the stage ends there, with
// case 1 complete in "KVTMP.PLD" and what case 2 had added so far in
// "KVTMP.SHR".
TEST(KvloadsStops, MissingMemberInALaterCaseKeepsTheEarlierCases) {
  ScratchDirectory dir;
  Model model = Frame();
  const LoadCase first{"FIRST", {}, {{2, 0, 7, 0, 0, 0, 0}}, {}};
  const LoadCase second{"SECOND", {}, {}, {{1, 1, 'Y', 8, 0, 0.5f, 0}, {17, 1, 'Y', 1, 0, 0.5f, 0}}};
  model.loadCases = {first, second, first};
  Prepare(model);
  ExpectRefused(RunBuiltProgram("KVLOADS"), "LOAD CASE 2: SPAN LOAD ON MEMBER 17: THE MEMBER IS NOT IN KVMOD.MEM");
  const std::vector<test_support::CaseLoads> cases = test_support::LoadVectors(kNTOT, 1);
  EXPECT_EQ(cases[0].PTOT[1], 7.0f);
  const auto shr = test_support::FixedEndForces(3 * kNM);
  EXPECT_EQ(test_support::Values(shr[kNM]), (std::array<float, 8>{-4, -4, 0, 0, -10, 10, 0, 0}));
  for (std::size_t r = 0; r < 3 * kNM; ++r) {
    if (r == kNM) continue;
    EXPECT_EQ(test_support::Values(shr[r]), (std::array<float, 8>{})) << "record " << r + 1;
  }
}

}  // namespace
}  // namespace frame::loads
