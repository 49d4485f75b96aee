// The model check run end to end on small faulty models: every line kind of
// "ERRORS.FEA" byte for byte, as the layouts of the error list give it, the
// lowered counts of short files, the transient files and the runs that end
// early.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/verify_support.h"
#include "verify/model_check.h"

namespace frame::verify {
namespace {

using namespace check_support;
using test_support::FileBytes;
using test_support::RunBuiltProgram;
using test_support::ScratchDirectory;
using test_support::WriteFile;

// The section tests cut the error list at these headings. The text taken from one heading to the
// next keeps the first heading and leaves out the second, which is why the expected lines open
// with their own heading. The five leading blanks are part of the line, so a change of layout
// breaks every comparison built on the heading.
const char* const kNodes = "     *** NODES ***";
const char* const kMembers = "     *** MEMBERS ***";
const char* const kBeams = "     *** BEAM PROPERTIES ***";
const char* const kMaterials = "     *** MATERIAL PROPERTIES ***";
const char* const kRestraints = "     *** RESTRAINTS ***";
const char* const kLoads = "     *** LOADS ***";

// The portal's statistics: joints 2 and 3 free (equations 1 to 12), the
// columns spanning 6 and the beam 12, the 18 restrained equations of joints
// 1, 4 and 5 after them; the closed profile is the full triangle.
const std::string kPortalStatistics = Lines({
    "",
    "     ACTIVE DOF =    12",
    "     TOTAL DOF =    30",
    "     BANDWIDTH =    12",
    "     STANDARD MEMBERS =     3",
    "     RIGID END MEMBERS =     0",
    "     RIGID LINKS =     0",
    "     ZERO LENGTH ELEMENTS =     0",
    "     ACTIVE STIFFNESS ENTRIES =   144",
    "     INACTIVE STIFFNESS ENTRIES =   540",
    "     PROBLEM DENSITY FOR SOLUTION =   .0000",
    "",
});

// One remaining file is enough for true. Expecting false therefore proves that both files are
// gone, while expecting true proves no more than that at least one stayed behind.
bool TransientFilesLeft() { return FileUnit::exists("KVTMP.BND") || FileUnit::exists("KVTMP.MAP"); }

// The whole list is compared, so an extra or lost blank line fails here even where the section
// tests would pass. The band table follows from the free joints: beams 1 and 3 each have one free
// end and span 6 equations, and beam 2 joins the free joints 2 and 3 and spans 12.
TEST(KvverifyErrorList, SoundPortalListsTitlesHeadsStatisticsAndBands) {
  ScratchDirectory dir;
  Model model = Portal();
  model.titles.push_back("SECOND TITLE LINE");
  // A joint load on joint 2 and a span load on member 2 both name existing things, so the check
  // has load records to read and still writes nothing but blank lines between the loads heading
  // and the band table.
  model.loadCases[0].nodalLoads = {{2, 1.0f, 0, 0, 0, 0, 0}};
  model.loadCases[0].spanLoads = {{2, 2, 'Y', -0.5f, -0.5f, 0.0f, 1.0f}};
  Save(model);
  const test_support::ProgramRun run = RunBuiltProgram("KVVERIFY");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kColourAndStop);
  EXPECT_EQ(run.err, "");
  const std::string expected =
      Lines({TitleLine("PORTAL FOR THE CHECK"), TitleLine("SECOND TITLE LINE"), kNodes, kMembers, kBeams, kMaterials,
             kRestraints}) +
      kPortalStatistics +
      Lines({kLoads, "", "", "", "       BEAM  BAND", "          1     6", "          2    12", "          3     6"});
  EXPECT_EQ(ErrorList(), expected);
  EXPECT_FALSE(TransientFilesLeft());
}

// A null general file still ends with status 0, and the joint file is rewritten. The last field of
// each expected joint record is its entry position, which moves with the joint: joint 5 is now
// third in the file but still carries 5. The report order of an analysis depends on that field.
TEST(KvverifyErrorList, NullGeneralFileEndsTheCheckButNotTheRenumbering) {
  ScratchDirectory dir;
  Save(Portal());
  // The first record is the count of title lines, and zero there is what makes the file null. The
  // problem sizes stay on the second record because the renumbering still needs the 5 joints, 3
  // members and 3 restraints.
  WriteFile("KVMOD.GEN", Lines({"    0", "    5    3    1    1    3    0    0"}));
  const test_support::ProgramRun run = RunBuiltProgram("KVVERIFY");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ErrorList(), Lines({"     NULL GEN FILE"}));
  EXPECT_FALSE(TransientFilesLeft());
  // The free joints 2 and 3 first, then the fixed 5, 4, 1 in the reverse of
  // the order in which they were set aside.
  EXPECT_EQ(FileBytes("KVMOD.NOD"),
            Lines({"    2      .000    10.000      .000    2", "    3    10.000    10.000      .000    3",
                   "    5      .000      .000    10.000    5", "    4    10.000      .000      .000    4",
                   "    1      .000      .000      .000    1", "    1"}));
}

