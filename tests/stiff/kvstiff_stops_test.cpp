// The stiffness stage on models that end it early or sit at its edges:
// leftover scratch files, a restraint of a missing joint, a missing load
// file, models it refuses, no free equation, no restraint, the solver switch.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "shared/model_files.h"
#include "stiff/stiffness_stage.h"
#include "tests/support/scratch_support.h"
#include "tests/support/stiff_models.h"
#include "tests/support/test_support.h"

namespace frame::stiff {
namespace {

using test_support::FileBytes;
using test_support::RunBuiltProgram;
using test_support::ScratchDirectory;

const char* const kCreatedAtStart[] = {"KVTMP.EST", "KVTMP.FSM", "KVTMP.MEB", "KVTMP.SMR", "KVTMP.MAP"};
const char* const kCreatedLater[] = {"KVTMP.RDS", "KVTMP.RMP", "KVTMP.JN", "KVTMP.RPD", "KVTMP.G2"};

using test_support::Cantilever;
using test_support::Finish;
using test_support::kFixed;
using test_support::ReadScratchRecords;
using test_support::Save;
using test_support::SaveAsIs;
using test_support::SmallModel;
using test_support::StageCounts;

TEST(KvstiffStops, LeftoverScratchFileStopsTheStageAtItsCreation) {
  ScratchDirectory dir;
  Save(Cantilever());
  test_support::WriteFile("KVTMP.MAP", "left over");
  test_support::ProgramRun run = RunBuiltProgram("KVSTIFF");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "\r\nrun-time error F6415: OPEN(KVTMP.MAP)\r\n- file already exists\r\n");
  EXPECT_EQ(FileBytes("KVTMP.MAP"), "left over");
  EXPECT_EQ(FileBytes("KVTMP.EST"), "\x4B\x82");
  EXPECT_EQ(FileBytes("KVTMP.MEB"), "\x4B\x82");
  EXPECT_EQ(FileBytes("KVTMP.FSM"), "");
  EXPECT_FALSE(FileUnit::exists("KVTMP.RDS"));
  // After the clean-up the run goes through.
  for (const char* name : kCreatedAtStart) std::filesystem::remove(name);
  run = RunBuiltProgram("KVSTIFF");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(FileUnit::exists("KVTMP.G2"));
}

TEST(KvstiffStops, LeftoverCountsFileLeavesEverythingElseWritten) {
  ScratchDirectory dir;
  Save(Cantilever());
  test_support::WriteFile("KVTMP.G2", "");
  const test_support::ProgramRun run = RunBuiltProgram("KVSTIFF");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "\r\nrun-time error F6415: OPEN(KVTMP.G2)\r\n- file already exists\r\n");
  EXPECT_EQ(FileBytes("KVTMP.G2"), "");
  EXPECT_EQ(FileBytes("KVTMP.JN").size(), 18u * 6 + 2);
}

TEST(KvstiffStops, RestraintOfAMissingJointEndsTheStageWithOneLine) {
  ScratchDirectory dir;
  Model model = Cantilever();
  model.restraints.insert(model.restraints.begin(), RestraintRecord{17, kFixed, {}});
  Save(model);
  const test_support::ProgramRun run = RunBuiltProgram("KVSTIFF");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "\x1b[44;37;1m\r\nRESTRAINT OF JOINT 17: THE JOINT IS NOT IN KVMOD.NOD\r\n");
  EXPECT_EQ(run.err, "");
  for (const char* name : kCreatedAtStart) {
    EXPECT_TRUE(FileUnit::exists(name)) << name;
    EXPECT_LE(FileBytes(name).size(), 2u) << name << " holds a record";
  }
  for (const char* name : kCreatedLater) EXPECT_FALSE(FileUnit::exists(name)) << name;
}

TEST(KvstiffStops, MissingLoadFileFailsAfterThePrescribedValues) {
  ScratchDirectory dir;
  Save(Cantilever());
  std::filesystem::remove("KVMOD.LDS");
  const test_support::ProgramRun run = RunBuiltProgram("KVSTIFF");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "\r\nrun-time error F6501: READ(KVMOD.LDS)\r\n- end of file encountered\r\n");
  EXPECT_EQ(FileBytes("KVTMP.RDS").size(), 12u * 6 + 2);
  EXPECT_EQ(FileBytes("KVTMP.MAP"), "\x4B\x82");
  EXPECT_EQ(FileBytes("KVMOD.LDS"), "");  // the open created it empty
}

