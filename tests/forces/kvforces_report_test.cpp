// The pages of the report: the page header and page start, the model echo
// with its edge cases, and the page breaks of every block at its threshold
// (> 50 in the echo and the load listing, >= 50 in the member blocks and
// before a displacement line, > 40 before the equilibrium check).
#include <gtest/gtest.h>

#include <algorithm>

#include "forces/report_pages.h"
#include "forces/results_stage.h"
#include "tests/support/forces_support.h"

namespace frame::forces {
namespace {

using test_support::CaseFiles;
using test_support::FileBytes;
using test_support::kFixed;
using test_support::ReportRecords;
using test_support::RunBuiltProgram;
using test_support::Save;
using test_support::ScratchDirectory;

using Page = std::vector<std::string>;

// The report split at its page records "1"; page 1 has none.
std::vector<Page> PagesOf(const std::string& bytes) {
  // The vector starts with one empty page, so index p stands for page p + 1. The records "1" are
  // dropped, which makes the page line record 0 of later pages, while page 1 keeps its two empty
  // records in front.
  std::vector<Page> pages(1);
  for (const std::string& record : ReportRecords(bytes)) {
    if (record == "1") {
      pages.emplace_back();
    } else {
      pages.back().push_back(record);
    }
  }
  return pages;
}

bool Holds(const Page& page, const std::string& text) {
  return std::any_of(page.begin(), page.end(), [&](const std::string& r) { return r.find(text) != std::string::npos; });
}

// The index of the first page that holds the text, and how many of its
// records start with the prefix.
std::size_t FirstPageWith(const std::vector<Page>& pages, const std::string& text) {
  for (std::size_t p = 0; p < pages.size(); ++p) {
    if (Holds(pages[p], text)) return p;
  }
  ADD_FAILURE() << "no page holds " << text;
  return pages.size();
}
// How many records of the page are entries of a list: a digit in the last
// column of the entry's first number.
std::size_t Entries(const Page& page, std::size_t digitColumn) {
  // The column counts from 0. Numbers are right-aligned, so joint 33 after 17 blanks has its last
  // digit at 18, and joint 5 would have its single digit there too. The size test comes first
  // because short and empty records have no such column.
  return std::count_if(page.begin(), page.end(), [&](const std::string& r) {
    return r.size() > digitColumn && std::isdigit(static_cast<unsigned char>(r[digitColumn])) && r[0] == ' ';
  });
}

std::string Blanks(std::size_t n) { return std::string(n, ' '); }

// All headers go through the one state the caller passes in, so PAGE and LINE carry over from page
// to page and can be checked afterwards.
std::string PageHeaderFile(int pages, std::vector<std::string> titles, ReportPages& state) {
  test_support::QuietUnits quiet;
  quiet.units.open(kReportUnit, "KVSTIFF.OUT");
  for (int p = 0; p < pages; ++p) PrintPageHeader(quiet.units, state, titles);
  quiet.units.close(kReportUnit);
  return FileBytes("KVSTIFF.OUT");
}

TEST(KvforcesPages, FirstPageOpensWithTwoEmptyRecordsAndLaterPagesWithTheRecordOne) {
  ScratchDirectory dir;
  ReportPages state;
  const std::string title(64, 'T');
  const std::vector<Page> pages = PagesOf(PageHeaderFile(2, {title, title}, state));
  ASSERT_EQ(pages.size(), 2u);
  const Page first{"",
                   "",
                   Blanks(72) + "Page   1",
                   "",
                   Blanks(15) + "**** 3D  SPACE FRAME ANALYSIS ****",
                   "",
                   Blanks(15) + "     Version 3.12  1991",
                   "",
                   "",
                   Blanks(26) + "** TITLE **",
                   "",
                   Blanks(15) + title,
                   Blanks(15) + title};
  EXPECT_EQ(pages[0], first);
  Page later(first.begin() + 2, first.end());
  later[0] = Blanks(72) + "Page   2";
  EXPECT_EQ(pages[1], later);
  EXPECT_EQ(state.PAGE, 2);
  // Each header sets the count anew instead of adding to it: 8 plus one per title line gives 10
  // after the second page as well.
  EXPECT_EQ(state.LINE, 10);
}

TEST(KvforcesPages, HeaderWithoutTitlesEndsAfterTheTitleMarkAndCountsEight) {
  ScratchDirectory dir;
  ReportPages state;
  const std::vector<std::string> records = ReportRecords(PageHeaderFile(1, {}, state));
  ASSERT_EQ(records.size(), 11u);
  EXPECT_EQ(records[9], Blanks(26) + "** TITLE **");
  EXPECT_EQ(records[10], "");
  EXPECT_EQ(state.LINE, 8);
}

TEST(KvforcesPages, NewPageHoldsItsNumberOnlyAndPagesBeyond999ShowAsterisks) {
  ScratchDirectory dir;
  test_support::QuietUnits quiet;
  quiet.units.open(kReportUnit, "KVSTIFF.OUT");
  // PAGE starts at 998 and LINE at 30, so the first new page must both reach 999 and put the count
  // back to 8. The second needs four digits in a field of three and prints asterisks, while PAGE
  // itself goes on to 1000.
  ReportPages state{998, 30};
  StartNewPage(quiet.units, state);
  EXPECT_EQ(state.LINE, 8);
  StartNewPage(quiet.units, state);
  quiet.units.close(kReportUnit);
  EXPECT_EQ(FileBytes("KVSTIFF.OUT"), "1\r\n" + Blanks(72) + "Page 999\r\n\r\n1\r\n" + Blanks(72) + "Page ***\r\n\r\n");
  EXPECT_EQ(state.PAGE, 1000);
}

// ----------------------------------------------------------------- echo

// Counts and an equation table in entry order for a model of NJ joints
// without restraints: what the echo and the load-case loop need when the
// model has no load case.
void WriteEchoScratchFiles(std::int32_t NJ, std::int32_t ISOLVE = -1, std::int32_t NLC = 0) {
  // Each joint has six equations, all of them free here: two joints give NTOT = 12 and the table
  // 1, 2, ..., 12, one record per entry.
  const std::int32_t NTOT = 6 * NJ;
  const AnalysisCountsRecord counts{NTOT, 6 * NTOT, 6, NTOT + 1, NLC, NTOT, 1, ISOLVE, NTOT + 1, 0, 0, 0.25f};
  test_support::WriteScratchRecords(kAnalysisCountsFile, std::vector{counts});
  test_support::QuietUnits quiet;
  quiet.units.open(6, kEquationNumberFile, OpenStatus::New, FileKind::Unformatted);
  for (std::int32_t e = 1; e <= NTOT; ++e) WriteRecord(quiet.units.scratch(6), e);
}

// Joints along X; members between neighbours, the last NRIG of them with
// rigid ends.
Model Row(int joints, int members, int rigidEnd = 0) {
  // Member m joins joints m and m + 1, so a caller needs at least one joint more than members.
  // Joint 1 serves as the Z-axis joint although it lies on the members' line; Chain, whose model
  // also goes through KVSTIFF, puts that joint off the line.
  Model model = test_support::SteelModel("ROW OF JOINTS");
  for (int j = 1; j <= joints; ++j) model.joints.push_back({j, 10.0f * static_cast<float>(j), 0, 0, 0});
  for (int m = 1; m <= members; ++m) model.members.push_back({m, m, m + 1, 1, 1, 1, 0, 0, 0.0f, 0.0f});
  model.size.NRIG = rigidEnd;
  return model;
}

std::vector<Page> EchoOnly(const Model& model, std::int32_t ISOLVE = -1) {
  Save(model);
  WriteEchoScratchFiles(static_cast<std::int32_t>(model.joints.size()), ISOLVE);
  const test_support::ProgramRun run = RunBuiltProgram("KVFORCES");
  EXPECT_EQ(run.status, 0) << run.err << run.out;
  return PagesOf(FileBytes("KVSTIFF.OUT"));
}

TEST(KvforcesEcho, JointListBreaksAfterALineThatPassesFiftyUnlessItIsTheLast) {
  // One title line: 19 lines are counted before the first joint line.
  for (const int joints : {32, 33}) {
    ScratchDirectory dir;
    const std::vector<Page> pages = EchoOnly(Row(joints, 0));
    const std::string heading = "JOINT CO-ORDINATES :";
    // 19 + 32 = 51 passes fifty at joint 32 in both runs. With 32 joints that line is the last and
    // the next page opens with other blocks; with 33 the list goes on there.
    EXPECT_EQ(Entries(pages[0], 18), 32u) << joints;
    EXPECT_EQ(Holds(pages[1], heading), joints == 33) << joints;
    if (joints == 33) {
      EXPECT_EQ(pages[1][2], "");  // the heading again under the page line
      EXPECT_EQ(pages[1].back(), "                 33         330.000           .000           .000");
    }
  }
}

TEST(KvforcesEcho, MemberListsBreakAfterALineThatPassesFiftyAndRepeatTheirHeadings) {
  struct Case {
    int ordinary, rigid;
    std::size_t pagesOfOrdinary, pagesOfRigid;
  };
  // A list starts at 16 counted lines: 35 members fill one page exactly.
  for (const Case c : {Case{35, 0, 1, 0}, Case{36, 0, 2, 0}, Case{0, 36, 0, 2}, Case{2, 35, 1, 1}}) {
    ScratchDirectory dir;
    const std::vector<Page> pages = EchoOnly(Row(c.ordinary + c.rigid + 1, c.ordinary + c.rigid, c.rigid));
    // The 36 to 38 joints already take two pages, so the list pages are found by a heading text of
    // their own: PIN-CODE for ordinary members, E ND-2 for those with rigid ends. In the case 2 +
    // 35 the rigid list still fits one page, so its count starts afresh at 16 and not after the
    // two ordinary members.
    std::size_t ordinary = 0, rigid = 0;
    for (const Page& page : pages) {
      ordinary += Holds(page, "PIN-CODE");
      rigid += Holds(page, "E ND-2");
    }
    EXPECT_EQ(ordinary, c.pagesOfOrdinary) << c.ordinary << " + " << c.rigid;
    EXPECT_EQ(rigid, c.pagesOfRigid) << c.ordinary << " + " << c.rigid;
  }
}

TEST(KvforcesEcho, SectionsWithoutStressesHaveNoPointColumns) {
  ScratchDirectory dir;
  Model model = Row(2, 1);
  // ISTR = 1 turns the stresses off, and with them the point columns. The indices below count from
  // the page line as record 0; the empty record 7 shows that no point record follows the section.
  model.size.ISTR = 1;
  const std::vector<Page> pages = EchoOnly(model);
  const Page& sections = pages[FirstPageWith(pages, "BEAM SECTION")];
  EXPECT_EQ(sections[3], Blanks(10) + "BEAM SECTION PROPERTIES : ");
  EXPECT_EQ(sections[5], Blanks(15) + "BEAM NO.      AREA       IXX       IYY       IZZ");
  EXPECT_EQ(sections[6], Blanks(19) + "1       10.000    100.000   200.000   300.000");
  EXPECT_EQ(sections[7], "");  // the materials follow at once
  EXPECT_EQ(sections[9], Blanks(10) + "MATERIAL PROPERTIES :");
}

TEST(KvforcesEcho, RestraintCodeListsTheEntriesThatAreNotZeroFromTheLeft) {
  struct Case {
    std::array<std::int32_t, 6> IREST;
    const char* code;
  };
  // A nonzero entry is printed by its value, not its position, in one column, and the code is
  // filled with blanks to six: {6, 0, 0, 0, 0, 1} gives 61. Entries 12 and -1 need two columns, so
  // each becomes an asterisk.
  const Case cases[] = {{{0, 2, 0, 4, 0, 0}, "24    "}, {{1, 2, 3, 0, 0, 0}, "123   "},
                        {{0, 0, 0, 4, 5, 6}, "456   "}, {{6, 0, 0, 0, 0, 1}, "61    "},
                        {{0, 0, 0, 0, 0, 0}, "      "}, {{12, 0, 0, 0, -1, 7}, "**7   "}};
  ScratchDirectory dir;
  Model model = Row(2, 1);
  for (const Case& c : cases) model.restraints.push_back({1, c.IREST, {0, -0.01f, 0, 0, 0, 0.5f}});
  const std::vector<Page> pages = EchoOnly(model);
  const Page& page = pages[FirstPageWith(pages, "JOINT RESTRAINTS :")];
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    EXPECT_EQ(page.at(8 + k),
              Blanks(13) + "1   " + cases[k].code + "        .000     -.010      .000      .000      .000      .500")
        << k;
  }
}

TEST(KvforcesEcho, SolutionLineFollowsTheSolverFlag) {
  struct Case {
    std::int32_t ISOLVE;
    const char* line;
  };
  for (const Case c :
       {Case{1, "*** SOLUTION BY IN-CORE RECURSION ***"}, Case{-1, "*** SOLUTION OUT-OF-CORE METHOD ***"},
        Case{0, "*** SOLUTION OUT-OF-CORE METHOD ***"}, Case{2, nullptr}}) {
    ScratchDirectory dir;
    const std::vector<Page> pages = EchoOnly(Row(2, 1), c.ISOLVE);
    const Page& last = pages.back();
    // When no record equals the heading, size becomes last.size(), and the assertion below ends
    // the test before last[size - 2] is read.
    const std::size_t size =
        std::find(last.begin(), last.end(), Blanks(10) + "**** PROBLEM SIZE TABULATION ****") - last.begin();
    ASSERT_LT(size, last.size());
    if (c.line == nullptr) {
      EXPECT_FALSE(Holds(last, "*** SOLUTION")) << c.ISOLVE;
    } else {
      EXPECT_EQ(last[size - 2], Blanks(15) + c.line) << c.ISOLVE;
    }
  }
}

TEST(KvforcesEcho, ModelWithoutOrdinaryMembersOrWithoutRigidEndMembersLeavesThatListOut) {
  ScratchDirectory dir;
  const std::vector<Page> none = EchoOnly(Row(2, 0));
  // Page 1 (joints), sections and materials, restraints and problem size.
  EXPECT_EQ(none.size(), 3u);
  for (const Page& page : none) EXPECT_FALSE(Holds(page, "MEMBER DEFINITION"));
}

TEST(KvforcesEcho, JointFileWithoutItsClosingRecordIsReadToItsEnd) {
  ScratchDirectory dir;
  Save(Row(2, 1));
  std::string joints = FileBytes("KVMOD.NOD");
  // A 0 in five columns plus the line end make the 7 bytes of the closing record. The cut comes
  // after Save, and the program is run here rather than through EchoOnly, whose own Save would
  // write the record back.
  joints.resize(joints.size() - 7);  // "    0\r\n"
  test_support::WriteFile("KVMOD.NOD", joints);
  WriteEchoScratchFiles(2);
  const test_support::ProgramRun run = RunBuiltProgram("KVFORCES");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Holds(PagesOf(FileBytes("KVSTIFF.OUT")).back(), "PROBLEM SIZE TABULATION"));
}