TEST(KvverifyErrorList, ShortJointFileLowersTheJointCountAndEndsAtTheRenumbering) {
  ScratchDirectory dir;
  Save(Portal());
  // Five joints counted, four records and no list end.
  const std::string joints =
      Lines({"    1      .000      .000      .000    1", "    2      .000    10.000      .000    2",
             "    3    10.000    10.000      .000    3", "    4    10.000      .000      .000    4"});
  WriteFile("KVMOD.NOD", joints);
  // The two parts of the program treat the same short file differently. The check reports position
  // 5, goes on with four joints and finishes its list, and then the renumbering reads the file
  // again and stops the run at its end.
  const test_support::ProgramRun run = RunBuiltProgram("KVVERIFY");
  // The renumbering does not tolerate the short file; the error list is
  // complete by then and the joint file untouched.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "\r\nrun-time error F6501: READ(KVMOD.NOD)\r\n- end of file encountered\r\n");
  EXPECT_EQ(FileBytes("KVMOD.NOD"), joints);
  EXPECT_FALSE(TransientFilesLeft());
  const std::string list = ErrorList();
  EXPECT_EQ(Between(list, kNodes, kMembers), Lines({kNodes, "     INSUFFICIENT/BAD NODE AT POSITION    5"}));
  // Joint 5 is gone: its restraint and every member's Z-axis joint name no joint.
  EXPECT_EQ(Between(list, kRestraints, ""),
            Lines({kRestraints, "     BAD RESTRAINT NUMBER    5", "     BAD MEMBER DEFINITION    1",
                   "     BAD MEMBER DEFINITION    2", "     BAD MEMBER DEFINITION    3"}));
  // The lowered count carries through to the statistics: four joints with six directions each give
  // 24, where the full portal has 30.
  EXPECT_NE(list.find("\r\n     TOTAL DOF =    24\r\n"), std::string::npos);
  // The heading of the band table comes last in the list, so finding it shows that the check had
  // run to its end before the renumbering stopped.
  EXPECT_NE(From(list, "       BEAM  BAND").size(), 0u);
}

TEST(KvverifyErrorList, CoincidentAndDoubleJoints) {
  ScratchDirectory dir;
  Model model = Portal();
  // Joint number 2 held by three joints, two of them at the same place.
  model.joints.push_back({2, 0, 10, 0, 0});
  // This third holder of number 2 lies elsewhere, so it adds to the double definitions but not to
  // the coincident pairs: three double lines, one coincident line.
  model.joints.push_back({2, 5, 5, 0, 0});
  Save(model);
  ASSERT_EQ(RunBuiltProgram("KVVERIFY").status, 0);
  EXPECT_EQ(Between(ErrorList(), kNodes, kMembers),
            Lines({kNodes, "     COINCIDENT NODES     2    2", "     DOUBLE NODE DEFINITION    2",
                   "     DOUBLE NODE DEFINITION    2", "     DOUBLE NODE DEFINITION    2"}));
}

TEST(KvverifyErrorList, UnreadableMemberLowersBothMemberCounts) {
  ScratchDirectory dir;
  Model model = Portal();
  model.members = {Beam(1, 1, 2, 5), Beam(2, 2, 3, 5), Beam(3, 3, 4, 5), Beam(4, 1, 3, 5),
                   Beam(5, 2, 4, 5), Beam(6, 1, 2, 5), Beam(7, 3, 4, 5)};
  // With two of the seven members counted as rigid-end members, the unreadable third record has to
  // lower two counts. Reading stops at that record, so members 1 and 2 remain, both standard, and
  // the rigid-end count falls from 2 to 0. The four readable records after it are lost to the
  // check as well.
  model.size.NRIG = 2;
  Save(model);
  // The material field of the third record cannot be read; the first five
  // fields, all that the renumbering reads, can.
  std::string members = FileBytes("KVMOD.MEM");
  const std::size_t third = members.find("    3    3    4    5    1    1");
  // The test must stop here if the text is not found. The position returned for no match is the
  // largest value of its type, so adding 25 would wrap to 24 and the replacement would silently
  // spoil the first record instead.
  ASSERT_NE(third, std::string::npos);
  // The fields are five columns wide, so the sixth starts 25 characters into the record. Five
  // characters replace five, which keeps the columns and the record length as they were and leaves
  // the letter as the one cause of the failure.
  members.replace(third + 25, 5, "   1x");
  WriteFile("KVMOD.MEM", members);
  ASSERT_EQ(RunBuiltProgram("KVVERIFY").status, 0);
  const std::string list = ErrorList();
  EXPECT_EQ(Between(list, kMembers, kBeams), Lines({kMembers, "     INSUFFICIENT/BAD MEMBER AT POSITION    3"}));
  EXPECT_NE(list.find("\r\n     STANDARD MEMBERS =     2\r\n     RIGID END MEMBERS =     0\r\n"), std::string::npos);
  EXPECT_NE(list.find("\r\n       BEAM  BAND\r\n          1     6\r\n          2    12\r\n"), std::string::npos);
}