TEST(KvstiffStops, ShortModelFileEndsWithTheFatalReport) {
  ScratchDirectory dir;
  Model model = Cantilever();
  Save(model);
  test_support::WriteFile("KVMOD.NOD", "    1      .000      .000      .000    1\r\n");
  const test_support::ProgramRun run = RunBuiltProgram("KVSTIFF");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "\r\nrun-time error F6501: READ(KVMOD.NOD)\r\n- end of file encountered\r\n");
}

TEST(KvstiffStops, ModelsTheStageCannotTakeAreRefusedWithALineNamingTheMemberOrCount) {
  struct Case {
    const char* what;
    void (*change)(Model&);
    const char* line;
  };
  const Case cases[] = {
      {"end label", [](Model& m) { m.members[0].JB = 9; }, "MEMBER 1: JOINT 9 AT END 2 IS NOT IN KVMOD.NOD"},
      {"z label", [](Model& m) { m.members[0].JZ = 8; }, "MEMBER 1: Z-AXIS JOINT 8 IS NOT IN KVMOD.NOD"},
      {"section", [](Model& m) { m.members[0].MSEC = 4; }, "MEMBER 1: SECTION 4 IS NOT IN KVMOD.BEM"},
      {"material", [](Model& m) { m.members[0].MMAT = 2; }, "MEMBER 1: MATERIAL 2 IS NOT IN KVMOD.MAT"},
      {"joints", [](Model& m) { m.size.NJ = 601; }, "THE MODEL HAS 601 JOINTS: THIS STAGE TAKES 0 TO 600"},
      {"negative", [](Model& m) { m.size.NM = -1; }, "THE MODEL HAS -1 MEMBERS: THIS STAGE TAKES 0 TO 1000"},
      {"z at end 1",
       [](Model& m) {
         m.joints[2] = {3, 0, 0, 0, 0};
       },
       "MEMBER 1: Z-AXIS JOINT COINCIDES WITH END 1"},
      {"z on line",
       [](Model& m) {
         m.joints[2] = {3, 240, 0, 0, 0};
       },
       "MEMBER 1: Z-AXIS JOINT LIES ON THE MEMBER'S LINE"},
      {"vertical, z below",
       [](Model& m) {
         m.joints[1] = {2, 0, 120, 0, 2}, m.joints[2] = {3, 0, -5, 0, 3};
       },
       "MEMBER 1: Z-AXIS JOINT LIES ON THE MEMBER'S LINE"},
      {"zones", [](Model& m) { m.size.NRIG = 1, m.members[0].RLEN1 = 0.6f, m.members[0].RLEN2 = 0.4f; },
       "MEMBER 1: RIGID END ZONES LEAVE NO FLEXIBLE LENGTH"},
      // 4 E IZ / L = 4 x 1e38 x 300 / 120 and E AREA = 1e39 do not fit 32 bits.
      {"bending beyond range", [](Model& m) { m.materials[0].E = 1e38f; },
       "MEMBER 1: STIFFNESS TERMS EXCEED THE 32-BIT REAL RANGE"},
      {"spring beyond range",
       [](Model& m) {
         m.joints[1] = {2, 0, 0, 0, 2}, m.materials[0].E = 1e38f;
       },
       "MEMBER 1: STIFFNESS TERMS EXCEED THE 32-BIT REAL RANGE"},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    Model model = Cantilever();
    Finish(model);
    c.change(model);
    SaveAsIs(model);
    const test_support::ProgramRun run = RunBuiltProgram("KVSTIFF");
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.out, std::string("\x1b[44;37;1m\r\n") + c.line + "\r\n") << c.what;
    EXPECT_EQ(run.err, "") << c.what;
    // Refused before any scratch record is written.
    for (const char* name : kCreatedAtStart) EXPECT_LE(FileBytes(name).size(), 2u) << c.what << ": " << name;
    EXPECT_FALSE(FileUnit::exists("KVTMP.RDS")) << c.what;
  }
}