TEST(KvforcesEcho, SequenceNumbersThatAreNotOneToNjAreRefused) {
  struct Case {
    std::int32_t second;
    const char* line;
  };
  for (const Case c : {Case{3, "JOINT 2: SEQUENCE NUMBER 3 IS OUTSIDE 1 TO 2 IN KVMOD.NOD"},
                       Case{1, "JOINTS 1 AND 2 HAVE THE SAME SEQUENCE NUMBER 1 IN KVMOD.NOD"}}) {
    ScratchDirectory dir;
    Model model = Row(2, 1);
    Save(model);
    // Save leaves this copy of the model as it was, so the counts are filled in by hand before
    // WriteModel writes the files again with the chosen sequence numbers.
    model.size = {2, 1, 1, 1, 0, 0, 0};
    model.joints[0].JSEQ = 1;
    model.joints[1].JSEQ = c.second;
    test_support::QuietUnits quiet;
    WriteModel(quiet.units, model);
    WriteEchoScratchFiles(2);
    const test_support::ProgramRun run = RunBuiltProgram("KVFORCES");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, std::string("\x1b[44;37;1m\r\n") + c.line + "\r\n");
  }
}

// ------------------------------------------------------------ load cases

// A row of members along X from joint 1, with joint 1 and the Z-axis joint
// (the last) fixed and as many further joints fixed as asked.
Model Chain(int members, int furtherSupports = 0) {
  Model model = test_support::SteelModel("CHAIN OF MEMBERS");
  // Joints 1 to members + 1 lie on the X axis and the last one at Z = 10, off their line, so that
  // it can orient the local axes. A chain of 1 member has 3 joints, of which joint 2 is free by
  // default.
  const int zJoint = members + 2;
  for (int j = 1; j <= members + 1; ++j) model.joints.push_back({j, 10.0f * static_cast<float>(j - 1), 0, 0, 0});
  model.joints.push_back({zJoint, 0, 0, 10, 0});
  for (int m = 1; m <= members; ++m) model.members.push_back({m, m, m + 1, zJoint, 1, 1, 0, 0, 0.0f, 0.0f});
  model.restraints = {{1, kFixed, {}}, {zJoint, kFixed, {}}};
  for (int j = 2; j <= furtherSupports + 1; ++j) model.restraints.push_back({j, kFixed, {}});
  model.loadCases = {{"ONE CASE", {}, {}, {}}};
  return model;
}