TEST(KvverifyErrorList, DoubleMemberNumbers) {
  ScratchDirectory dir;
  Model model = Portal();
  // The third member takes the number of the second. Two members sharing a number give two lines,
  // one for each holder and not one for the pair.
  model.members[2].MNO = 2;
  Save(model);
  ASSERT_EQ(RunBuiltProgram("KVVERIFY").status, 0);
  EXPECT_EQ(Between(ErrorList(), kMembers, kBeams),
            Lines({kMembers, "     DOUBLE DEFINED MEMBER    2", "     DOUBLE DEFINED MEMBER    2"}));
}

TEST(KvverifyErrorList, SectionWithoutItsStressPointsAndUnreadableMaterial) {
  ScratchDirectory dir;
  Model model = Portal();
  model.sections.push_back({2, 5.0f, 50.0f, 60.0f, 70.0f});
  model.stressPoints.push_back({});
  Save(model);
  // The second section's stress points are missing; the material's E field
  // cannot be read.
  std::string sections = FileBytes("KVMOD.BEM");
  // This cuts off the last line of the file. The search starts just before the closing line end,
  // so it finds the line end of the line before; adding 2 keeps that one and removes what follows
  // it.
  sections.erase(sections.rfind("\r\n", sections.size() - 3) + 2);
  WriteFile("KVMOD.BEM", sections);
  WriteFile("KVMOD.MAT", Lines({"    1   .2900E+0x   .1120E+05   .3000E+00   .2830E-03   .3600E+02"}));
  ASSERT_EQ(RunBuiltProgram("KVVERIFY").status, 0);
  const std::string list = ErrorList();
  // The section's own record is whole, but without its stress points the section as a whole counts
  // as bad. Section 1 stays in use, so the members draw material lines further down and no beam
  // lines.
  EXPECT_EQ(Between(list, kBeams, kMaterials), Lines({kBeams, "     INSUFFICIENT/BAD BEAM AT POSITION    2"}));
  EXPECT_EQ(Between(list, kMaterials, kRestraints),
            Lines({kMaterials, "     INSUFFICIENT/BAD MATERIAL AT POSITION    1"}));
  // No material is left for the members.
  EXPECT_EQ(Between(list, kRestraints, ""),
            Lines({kRestraints, "     BAD MATERIAL FOR MEMBER    1", "     BAD MATERIAL FOR MEMBER    2",
                   "     BAD MATERIAL FOR MEMBER    3"}));
}

TEST(KvverifyErrorList, UnreadableRestraintLeavesItsJointUnconnected) {
  ScratchDirectory dir;
  Save(Portal());
  // The prescribed values of the third record (joint 5) cannot be read; its
  // code, all that the renumbering reads, can.
  WriteFile("KVMOD.RES", Lines({"    1 1 2 3 4 5 6    .00000    .00000    .00000    .00000    .00000    .00000",
                                "    4 1 2 3 4 5 6    .00000    .00000    .00000    .00000    .00000    .00000",
                                "    5 1 2 3 4 5 6    .0000x    .00000    .00000    .00000    .00000    .00000"}));
  const test_support::ProgramRun run = RunBuiltProgram("KVVERIFY");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string list = ErrorList();
  EXPECT_EQ(Between(list, kRestraints, ""),
            Lines({kRestraints, "     INSUFFICIENT/BAD RESTRAINT AT POSITION    3", "     NODE NOT CONNECTED    5"}));
  // Two readable restraint records leave 12 restrained equations, and 12 x 30 = 360. With all
  // three records it would be 18 x 30 = 540, as in the portal's statistics.
  EXPECT_NE(list.find("\r\n     INACTIVE STIFFNESS ENTRIES =   360\r\n"), std::string::npos);
  // The renumbering still sets joint 5 aside.
  EXPECT_EQ(FileBytes("KVMOD.NOD").substr(0, 84),
            Lines({"    2      .000    10.000      .000    2", "    3    10.000    10.000      .000    3"}));
}