// The stage's check with the traps on, as in the program: two joints 1e-7
// apart and an E of 1e38 overflow on the axial term already. The overflow is
// found from the terms, which hold an infinity, the member refused, and the
// traps are on again. The verdict is the terms', not the exception flags':
// an axial term beyond the range that a release at end 1 takes out again
// leaves every stored term finite, and the member is formed.
TEST(KvstiffStops, StiffnessBeyondTheRangeIsRefusedWithoutATrap) {
  test_support::FloatingPointTraps traps;
  test_support::QuietUnits quiet;
  StiffnessStage stage(quiet.units);
  const Model model = SmallModel();
  stage.sections = model.sections;
  stage.materials = model.materials;
  stage.joints = {{1, 0, 0, 0, 1}, {2, 1e-7f, 0, 0, 2}, {3, 0, 0, 10, 3}};
  ResolvedMember member;
  static_cast<MemberRecord&>(member) = {.MNO = 7, .JA = 1, .JB = 2, .JZ = 3, .MSEC = 1, .MMAT = 1};
  member.MJA = 1, member.MJB = 2, member.MJZ = 3;
  stage.members = {member};
  ResolveAndCheckMembers(stage);  // E 29000: formed
  EXPECT_EQ(stage.members[0].section, 0);

  stage.materials[0].E = 1e38f;
  stage.members = {member};
  try {
    ResolveAndCheckMembers(stage);
    ADD_FAILURE() << "the member was not refused";
  } catch (const ModelRejected& refusal) {
    EXPECT_STREQ(refusal.what(), "MEMBER 7: STIFFNESS TERMS EXCEED THE 32-BIT REAL RANGE");
  }
  EXPECT_EQ(fegetexcept(), test_support::FloatingPointTraps::kTraps);

  // E AREA / L = 1e38 x AREA / 1e-7 is beyond the range, the bending terms
  // with IY = IZ = 1e-30 are not.
  stage.sections[0].IY = stage.sections[0].IZ = stage.sections[0].IX = 1e-30f;
  member.IPIN1 = 100;
  stage.members = {member};
  ResolveAndCheckMembers(stage);
  ASSERT_EQ(stage.formed.size(), 1u);
  EXPECT_EQ(stage.formed[0].status, MemberStiffnessStatus::Formed);
  EXPECT_EQ(stage.formed[0].K[0][0], 0.0f);
  EXPECT_EQ(fegetexcept(), test_support::FloatingPointTraps::kTraps);
}

TEST(KvstiffStops, ModelWithoutFreeEquationsCompletes) {
  ScratchDirectory dir;
  Model model = Cantilever();
  model.restraints.push_back({2, kFixed, {}});
  Save(model);
  const test_support::ProgramRun run = RunBuiltProgram("KVSTIFF");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "\x1b[44;37;1m\r\n\r\n             0 PROBLEM NBAND       .0000 PROBLEM DENSITY\r\n"
            "Stop - Program terminated.\r\n\r\n");
  //                    NTOT NSTIFF NBAND IR0 NLC NEQ IFLAG0 ISOLVE IS0 N99 NZL
  const std::vector<std::int32_t> expected{18, 0, 0, 1, 1, 0, 1, -1, 1, 0, 0};
  EXPECT_EQ(StageCounts(), expected);
  EXPECT_EQ(FileBytes("KVTMP.FSM"), "");
  EXPECT_EQ(FileBytes("KVTMP.MAP"), "\x4B\x82");
  // Every restrained equation keeps the range (NEQ, 0) = (0, 0).
  std::string ranges = "\x4B";
  for (int record = 0; record < 36; ++record) ranges += std::string("\x04\0\0\0\0\x04", 6);
  EXPECT_EQ(FileBytes("KVTMP.RMP"), ranges + "\x82");
  EXPECT_EQ(FileBytes("KVTMP.SMR").size(), 18u * 18 * 4);
}

TEST(KvstiffStops, ModelWithoutRestraints) {
  ScratchDirectory dir;
  Model model = Cantilever();
  model.restraints.clear();
  Save(model);
  const test_support::ProgramRun run = RunBuiltProgram("KVSTIFF");
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* name : {"KVTMP.RDS", "KVTMP.RMP"}) EXPECT_EQ(FileBytes(name), "\x4B\x82") << name;
  EXPECT_EQ(FileBytes("KVTMP.SMR"), "");
  EXPECT_FALSE(FileUnit::exists("KVTMP.RPD"));
  const std::vector<std::int32_t> counts = StageCounts();
  EXPECT_EQ(counts[3], 19);  // IR0 = NTOT + 1
  EXPECT_EQ(counts[6], 1);   // IFLAG0
}

// A straight chain of joints along X, with one member that reaches from the
// first joint to joint last: its span is the band.
Model Chain(int last, int restrainedAtFirst) {
  Model model = SmallModel();
  for (int j = 1; j <= 22; ++j) model.joints.push_back({j, static_cast<float>(10 * (j - 1)), 0, 0, 0});
  model.joints.push_back({23, 0, 0, 10, 0});
  for (int j = 1; j < 22; ++j) model.members.push_back({j, j, j + 1, 23, 1, 1, 0, 0, 0, 0});
  model.members.push_back({99, 1, last, 23, 1, 1, 0, 0, 0, 0});
  std::array<std::int32_t, 6> code{};
  for (int d = 1; d <= restrainedAtFirst; ++d) code[static_cast<std::size_t>(d - 1)] = d;
  model.restraints = {{1, code, {}}, {23, kFixed, {}}};
  return model;
}