// Runs the whole analysis's later stages as zero loads and displacements.
std::vector<Page> RunWithoutLoads(const Model& model) {
  // The order matters: KVSTIFF works on the saved model, the files of the later stages are then
  // added with one default CaseFiles per load case, and KVFORCES reads the results of both. Loads
  // that a test puts into the model are listed, but the load vectors and displacements stay zero.
  Save(model);
  EXPECT_EQ(RunBuiltProgram("KVSTIFF").status, 0);
  test_support::WriteLaterStageFiles(std::vector<CaseFiles>(model.loadCases.size()),
                                     static_cast<std::int32_t>(model.members.size()));
  const test_support::ProgramRun run = RunBuiltProgram("KVFORCES");
  EXPECT_EQ(run.status, 0) << run.err << run.out;
  return PagesOf(FileBytes("KVSTIFF.OUT"));
}

TEST(KvforcesBreaks, JointLoadListBreaksOnlyAboveFifty) {
  // Two title lines: 18 lines counted before the first load line, 2 per line.
  for (const int loads : {16, 17}) {
    ScratchDirectory dir;
    Model model = Chain(1);
    // The second title makes the starting count even. 18 + 2 x 16 = 50 then lands exactly on the
    // limit and does not break, while 18 + 2 x 17 = 52 does; with one title the count would step
    // from 49 to 51 and miss the limit.
    model.titles.push_back("SECOND TITLE");
    model.loadCases[0].nodalLoads.assign(static_cast<std::size_t>(loads), {2, 1, 0, 0, 0, 0, 0});
    const std::vector<Page> pages = RunWithoutLoads(model);
    const std::size_t p = FirstPageWith(pages, "*** APPLIED JOINT LOADS ***");
    EXPECT_EQ(Entries(pages[p], 14), static_cast<std::size_t>(loads)) << loads;
    // Past 50, after the last line too, the heading stands alone on the next page.
    EXPECT_EQ(Holds(pages[p + 1], "*** APPLIED JOINT LOADS ***"), loads == 17) << loads;
    EXPECT_EQ(Holds(pages[p + 1], "**** MEMBER END REACTIONS ****"), loads == 16) << loads;
  }
}