// A joint without a member passes as connected when the entries of a single restraint record add
// up to 21, as 1 to 6 do. Joint 7 passes because 6 + 6 + 6 + 3 is also 21. Joint 6 is held in all
// six directions but by two records of 6 and 15, so it is listed. The lines come grouped by kind
// and not in the order of the records, so 99 comes last.
TEST(KvverifyErrorList, ConnectionsSlaveAtSupportUnconnectedJointsAndStrayRestraints) {
  ScratchDirectory dir;
  Model model = Portal();
  model.joints.push_back({6, 20, 0, 0, 0});  // fixed by two records: 6 and 15
  model.joints.push_back({7, 30, 0, 0, 0});  // entries 6 6 6 3 0 0, summing to 21
  model.joints.push_back({8, 40, 0, 0, 0});  // nothing
  model.joints.push_back({9, 10, 12, 0, 0});
  model.joints.push_back({10, 0, 12, 0, 0});
  model.members.push_back(Link(4, 3, 9));   // its slave restrained in X-T
  model.members.push_back(Link(5, 2, 10));  // its slave free
  model.restraints.push_back(Restraint(6, {1, 2, 3, 0, 0, 0}));
  model.restraints.push_back(Restraint(6, {0, 0, 0, 4, 5, 6}));
  model.restraints.push_back(Restraint(7, {6, 6, 6, 3, 0, 0}));
  model.restraints.push_back(Restraint(99));
  model.restraints.push_back(Restraint(9, {1, 0, 0, 0, 0, 0}));
  Save(model);
  ASSERT_EQ(RunBuiltProgram("KVVERIFY").status, 0);
  EXPECT_EQ(Between(ErrorList(), kRestraints, ""),
            Lines({kRestraints, "     SLAVE AT SUPPORT FOR MEMBER    4", "     NODE NOT CONNECTED    6",
                   "     NODE NOT CONNECTED    8", "     BAD RESTRAINT NUMBER   99"}));
}

TEST(KvverifyErrorList, MemberGeometry) {
  ScratchDirectory dir;
  Model model = Portal();
  model.joints.push_back({6, 20, 0, 0, 0});
  model.joints.push_back({7, 20, 0, 0, 0});
  model.joints.push_back({8, 30, 0, 0, 0});
  model.members = {
      Beam(1, 1, 2, 5),        Beam(2, 2, 3, 5),
      Beam(3, 3, 4, 5),        Beam(4, 1, 2, 77, 42),  // Z-axis joint missing: nothing else examined
      Beam(5, 6, 7, 99),                               // zero-length spring: counted, no line
      Beam(6, 6, 7, 5),                                // zero length with a Z-axis joint
      Beam(7, 6, 7, 77),                               // zero length, Z-axis joint missing: not counted
      Link(8, 3, 8),                                   // a link needs no Z-axis joint
      Beam(9, 1, 4, 4),                                // Z-axis joint at end 2
      Beam(10, 1, 4, 8),                               // Z-axis joint beyond end 2 on the line
      Beam(11, 2, 3, 2),                               // Z-axis joint at end 1
      Beam(12, 1, 2, 5, 7, 9), Link(13, 1, 55),        // a link needs both ends
  };
  Save(model);
  ASSERT_EQ(RunBuiltProgram("KVVERIFY").status, 0);
  const std::string list = ErrorList();
  // Members 5 to 7 need two joints at one place, and that pair draws its own line in the joint
  // section.
  EXPECT_EQ(Between(list, kNodes, kMembers), Lines({kNodes, "     COINCIDENT NODES     6    7"}));
  EXPECT_EQ(
      Between(list, kRestraints, ""),
      Lines({kRestraints, "     BAD MEMBER DEFINITION    4", "     ZERO LENGTH ELEMENT    6",
             "     BAD MEMBER DEFINITION    7", "     BAD REFERENCE NODE FOR MEMBER    9",
             "     BAD REFERENCE NODE FOR MEMBER   10", "     BAD REFERENCE NODE FOR MEMBER   11",
             "     BAD BEAM FOR MEMBER   12", "     BAD MATERIAL FOR MEMBER   12", "     BAD MEMBER DEFINITION   13"}));
  // Links 8 and 13 are both counted, although 13 names a joint that does not exist. The
  // zero-length count is made up of members 5 and 6, as member 7 is dropped for its Z-axis joint
  // before its length matters.
  EXPECT_NE(list.find("\r\n     RIGID LINKS =     2\r\n     ZERO LENGTH ELEMENTS =     2\r\n"), std::string::npos);
}