TEST(KvstiffStops, SolverSwitchAtBandWidth127) {
  struct Case {
    int last, restrained, nband, isolve;
  };
  for (const Case& c : {Case{21, 0, 126, -1}, Case{22, 5, 127, 1}}) {
    ScratchDirectory dir;
    Save(Chain(c.last, c.restrained));
    const test_support::ProgramRun run = RunBuiltProgram("KVSTIFF");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::int32_t> counts = StageCounts();
    EXPECT_EQ(counts[2], c.nband);
    EXPECT_EQ(counts[7], c.isolve);
  }
}

TEST(KvstiffStops, DuplicateJointLabelsBindMembersToTheLaterJointAndRestraintsToTheEarlier) {
  ScratchDirectory dir;
  Model model = Cantilever();
  model.joints.push_back({2, 0, 0, 0, 0});  // a second joint 2, at joint 1's place
  model.joints[0].NODEID = 5;               // joint 1 becomes 5: the member's end 1
  model.members[0] = {1, 5, 2, 3, 1, 1, 0, 0, 0, 0};
  model.restraints = {{2, kFixed, {}}, {3, kFixed, {}}, {5, kFixed, {}}};
  Save(model);
  const test_support::ProgramRun run = RunBuiltProgram("KVSTIFF");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto meb = ReadScratchRecords<MemberGeometryRecord>("KVTMP.MEB");
  ASSERT_EQ(meb.size(), 1u);
  EXPECT_EQ(meb[0].MJA, 1);
  EXPECT_EQ(meb[0].MJB, 4);  // the later joint labelled 2
  // The restraint of label 2 went to the earlier joint 2 (index 2): joint 4 is free.
  const auto jn = ReadScratchRecords<EquationNumberRecord>("KVTMP.JN");
  ASSERT_EQ(jn.size(), 24u);
  EXPECT_EQ(jn[18], 1);  // DOF index 19: X-T of joint 4
}

// A restraint entry d takes the prescribed value VAL(d) of the position it
// names, not of its own position, and a later entry for the same DOF
// replaces an earlier one. Both models hold 13 prescribed values.
TEST(KvstiffStops, PrescribedValuesFollowTheirEntries) {
  struct Case {
    const char* what;
    void (*change)(Model&);
    int index;  // the restrained index that gets the value
    float value;
  };
  const Case cases[] = {
      // Restrained in DOF order: joint 1 (indices 1-6), Z-T of joint 2 (7), joint 3 (8-13).
      {"the position the entry names",
       [](Model& m) {
         m.restraints.push_back({2, {3, 0, 0, 0, 0, 0}, {0.01f, 0, 0.02f, 0, 0, 0}});
       },
       7, 0.02f},
      // Joint 1 restrained along Y again in a later record. That entry counts
      // again in NRDOF (13 for 12 restrained DOFs): NEQ 5, IR0 6, and Y-T of
      // joint 1 is equation 7, restrained index 2.
      {"a later entry",
       [](Model& m) {
         m.restraints[0].VAL = {0, 0.01f, 0, 0, 0, 0};
         m.restraints.push_back({1, {0, 2, 0, 0, 0, 0}, {0, 0.03f, 0, 0, 0, 0}});
       },
       2, 0.03f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    Model model = Cantilever();
    c.change(model);
    Save(model);
    const test_support::ProgramRun run = RunBuiltProgram("KVSTIFF");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto rds = ReadScratchRecords<PrescribedValueRecord>("KVTMP.RDS");
    ASSERT_EQ(rds.size(), 13u);
    for (int r = 1; r <= 13; ++r) EXPECT_EQ(rds[r - 1], r == c.index ? c.value : 0.0f) << "restrained index " << r;
    EXPECT_EQ(StageCounts()[6], 0);  // IFLAG0: a settlement is prescribed
  }
}

TEST(KvstiffStops, BandLineLayout) {
  test_support::QuietUnits quiet;
  WriteBandLine(quiet.units, 24, 0.8125f);
  quiet.units.console().finishLine();
  EXPECT_EQ(quiet.out.str(), "\r\n            24 PROBLEM NBAND       .8125 PROBLEM DENSITY\r\n");
}

}  // namespace
}  // namespace frame::stiff