TEST(KvforcesBreaks, SpanLoadListBreaksAboveFiftyWithTheHeadingBeforeTheCaseLine) {
  for (const int loads : {18, 19}) {
    ScratchDirectory dir;
    Model model = Chain(1);
    model.loadCases[0].spanLoads.assign(static_cast<std::size_t>(loads), {1, 1, 'Y', -1.0f, 0, 0.5f, 0});
    const std::vector<Page> pages = RunWithoutLoads(model);
    const std::size_t p = FirstPageWith(pages, "*** INTERIOR SPAN LOADS ***");
    EXPECT_EQ(pages[p][2], Blanks(15) + "<< LOAD CASE NO.   1 >>");
    EXPECT_EQ(Entries(pages[p], 13), static_cast<std::size_t>(loads)) << loads;
    const Page& next = pages[p + 1];
    // As with the joint loads, the break comes even after the last line: the 19th load passes
    // fifty, so a page with the heading and the case line alone stands before the member blocks.
    if (loads == 19) {
      // The heading first, the case line after it; nothing after them.
      ASSERT_EQ(next.size(), 11u);
      EXPECT_EQ(next[4], Blanks(10) + "*** INTERIOR SPAN LOADS ***");
      EXPECT_EQ(next[next.size() - 2], Blanks(15) + "<< LOAD CASE NO.   1 >>");
    } else {
      EXPECT_TRUE(Holds(next, "**** MEMBER END REACTIONS ****"));
    }
  }
}