// Joint 4 serves as the Z-axis joint and is fully restrained, so the three chain joints keep 18
// free equations. The stiffness counts follow as 18 x 12 = 216 active and 6 x 24 = 144 inactive
// entries. Nothing supports the chain itself, and the check has no line for that.
TEST(KvverifyErrorList, ChainStatisticsWithAPartlyFilledProfile) {
  ScratchDirectory dir;
  Model model = EmptyModel("CHAIN");
  model.joints = {{1, 0, 0, 0, 0}, {2, 10, 0, 0, 0}, {3, 20, 0, 0, 0}, {4, 0, 0, 10, 0}};
  model.members = {Beam(1, 1, 2, 4), Beam(2, 2, 3, 4)};
  model.restraints = {Restraint(4)};
  Save(model);
  ASSERT_EQ(RunBuiltProgram("KVVERIFY").status, 0);
  // Spans 12 (equations 1-12) and 12 (7-18); rows 1 to 7 keep 12, rows 8 to
  // 18 end at equation 18: 84 + 66 = 150 of the 171 in the triangle, so the
  // density is 1 - 150/171 = .1228.
  EXPECT_EQ(From(ErrorList(), kRestraints), Lines({kRestraints,
                                                   "",
                                                   "     ACTIVE DOF =    18",
                                                   "     TOTAL DOF =    24",
                                                   "     BANDWIDTH =    12",
                                                   "     STANDARD MEMBERS =     2",
                                                   "     RIGID END MEMBERS =     0",
                                                   "     RIGID LINKS =     0",
                                                   "     ZERO LENGTH ELEMENTS =     0",
                                                   "     ACTIVE STIFFNESS ENTRIES =   216",
                                                   "     INACTIVE STIFFNESS ENTRIES =   144",
                                                   "     PROBLEM DENSITY FOR SOLUTION =   .1228",
                                                   "",
                                                   kLoads,
                                                   "",
                                                   "",
                                                   "",
                                                   "       BEAM  BAND",
                                                   "          1    12",
                                                   "          2    12"}));
}

// Restrained entries are counted by record and not by joint, so two records on one joint give 12
// against 6 degrees of freedom. The inactive entries are then (6 + 6) x 6 = 72. The run still ends
// with status 0, so the statistics must cope with a negative equation count.
TEST(KvverifyErrorList, MoreRestraintEntriesThanDegreesOfFreedomMakeTheActiveMatrixTooLarge) {
  ScratchDirectory dir;
  Model model = EmptyModel("ONE JOINT FIXED TWICE");
  model.joints = {{1, 0, 0, 0, 0}};
  model.restraints = {Restraint(1), Restraint(1)};
  Save(model);
  ASSERT_EQ(RunBuiltProgram("KVVERIFY").status, 0);
  // NEQ = 6 - 12 = -6: the size test divides by a negative count. The
  // density's triangle is (-6 + 1.0) x -6 / 2.0 = 15 and the sum of no row
  // 0: 1 - 0 / 15.
  EXPECT_EQ(Between(ErrorList(), "", kLoads),
            Lines({"", "     ACTIVE DOF =    -6", "     TOTAL DOF =     6", "     BANDWIDTH =     0",
                   "     STANDARD MEMBERS =     0", "     RIGID END MEMBERS =     0", "     RIGID LINKS =     0",
                   "     ZERO LENGTH ELEMENTS =     0", "     ACTIVE STIFFNESS ENTRIES =     0",
                   "     INACTIVE STIFFNESS ENTRIES =    72", "     PROBLEM DENSITY FOR SOLUTION =  1.0000", "",
                   "     ACTIVE MATRIX TOO LARGE"}));
}

// Counts that no model within the check's tables reaches: values too wide
// for their five columns, and the products beyond two thousand million that
// the size-limit lines report (the second wraps in 32 bits).
TEST(KvverifyErrorList, StatisticsBeyondTheirColumnsAndTheSizeLimitLines) {
  struct Case {
    std::int32_t NTOT, NEQ, IR0, NBAND;
    std::vector<std::string> lines;
  };
  // Active entries are NEQ x NBAND and inactive ones (NTOT - NEQ) x NTOT. The first case gives 400
  // x 300 = 120000, too wide for five columns but far below the size limit, so it has no limit
  // line. The second gives 3000000000. The third gives 10000000000, which wraps to 1410065408 in
  // 32 bits; a test made on the wrapped product would find it below the limit and write nothing.
  const Case cases[] = {
      {3600,
       400,
       401,
       300,
       {"     ACTIVE DOF =   400", "     TOTAL DOF =  3600", "     BANDWIDTH =   300",
        "     ACTIVE STIFFNESS ENTRIES = *****", "     INACTIVE STIFFNESS ENTRIES = *****"}},
      {100000,
       100000,
       100001,
       30000,
       {"     ACTIVE DOF = *****", "     TOTAL DOF = *****", "     BANDWIDTH = 30000",
        "     ACTIVE STIFFNESS ENTRIES = *****", "     INACTIVE STIFFNESS ENTRIES =     0",
        "     ACTIVE MATRIX TOO LARGE"}},
      {100000,
       0,
       1,
       0,
       {"     ACTIVE DOF =     0", "     TOTAL DOF = *****", "     BANDWIDTH =     0",
        "     ACTIVE STIFFNESS ENTRIES =     0", "     INACTIVE STIFFNESS ENTRIES = *****",
        "     INACTIVE MATRIX TOO LARGE"}},
  };
  // These counts are set straight into the check, and the statistics are written without running
  // the program. IR0 is NEQ + 1 in each case, the first restrained equation, and has to be changed
  // together with NEQ.
  for (const Case& c : cases) {
    ScratchDirectory dir;
    test_support::QuietUnits quiet;
    quiet.units.open(kErrorUnit, kErrorFile);
    ModelCheck check(quiet.units);
    check.NTOT = c.NTOT;
    check.numbering.NEQ = c.NEQ;
    check.numbering.IR0 = c.IR0;
    check.profile.NBAND = c.NBAND;
    check.profile.DENS = 0.5f;
    WriteStatistics(check);
    // The unit is closed first so that the list read back from disk is complete.
    quiet.units.close(kErrorUnit);
    const std::string list = ErrorList();
    std::size_t at = 0;
    for (const std::string& line : c.lines) {
      // The search goes on from the last match, so the lines must also stand in the order given.
      // The position is not moved past the match, because the line end that closes one line is the
      // one that opens the next. After a failure the position stays at no match and the later
      // lines fail too.
      at = list.find("\r\n" + line + "\r\n", at);
      EXPECT_NE(at, std::string::npos) << line;
    }
    EXPECT_NE(list.find("\r\n     PROBLEM DENSITY FOR SOLUTION =   .5000\r\n\r\n"), std::string::npos);
    // The statistics take 12 lines: a blank, ten values and a blank. A sixth expected line is the
    // size-limit line and makes it 13, so the first case also proves that no such line appears
    // there.
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 12 + (c.lines.size() > 5 ? 1 : 0));
  }
}

// An unreadable load record uses up its place in the count and reading goes on behind it, unlike
// the member file, where reading stops. Case two draws no line, which shows that the check is
// still in step after both unreadable records. Faulty joints and members are named by number (42,
// 88), unreadable records by position within their group (3). The direction letters z and ? draw
// no line.
TEST(KvverifyErrorList, LoadFaultsAndTheRecordsAfterThem) {
  ScratchDirectory dir;
  Save(Portal());
  WriteFile("KVMOD.LDS", Lines({"    2", "CASE ONE", "    3      .000      .000      .000",
                                "    2     1.000      .000      .000      .000      .000      .000",
                                "   42     1.000      .000      .000      .000      .000      .000",
                                "    3     1.00x      .000      .000      .000      .000      .000", "    3",
                                "    2    2    z      1.0000    1.0000     .0000    1.0000",
                                "   88    1    Y      1.0000     .0000     .5000     .0000",
                                "    3    x    Y      1.0000     .0000     .5000     .0000", "CASE TWO",
                                "    0      .000    -1.000      .000", "    1",
                                "    1    1    ?      2.0000     .0000     .2500     .0000"}));
  ASSERT_EQ(RunBuiltProgram("KVVERIFY").status, 0);
  EXPECT_EQ(Between(ErrorList(), kLoads, ""),
            Lines({kLoads, "     BAD JOINT LOAD AT   42", "     INSUFFICIENT/BAD JOINT LOAD AT POSITION    3",
                   "     BAD MEMBER LOAD   88", "     INSUFFICIENT/BAD MEMBER LOAD AT POSITION    3"}));
}