TEST(KvforcesBreaks, MemberBlocksBreakAtFiftyUnlessTheLastMemberEndedThePage) {
  struct Case {
    int members;
    bool linkLast;
    std::size_t firstPage, secondPage;  // member entries of the first two pages of each block
  };
  for (const Case c : {Case{14, false, 14, 0}, Case{15, false, 14, 1}, Case{15, true, 14, 0}}) {
    ScratchDirectory dir;
    Model model = Chain(c.members);
    // A rigid link has no entry in either block, yet it counts as a member still to come: the page
    // breaks after member 14 because member 15 follows, and the new page then has its heading and
    // no entry.
    if (c.linkLast) model.members.back().MSEC = kRigidLinkSection;
    const std::vector<Page> pages = RunWithoutLoads(model);
    for (const char* heading : {"**** MEMBER END REACTIONS ****", "*** MEMBER STRESSES ***"}) {
      const std::size_t p = FirstPageWith(pages, heading);
      // The fourth character tells the two headings apart: an asterisk for the end reactions, a
      // blank for the stresses. The member numbers end in a different column in each block.
      const bool stresses = heading[3] == ' ';
      auto entries = [&](const Page& page) { return Entries(page, stresses ? 12 : 14); };
      EXPECT_EQ(entries(pages[p]), c.firstPage) << heading << c.members;
      const bool again = Holds(pages[p + 1], heading);
      // A heading-only page follows when only links come after the last entry.
      EXPECT_EQ(again, c.members == 15) << heading << c.members;
      if (again) {
        EXPECT_EQ(entries(pages[p + 1]), c.secondPage) << heading;
      }
    }
  }
}