// The load file promises two joint loads and holds one. The check writes the line for position 2,
// and its next read then meets the end of the file, which ends the run before the renumbering and
// before the transient files are deleted.
TEST(KvverifyErrorList, LoadFileEndingInsideTheJointLoadsEndsTheRunAndBlocksTheNextCheck) {
  ScratchDirectory dir;
  Save(Portal());
  const std::string joints = FileBytes("KVMOD.NOD");
  WriteFile("KVMOD.LDS", Lines({"    1", "CASE ONE", "    2      .000      .000      .000",
                                "    2     1.000      .000      .000      .000      .000      .000"}));
  test_support::ProgramRun run = RunBuiltProgram("KVVERIFY");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "\r\nrun-time error F6501: READ(KVMOD.LDS)\r\n- end of file encountered\r\n");
  const std::string list = ErrorList();
  EXPECT_EQ(From(list, kLoads), Lines({kLoads, "     INSUFFICIENT/BAD JOINT LOAD AT POSITION    2"}));
  EXPECT_EQ(FileBytes("KVMOD.NOD"), joints);
  EXPECT_EQ(FileBytes("KVTMP.BND"), Lines({"          1     6", "          2    12", "          3     6"}));
  EXPECT_TRUE(FileUnit::exists("KVTMP.MAP"));

  // The band file left behind stops the next check before it writes a line.
  run = RunBuiltProgram("KVVERIFY");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "\r\nrun-time error F6415: OPEN(KVTMP.BND)\r\n- file already exists\r\n");
  // An unchanged list shows that the band file is opened before the error list is begun. The
  // result of the earlier run therefore survives until the transient files are cleared away.
  EXPECT_EQ(ErrorList(), list);
}

TEST(KvverifyErrorList, RowFileHoldsTheClosedProfile) {
  ScratchDirectory dir;
  Save(Portal());
  // Stop the run at the loads, after the row file is written.
  WriteFile("KVMOD.LDS", "");
  // The run has to fail here, because a run that succeeds deletes the row file. Row 1 reaches all
  // 12 equations and each later row one fewer, 78 in all, which is the full triangle 12 x 13 / 2
  // and explains the density of .0000 in the portal's statistics.
  ASSERT_EQ(RunBuiltProgram("KVVERIFY").status, 1);
  EXPECT_EQ(FileBytes("KVTMP.MAP"), Lines({"       1    12", "       2    11", "       3    10", "       4     9",
                                           "       5     8", "       6     7", "       7     6", "       8     5",
                                           "       9     4", "      10     3", "      11     2", "      12     1"}));
}

TEST(KvverifyErrorList, LinkBandsAreListedOncePerMemberAtTheSlaveUpToTheMemberCount) {
  ScratchDirectory dir;
  Model model = EmptyModel("LINK WITH THREE MEMBERS AT ITS SLAVE");
  model.joints = {{1, 0, 0, 0, 0},  {2, 1, 0, 0, 0},  {3, 11, 0, 0, 0},
                  {4, 1, 10, 0, 0}, {5, 1, 0, 10, 0}, {6, 0, 0, -20, 0}};
  // Member 3 has the slave joint at its second end, members 2 and 4 at their first, so both ways
  // round are covered. The slave joint 2 has no free equations of its own, which is why joint 3
  // follows joint 1 directly in the numbering.
  model.members = {Link(1, 1, 2), Beam(2, 2, 3, 6), Beam(3, 4, 2, 6), Beam(4, 2, 5, 6)};
  model.restraints = {Restraint(6)};
  Save(model);
  ASSERT_EQ(RunBuiltProgram("KVVERIFY").status, 0);
  // Free equations: joint 1 1-6, joint 3 7-12, joint 4 13-18, joint 5 19-24.
  // The link pairs joint 1 with 3, 4 and 5: spans 12, 18, 24; the members at
  // the slave keep only their far joint's six. Six records, four listed.
  EXPECT_EQ(
      From(ErrorList(), "       BEAM  BAND"),
      Lines({"       BEAM  BAND", "          1    12", "          1    18", "          1    24", "          2     6"}));
}