TEST(KvforcesBreaks, DisplacementLineNeverLandsOnAPageThatHasReachedFifty) {
  for (const int members : {19, 20}) {  // 21 and 22 joints
    ScratchDirectory dir;
    // The chain has two joints more than members. Joint 21 fills the page in both runs, but the
    // check comes before a line is printed, so with 19 members no further joint asks for a new
    // page and no bare heading is left behind.
    const std::vector<Page> pages = RunWithoutLoads(Chain(members));
    const std::size_t p = FirstPageWith(pages, "**** JOINT DISPLACEMENTS ****");
    EXPECT_EQ(Entries(pages[p], 18), 21u) << members;
    EXPECT_EQ(Holds(pages[p + 1], "**** JOINT DISPLACEMENTS ****"), members == 20) << members;
  }
}

TEST(KvforcesBreaks, EquilibriumCheckMovesToANewPageAfterMoreThanFortyLines) {
  for (const int supports : {16, 17}) {
    ScratchDirectory dir;
    // Joint 1, the Z-axis joint and supports - 2 further joints give the wanted number of
    // supports. Using the same number for the members leaves the last two joints of the chain
    // free.
    const std::vector<Page> pages = RunWithoutLoads(Chain(supports, supports - 2));
    const std::size_t p = FirstPageWith(pages, "**** SUPPORT REACTIONS ****");
    EXPECT_EQ(Holds(pages[p], "**** LOAD EQUILIBRIUM CHECK ****"), supports == 16) << supports;
    EXPECT_EQ(pages.size(), p + (supports == 16 ? 1 : 2)) << supports;
  }
}

}  // namespace
}  // namespace frame::forces