// The values lie just outside the tables, one above the upper limit or one below zero. The title
// is in the list because it is read before the counts. A refusal leaves no transient files behind,
// unlike a run ended by a read error, so the next check can start at once.
TEST(KvverifyErrorList, CountsBeyondTheTablesAreRefused) {
  struct Case {
    const char* what;
    void (*change)(ProblemSize&);
    const char* line;
  };
  const Case cases[] = {
      {"joints", [](ProblemSize& s) { s.NJ = 601; }, "THE MODEL HAS 601 JOINTS: THE CHECK TAKES 0 TO 600"},
      {"members", [](ProblemSize& s) { s.NM = 1001; }, "THE MODEL HAS 1001 MEMBERS: THE CHECK TAKES 0 TO 1000"},
      {"sections", [](ProblemSize& s) { s.NSEC = 101; }, "THE MODEL HAS 101 BEAM SECTIONS: THE CHECK TAKES 0 TO 100"},
      {"materials", [](ProblemSize& s) { s.NMAT = -1; }, "THE MODEL HAS -1 MATERIALS: THE CHECK TAKES 0 TO 100"},
      {"restraints", [](ProblemSize& s) { s.NRJ = 1001; },
       "THE MODEL HAS 1001 RESTRAINT RECORDS: THE CHECK TAKES 0 TO 1000"},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    Save(Portal());
    const std::string joints = FileBytes("KVMOD.NOD");
    // These are the portal's own sizes, and each case changes one of them. Only the general file
    // is rewritten, so the other files still hold a sound portal and the count alone causes the
    // refusal.
    ProblemSize size{5, 3, 1, 1, 3, 0, 0};
    c.change(size);
    test_support::QuietUnits quiet;
    quiet.units.open(1, "KVMOD.GEN");
    model_records::WriteCount(quiet.units, 1, 1);
    model_records::WriteTitle(quiet.units, 1, "PORTAL FOR THE CHECK");
    model_records::Write(quiet.units, 1, size);
    quiet.units.close(1);
    const test_support::ProgramRun run = RunBuiltProgram("KVVERIFY");
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.out, std::string("\x1b[44;37;1m\r\n") + c.line + "\r\n") << c.what;
    EXPECT_EQ(ErrorList(), Lines({TitleLine("PORTAL FOR THE CHECK"), std::string("     ") + c.line})) << c.what;
    EXPECT_FALSE(TransientFilesLeft()) << c.what;
    EXPECT_EQ(FileBytes("KVMOD.NOD"), joints) << c.what;
  }
}

// The check allows 600 joints and the renumbering 1000. A null general file ends the check before
// its own limit is applied, so the renumbering has to test the counts itself before it fills its
// tables.
TEST(KvverifyErrorList, RenumberingRefusesCountsBeyondItsTablesAfterANullGeneralFile) {
  ScratchDirectory dir;
  Save(Portal());
  const std::string joints = FileBytes("KVMOD.NOD");
  WriteFile("KVMOD.GEN", Lines({"    0", " 1001    3    1    1    3    0    0"}));
  const test_support::ProgramRun run = RunBuiltProgram("KVVERIFY");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "\x1b[44;37;1m\r\nTHE MODEL HAS 1001 JOINTS: THE BAND OPTIMISER TAKES 0 TO 1000\r\n");
  EXPECT_EQ(ErrorList(),
            Lines({"     NULL GEN FILE", "     THE MODEL HAS 1001 JOINTS: THE BAND OPTIMISER TAKES 0 TO 1000"}));
  EXPECT_EQ(FileBytes("KVMOD.NOD"), joints);
}

TEST(KvverifyErrorList, RenumberingNeedsItsMemberAndRestraintFilesToExist) {
  // After a null general file the check has opened neither file, so the
  // renumbering is the first to look for them.
  for (const char* name : {"KVMOD.MEM", "KVMOD.RES"}) {
    ScratchDirectory dir;
    Save(Portal());
    const std::string joints = FileBytes("KVMOD.NOD");
    WriteFile("KVMOD.GEN", Lines({"    0", "    5    3    1    1    3    0    0"}));
    std::filesystem::remove(name);
    const test_support::ProgramRun run = RunBuiltProgram("KVVERIFY");
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_EQ(run.err, std::string("\r\nrun-time error F6416: OPEN(") + name + ")\r\n- file not found\r\n");
    EXPECT_EQ(FileBytes("KVMOD.NOD"), joints) << name;
    // The failed open must not create an empty file under that name, which a later run would find
    // and read as a model file.
    EXPECT_FALSE(FileUnit::exists(name));
  }
}

// Here the run fails at the first read and not at the open, unlike the member and restraint files,
// whose absence is reported as file not found. At least one transient file already exists by then
// and stays behind, while the error list is still empty.
TEST(KvverifyErrorList, MissingGeneralFileEndsTheRunAtItsFirstRead) {
  ScratchDirectory dir;
  Save(Portal());
  std::filesystem::remove("KVMOD.GEN");
  const test_support::ProgramRun run = RunBuiltProgram("KVVERIFY");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "\r\nrun-time error F6501: READ(KVMOD.GEN)\r\n- end of file encountered\r\n");
  EXPECT_EQ(ErrorList(), "");
  EXPECT_TRUE(TransientFilesLeft());
}

}  // namespace
}  // namespace frame::verify
