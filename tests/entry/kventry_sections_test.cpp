// The sections of the data entry one by one: their screens byte for byte,
// the records that typed rows give, and the resume of partly written
// files. Expected screens are put together here from the layouts' columns.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "entry/data_entry.h"
#include "shared/model_files.h"
#include "tests/support/entry_support.h"

namespace frame::entry {
namespace {

using test_support::AtColumns;
using test_support::Blanks;
using test_support::FileBytes;
using test_support::Lines;
using test_support::MenuScreen;
using test_support::Occurrences;
using test_support::Records;
using test_support::RunBuiltProgram;
using test_support::ScratchDirectory;
using test_support::Typed;
using test_support::WriteRecords;
using test_support::operator+;

// These strings are initialised in the order they stand in, and the headings further down are
// built from them at start-up. They must therefore stay above those headings, or the headings
// would be built from strings not yet constructed.
const std::string kClearBelow(ClearBelowText);
const std::string kClearScreen(ClearScreenText);
// Asked once the sections before the loads are done. The tests answer T to end the run here, or F
// to go on to the load entry.
const std::string kLoadQuestion = "\r\n\r\n" + Blanks(9) + "LOAD DATA IS COMPLETE. (T/F)-------> ";

// Goes through C varargs, so arguments must be plain numbers or C strings that match the format; a
// std::string cannot be passed. Text beyond 199 characters would be cut without notice, which the
// short records here stay well below.
std::string Format(const char* format, auto... values) {
  char text[200];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// A count of zero gives an empty string, which the resume tests rely on when no row is asked.
std::string Repeat(const std::string& text, int n) {
  std::string all;
  for (int i = 0; i < n; ++i) all += text;
  return all;
}

// "KVMOD.GEN" with one title and the counts; the files of the sections
// whose count is 0 are written empty, so that those sections pass silently.
void WriteModelSize(int NJ, int NM, int NSEC, int NMAT, int NRJ, int ISTR = 0, int NRIG = 0) {
  // The counts stand in seven fields of five columns, in the order in which the entry asks for
  // them. ISTR is the answer to the question about omitting stresses (1 omits them) and NRIG is
  // the number of rigid-end members.
  WriteRecords(kGeneralFile, {"    1", "T", Format("%5d%5d%5d%5d%5d%5d%5d", NJ, NM, NSEC, NMAT, NRJ, ISTR, NRIG)});
  // ISTR and NRIG are missing here because they describe the section and member entry and have no
  // file of their own.
  const std::pair<const char*, int> files[] = {
      {kJointFile, NJ}, {kMemberFile, NM}, {kSectionFile, NSEC}, {kMaterialFile, NMAT}, {kRestraintFile, NRJ}};
  // A file whose count is not 0 is left uncreated, so its section starts afresh unless the test
  // writes the file itself.
  for (const auto& [file, count] : files) {
    // The joint file ends with a closing record, so even without joints it holds one, "    0"; the
    // other files get no record. Building a std::string makes this a comparison of the names' text
    // and not of two pointers.
    if (count == 0) WriteRecords(file, file == std::string(kJointFile) ? Lines{"    0"} : Lines{});
  }
}

// What a run showed after the menu, and the run itself.
struct Shown {
  test_support::ProgramRun run;
  std::string screen;
};
// Typed holds one entry per answer, the menu choice first. A missing or surplus answer shifts
// every later one to the wrong question.
Shown RunEntry(const Lines& typed) {
  Shown shown{RunBuiltProgram("KVENTRY", Typed(typed)), {}};
  // An EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
  // function that returns one.
  EXPECT_TRUE(shown.run.out.starts_with(MenuScreen()));
  // Taking the smaller length keeps substr from throwing when a run stopped before the whole menu
  // was out; the screen is then empty and the comparison in the test fails with a readable
  // message.
  shown.screen = shown.run.out.substr(std::min(shown.run.out.size(), MenuScreen().size()));
  return shown;
}

// ------------------------------------------------------- title and size

TEST(KventryProblemSize, TitleAndCountsAreAskedAndWrittenAsTyped) {
  // The directory holds no general file, so the title and the counts are asked first although 7
  // was chosen. The joints and the other sections are not asked, even though their counts are not
  // 0.
  ScratchDirectory dir;
  // Counts from their first columns only: 12345 is read as 1234, 1000 as
  // 100; an empty count is 0.
  const Shown shown = RunEntry({"7", "0", "12345", "  7", "1000", "", "2", "", "3,9", "T"});
  EXPECT_EQ(shown.run.status, 0);
  // The comma ends the number in "3,9", which gives 3. With 0 title lines the record of counts
  // follows directly on the first record.
  EXPECT_EQ(Records(kGeneralFile), (Lines{"    0", " 1234    7  100    0    2    0    3"}));
  // Typed answers are not part of the captured output, so a text that follows an answer joins
  // straight on to the prompt before it, as the title heading does here.
  std::string expected = kClearBelow + "\r\n" + Blanks(9) + "ENTER NUMBER OF TITLE LINES (6 MAX.)-----> ";
  expected += Blanks(4) + "*** ENTER TITLE ***";
  expected += "\r\n" + Blanks(8) + kClearBelow + Blanks(10) + "**** DEFINE PROBLEM SIZE ****";
  for (const char* prompt :
       {"ENTER NUMBER OF JOINTS (1000 MAX.)------------> ", "ENTER NUMBER OF MEMBERS (2000 MAX.)------------> ",
        "ENTER NUMBER OF BEAM SECTIONS (100 MAX.)-------> ", "ENTER NUMBER OF MATERIAL PROPERTIES (10 MAX.)--> ",
        "ENTER NUMBER OF RESTRAINED JOINTS -------------> ", "ENTER (1) TO OMIT STRESS CALCULATIONS ---------> ",
        "ENTER NUMBER OF RIGID END MEMBERS -------------> "}) {
    // Just the first prompt finds the heading's asterisks at the end and gets a line break. Each
    // later one finds the "> " of the prompt before it and is joined without a break.
    expected += (expected.ends_with("****") ? "\r\n" : "") + Blanks(14) + prompt;
  }
  EXPECT_EQ(shown.screen, expected + kLoadQuestion + test_support::kStopText);
}

// The first title is typed with 71 characters and loses its last 7; the second has 5 and is filled
// with 59 blanks, so both records are 64 wide. The seven answers after the titles are the counts,
// of which only the first is not empty.
TEST(KventryProblemSize, TitleLinesAreCutOrFilledToSixtyFourCharacters) {
  ScratchDirectory dir;
  const std::string longTitle = std::string(64, 'A') + "CUT OFF";
  const Shown shown = RunEntry({"7", "2", longTitle, "SHORT", "1", "", "", "", "", "", "", "T"});
  EXPECT_EQ(Records(kGeneralFile),
            (Lines{"    2", std::string(64, 'A'), "SHORT" + Blanks(59), "    1    0    0    0    0    0    0"}));
  EXPECT_NE(shown.screen.find(Blanks(4) + "*** ENTER TITLE ***\r\nLINE  1 --> LINE  2 --> "), std::string::npos);
}

// ------------------------------------------------------------------ joints

const std::string kJointHeading = Blanks(8) + kClearBelow + "\r\n" + Blanks(9) +
                                  "*** DEFINE JOINT CO-ORDINATES ***\r\n\r\n" + Blanks(4) +
                                  "NODE#     X CO-ORD.       Y CO-ORD.       Z CO-ORD.";
// The four leading blanks are as wide as the "--->" prompt, so the guide's first mark stands over
// typed column 1. The number takes columns 1 to 5, and the co-ordinates are 15 wide and start at
// columns 7, 23 and 39, with one column skipped before each.
const std::string kJointGuide = Blanks(4) + "+---+" + Repeat(" +-------------+", 3);

// Joint n at X = n, entered at position n.
std::string Joint(int n) { return Format("%5d%10.3f      .000      .000%5d", n, n * 1.0, n); }
// The echo uses the guide's widths and not the file's: 15 columns per co-ordinate against 10 in
// the record. Zeros are put in as text because the program writes ".000" where printf would give
// "0.000"; the X value is at least 1, so both write it alike.
std::string JointEcho(int n) {
  return Blanks(4) + Format("%5d", n) + " " + Format("%15.3f", n * 1.0) + " " + Blanks(11) + ".000 " + Blanks(11) +
         ".000";
}
// Both ends are included, and a range whose end lies before its start gives no record.
Lines Joints(int from, int to) {
  Lines joints;
  for (int n = from; n <= to; ++n) joints.push_back(Joint(n));
  return joints;
}
// The point after X matters: without it three decimals are implied, and joint 5 would be read as
// .005. Y and Z stay blank and are read as 0.
Lines JointRows(int from, int to) {
  Lines rows;
  for (int n = from; n <= to; ++n) rows.push_back(AtColumns({{1, std::to_string(n)}, {7, std::to_string(n) + "."}}));
  return rows;
}

// The last field of a record is the row's position in the file and not its joint number: joint 12,
// typed first, gets position 1.
TEST(KventryJoints, RowsAreReadByColumnAndWrittenWithTheirPosition) {
  ScratchDirectory dir;
  WriteModelSize(2, 0, 0, 0, 0);
  std::filesystem::remove(kJointFile);
  const Shown shown = RunEntry({"2",
                                // 12 in columns 4-5, 1.5 in columns 8-10: column 6 skipped, 7 blank
                                AtColumns({{4, "12"}, {8, "1.5"}}),
                                // 7 significant digits; 3 decimals implied; too wide for the file
                                AtColumns({{1, "2"}, {7, "12345.6789"}, {23, "25"}, {39, "-1234567."}}), "T"});
  // 12345.6789 keeps seven digits, 12345.68, and is filled up to 12345.680. "25" without a point
  // becomes .025. The value -1234567.000 needs 12 characters where the field has 10, so asterisks
  // are written and the entry goes on.
  EXPECT_EQ(Records(kJointFile),
            (Lines{"   12     1.500      .000      .000    1", "    2 12345.680      .025**********    2", "    0"}));
  EXPECT_EQ(shown.screen,
            kJointHeading + "\r\n" + kJointGuide + "\r\n--->--->" + kLoadQuestion + test_support::kStopText);
}

// The resume of "KVMOD.NOD": what is shown, which rows are asked, what
// the file holds after.
TEST(KventryJoints, PartlyWrittenFilesResume) {
  // A before list may end in a closing record, "    0" or "    1", which must not be counted as a
  // joint. In after that record has to stand behind the last joint once more.
  struct Case {
    const char* what;
    int NJ;
    bool present;
    Lines before;
    int firstRow;  // first row asked, 0 when none
    Lines after;
    std::string echo;  // the row shown under the guide line, if any
  };
  const Case cases[] = {
      {"no joints, no file", 0, false, {}, 0, {"    0"}, ""},
      {"NJ records without the closing one are complete", 3, true, Joints(1, 3), 0, Joints(1, 3), ""},
      {"seven of ten", 10, true, Joints(1, 7), 8, Joints(1, 10) + Lines{"    0"}, JointEcho(7)},
      {"a longer file is complete", 2, true, Joints(1, 5), 0, Joints(1, 5), ""},
      // The closing record of a file written for fewer joints is no joint:
      // entry goes on after the last joint and the flag is kept.
      {"closed for three joints, five now", 5, true, Joints(1, 3) + Lines{"    1"}, 4, Joints(1, 5) + Lines{"    1"},
       JointEcho(3)},
      {"only the closing record", 2, true, {"    0"}, 1, Joints(1, 2) + Lines{"    0"}, ""},
      {"closed for four joints, five now", 5, true, Joints(1, 4) + Lines{"    0"}, 5, Joints(1, 5) + Lines{"    0"},
       JointEcho(4)},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    WriteModelSize(c.NJ, 0, 0, 0, 0);
    // With NJ 0 the helper has already written a joint file, which would make the case without a
    // file pass for the wrong reason.
    std::filesystem::remove(kJointFile);
    if (c.present) WriteRecords(kJointFile, c.before);
    // The rows typed run from the first one missing to NJ. If the program asked for a different
    // number, the closing T would be read as a joint row or a joint row as the answer to the load
    // question.
    const Lines rows = c.firstRow == 0 ? Lines{} : JointRows(c.firstRow, c.NJ);
    const Shown shown = RunEntry(Lines{"2"} + rows + Lines{"T"});
    EXPECT_EQ(shown.run.status, 0) << c.what << shown.run.err;
    EXPECT_EQ(Records(kJointFile), c.after) << c.what;
    // A file that is already complete shows nothing, so expected stays empty. With seven of ten
    // joints present it becomes the heading, the guide line, the echo of joint 7, a line end and
    // three prompts.
    std::string expected;
    if (!c.present || c.firstRow != 0) {
      expected = kJointHeading + "\r\n" + kJointGuide + (c.echo.empty() ? "" : "\r\n" + c.echo);
      // After the last record shown its line end is still owed.
      expected += "\r\n" + Repeat("--->", static_cast<int>(rows.size()));
    }
    EXPECT_EQ(shown.screen, expected + kLoadQuestion + test_support::kStopText) << c.what;
  }
}

// Twelve joints of forty resumed: the 12th is shown, entry goes on with
// row 13, and the guide line comes again before rows 24 and 36, the 12th
// and 24th rows of this run.
TEST(KventryJoints, GuideLineComesAgainEveryTwelveRowsOfTheRun) {
  // The 28 rows asked are split by the repeated guide into 11 (joints 13 to 23), 12 (24 to 35) and
  // 5 (36 to 40). The count starts with the first row of this run, so the joints already in the
  // file do not move the guide.
  ScratchDirectory dir;
  WriteModelSize(40, 0, 0, 0, 0);
  WriteRecords(kJointFile, Joints(1, 12));
  const Shown shown = RunEntry(Lines{"2"} + JointRows(13, 40) + Lines{"T"});
  EXPECT_EQ(Records(kJointFile), Joints(1, 40) + Lines{"    0"});
  EXPECT_EQ(shown.screen, kJointHeading + "\r\n" + kJointGuide + "\r\n" + JointEcho(12) + "\r\n" + Repeat("--->", 11) +
                              kJointGuide + "\r\n" + Repeat("--->", 12) + kJointGuide + "\r\n" + Repeat("--->", 5) +
                              kLoadQuestion + test_support::kStopText);
}

// ----------------------------------------------------------------- members

const std::string kOrdinaryGuide = Blanks(4) + "+---+" + Repeat("  +----+", 3) + Repeat("  +---+", 4);
// Under this guide the number is read from columns 1 to 5, the three joints from 8, 16 and 24, the
// section and material from 32 and 39, and the two pin codes from 46 and 53.
const std::string kOrdinaryHeading = Blanks(8) + kClearBelow + "\r\n\r\n" + Blanks(9) +
                                     "*** DEFINE BEAM ELEMENTS ***\r\n\r\n" + Blanks(4) +
                                     "BEAM    END-1   END-2   Z-AXIS  SECT.  MATL     PIN CODE\r\n" + Blanks(4) +
                                     " NO.   CO-ORD   CO-ORD  CO-ORD   NO.   NO.   END-1  END-2\r\n" + kOrdinaryGuide;
// Up to column 43 the fields lie as in the ordinary table, which lets BeamRow serve both. From
// column 46 on, two lengths of ten columns take the place of the two pin codes.
const std::string kRigidGuide =
    Blanks(4) + " +--+" + Repeat("  +----+", 3) + Repeat("  +---+", 2) + Repeat("  +--------+", 2);
const std::string kRigidHeading = Blanks(7) + kClearScreen + "\r\n\r\n" + Blanks(9) +
                                  "*** DEFINE RIGID ELEMENTS ***\r\n" + Blanks(5) +
                                  "BEAM   END-1   END-2  Z-AXIS  SECT.   MATL      RIGID ENDS\r\n" + Blanks(5) +
                                  "NO.   CO-ORD  CO-ORD  CO-ORD    NO.    NO.   END-1; d    END-2; b\r\n" + kRigidGuide;

// Member n from joint n to n + 1, Z-axis joint 10 + n, section and
// material n; typed in full.
std::string Beam(int n, int IPIN2 = 0) {
  // Eight fields of five columns; the pin code of end 1 stays 0 in these tests and just that of
  // end 2 can be set.
  return Format("%5d%5d%5d%5d%5d%5d%5d%5d", n, n, n + 1, 10 + n, n, n, 0, IPIN2);
}
// The lengths are passed as text because the file holds ".100000" and printf would write
// "0.100000". An ordinary and a rigid-end record agree in their first 30 columns and differ after
// that.
std::string Rigid(int n, const char* RLEN1 = ".100000") {
  return Format("%5d%5d%5d%5d%5d%5d%10s%10s", n, n, n + 1, 10 + n, n, n, RLEN1, ".000000");
}
// The pin codes are left blank and come out as 0 in the record.
std::string BeamRow(int n) {
  const std::string s = std::to_string(n);
  return AtColumns({{1, s}, {8, s}, {16, std::to_string(n + 1)}, {24, std::to_string(10 + n)}, {32, s}, {39, s}});
}
// AtColumns sets ".1" at column 46 behind blanks. Cutting off as many leading characters as the
// member row is long lets the rest be appended to it, with ".1" still at column 46. The second
// length stays blank and is read as 0.
std::string RigidRow(int n) { return BeamRow(n) + AtColumns({{46, ".1"}}).substr(BeamRow(n).size()); }

// The first NM - NRIG members are ordinary and the rest have rigid ends. With 5 and 2, rows 1 to 3
// use the ordinary table and rows 4 and 5 the rigid one; with 2 and 3 the difference is negative
// and no row is ordinary.
TEST(KventryMembers, OrdinaryAndRigidEndTablesResume) {
  struct Case {
    const char* what;
    int NM, NRIG;
    bool present;
    Lines before;
    Lines typed;
    Lines after;
    std::string screen;  // after the menu, up to the load question
  };
  const std::string rows2 = "\r\n--->--->";
  // An echoed member is set out in the widths of the screen guide, not in the five-column fields
  // of its record. It appears only under the heading of its own table, so a file that ends with
  // member 3 of 3 ordinary ones gives no echo.
  const std::string echo2 = Blanks(4) + "    2       2       3      12      2      2      0      0";
  const std::string echo4 = Blanks(4) + "    4       4       5      14      4      4     .100000     .000000";
  const Case cases[] = {
      {"fresh: the rigid-end table on a cleared screen after row 3",
       5,
       2,
       false,
       {},
       {BeamRow(1), BeamRow(2), BeamRow(3), RigidRow(4), RigidRow(5)},
       {Beam(1), Beam(2), Beam(3), Rigid(4), Rigid(5)},
       kOrdinaryHeading + "\r\n" + Repeat("--->", 3) + kRigidHeading + rows2},
      {"the ordinary members all there: rigid heading, no echo",
       5,
       2,
       true,
       {Beam(1), Beam(2), Beam(3)},
       {RigidRow(4), RigidRow(5)},
       {Beam(1), Beam(2), Beam(3), Rigid(4), Rigid(5)},
       kRigidHeading + rows2},
      {"one rigid-end member there: echoed under the rigid heading",
       5,
       2,
       true,
       {Beam(1), Beam(2), Beam(3), Rigid(4)},
       {RigidRow(5)},
       {Beam(1), Beam(2), Beam(3), Rigid(4), Rigid(5)},
       kRigidHeading + "\r\n" + echo4 + "\r\n--->"},
      // A blank Z-axis joint, section and material in row 3 take those of
      // the echoed member 2.
      {"two ordinary members there",
       5,
       2,
       true,
       {Beam(1), Beam(2)},
       {AtColumns({{1, "3"}, {8, "3"}, {16, "4"}}), RigidRow(4), RigidRow(5)},
       {Beam(1), Beam(2), "    3    3    4   12    2    2    0    0", Rigid(4), Rigid(5)},
       kOrdinaryHeading + "\r\n" + echo2 + "\r\n--->" + kRigidHeading + rows2},
      {"first row of a fresh run: blank fields stay 0",
       1,
       0,
       false,
       {},
       {AtColumns({{1, "1"}, {8, "1"}, {16, "2"}, {53, "11"}})},
       {"    1    1    2    0    0    0    0   11"},
       kOrdinaryHeading + "\r\n--->"},
      {"more rigid-end than all members: every row rigid",
       2,
       3,
       false,
       {},
       {RigidRow(1), RigidRow(2)},
       {Rigid(1), Rigid(2)},
       kRigidHeading + rows2},
      {"no members: the file is made empty, nothing shown", 0, 0, false, {}, {}, {}, ""},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    WriteModelSize(0, c.NM, 0, 0, 0, 0, c.NRIG);
    // For the case without members this removes the empty file that WriteModelSize has just
    // written, so that the program has to create it.
    std::filesystem::remove(kMemberFile);
    if (c.present) WriteRecords(kMemberFile, c.before);
    const Shown shown = RunEntry(Lines{"3"} + c.typed + Lines{"T"});
    EXPECT_EQ(shown.run.status, 0) << c.what << shown.run.err;
    EXPECT_EQ(Records(kMemberFile), c.after) << c.what;
    // The case without members expects an empty list of records, so the existence of the file is
    // checked on its own.
    EXPECT_TRUE(std::filesystem::exists(kMemberFile)) << c.what;
    EXPECT_EQ(shown.screen, c.screen + kLoadQuestion + test_support::kStopText) << c.what;
  }
}

// --------------------------------------------------------------- sections

const std::string kSectionColumns =
    "\r\n\r\n" + Blanks(5) + "SECT.    AREA" + Blanks(10) + "IX" + Blanks(11) + "IY" + Blanks(11) + "IZ";
// The four properties are 12 wide and start at columns 7, 20, 33 and 46, the columns that
// SectionRow types into.
const std::string kSectionGuide = Blanks(4) + "+---+" + Repeat(" +----------+", 4);
const std::string kFirstSectionHeading = Blanks(8) + kClearBelow + "\r\n" + Blanks(9) +
                                         "*** DEFINE SECTION PROPERTIES ***" + kSectionColumns + "\r\n" + kSectionGuide;
// Used from the second section of a run on. It starts with two line ends and clears nothing,
// whereas the first heading clears the screen below it.
const std::string kRepeatedSectionHeading =
    "\r\n\r\n" + Blanks(9) + "*** DEFINE SECTION PROPERTIES ***" + kSectionColumns + "\r\n" + kSectionGuide;
// The eight fields are 8 wide with one blank after each, so they start at columns 1, 10, 19, 28,
// 37 and so on; column 37 is Z3. The blank after the last mark is part of the screen.
const std::string kStressHeading = "\r\n\r\n" + Blanks(9) + "*** STRESS POINT LOCATIONS ***\r\n\r\n" + Blanks(7) +
                                   "Z1       Y1       Z2       Y2       Z3       Y3       Z4       Y4\r\n" + Blanks(4) +
                                   Repeat("+------+ ", 8);
// Each section takes two records in the file, its properties and then its stress points. This is
// the second one when no point is given.
const std::string kZeroPoints = Repeat("     .0000", 8);
// The digit of n is put into the mantissa, so n must lie between 1 and 9: Section(2) holds the
// area .2000E+01, which is the "2." typed by SectionRow(2).
std::string Section(int n) { return Format("%5d   .%d000E+01   .1000E+01   .1000E+01   .1000E+01", n, n); }
std::string SectionRow(int n) {
  return AtColumns({{1, std::to_string(n)}, {7, std::to_string(n) + "."}, {20, "1."}, {33, "1."}, {46, "1."}});
}

// Section 1 gives just Z1 = .5 and Y1 = 1.2, and the other corners follow as (-.5, 1.2), (-.5,
// -1.2) and (.5, -1.2). Section 2 also has Z3 at column 37, which stops the completion, so its
// blank fields stay 0. Section 3 is left blank and gets zeros throughout.
TEST(KventrySections, StressPointsAreCompletedBySymmetryWhenOnlyTheFirstIsGiven) {
  ScratchDirectory dir;
  WriteModelSize(0, 0, 3, 0, 0);
  const Shown shown = RunEntry({"4", AtColumns({{1, "1"}, {7, "12.345"}}), AtColumns({{1, ".5"}, {10, "1.2"}}),
                                AtColumns({{1, "2"}, {7, "1500"}}),  // 4 decimals implied
                                AtColumns({{1, ".5"}, {10, "1.2"}, {37, "-.5"}}), AtColumns({{1, "3"}}), "", "T"});
  const std::string zeros = "   .0000E+00   .0000E+00   .0000E+00";
  // "1500" without a point has four implied decimals and becomes .15. The area 12.345 is rounded
  // to four digits, .1235E+02.
  EXPECT_EQ(Records(kSectionFile),
            (Lines{"    1   .1235E+02" + zeros,
                   "     .5000    1.2000    -.5000    1.2000    -.5000   -1.2000     .5000   -1.2000",
                   "    2   .1500E+00" + zeros,
                   "     .5000    1.2000     .0000     .0000    -.5000     .0000     .0000     .0000",
                   "    3   .0000E+00" + zeros, kZeroPoints}));
  // With stresses wanted, each section is typed as two rows, its properties and, under a heading
  // of their own, its stress points. The section heading must then be shown again for the next
  // one.
  const std::string oneSection = "\r\n--->" + kStressHeading + "\r\n--->";
  EXPECT_EQ(shown.screen, kFirstSectionHeading + oneSection + kRepeatedSectionHeading + oneSection +
                              kRepeatedSectionHeading + oneSection + kLoadQuestion + test_support::kStopText);
}

// ISTR is 1 here, so no stress points are asked. The 30 rows are split by the guide into 11, 12
// and 7.
TEST(KventrySections, WithoutStressesTheRowsFollowUnderOneHeading) {
  ScratchDirectory dir;
  WriteModelSize(0, 0, 30, 0, 0, 1);
  Lines rows;
  for (int n = 1; n <= 30; ++n) rows.push_back(AtColumns({{1, std::to_string(n)}, {7, "1."}}));
  const Shown shown = RunEntry(Lines{"4"} + rows + Lines{"T"});
  const Lines records = Records(kSectionFile);
  // Each section still gets its second record, so 30 sections give 60. The check must stop the
  // test on failure, because the loop below indexes the list up to 59.
  ASSERT_EQ(records.size(), 60u);
  // Counted from 0, the odd records are the stress points.
  for (std::size_t k = 1; k < 60; k += 2) EXPECT_EQ(records[k], kZeroPoints) << k;
  // One heading; the guide again before the 12th and 24th rows.
  EXPECT_EQ(shown.screen, kFirstSectionHeading + "\r\n" + Repeat("--->", 11) + kSectionGuide + "\r\n" +
                              Repeat("--->", 12) + kSectionGuide + "\r\n" + Repeat("--->", 7) + kLoadQuestion +
                              test_support::kStopText);
}

// A resumed file counts complete pairs: the section of an unfinished pair
// is asked again and its old record is cut off.
TEST(KventrySections, ResumeCountsCompletePairs) {
  struct Case {
    int NSEC;
    Lines before;
    int firstRow;
  };
  // In the second case five records make two complete pairs. Section 3 has its properties but no
  // stress points, so entry starts again at 3 as it does in the first case.
  const Case cases[] = {
      {3, {Section(1), kZeroPoints, Section(2), kZeroPoints}, 3},
      {4, {Section(1), kZeroPoints, Section(2), kZeroPoints, Section(3)}, 3},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    WriteModelSize(0, 0, c.NSEC, 0, 0);
    WriteRecords(kSectionFile, c.before);
    Lines typed{"4"};
    Lines after{Section(1), kZeroPoints, Section(2), kZeroPoints};
    for (int n = c.firstRow; n <= c.NSEC; ++n) {
      // Two typed rows and two records per section: the empty row leaves the stress points at
      // zero. Section 3 must not come twice in after, which shows that its old record was cut off.
      typed = typed + Lines{SectionRow(n), ""};
      after = after + Lines{Section(n), kZeroPoints};
    }
    const Shown shown = RunEntry(typed + Lines{"T"});
    EXPECT_EQ(Records(kSectionFile), after) << c.NSEC;
    // Section 2 is echoed; the first section asked stands under the first
    // heading, every later one under a heading of its own.
    const std::string echo = Blanks(4) + "    2" + "    .2000E+01" + Repeat("    .1000E+01", 3);
    // The echo is taken from the property record of the last complete pair and not from the stress
    // points, though these are the later record.
    std::string expected = kFirstSectionHeading + "\r\n" + echo + "\r\n--->" + kStressHeading + "\r\n--->";
    for (int n = c.firstRow + 1; n <= c.NSEC; ++n) {
      expected += kRepeatedSectionHeading + "\r\n--->" + kStressHeading + "\r\n--->";
    }
    EXPECT_EQ(shown.screen, expected + kLoadQuestion + test_support::kStopText) << c.NSEC;
  }
}

// ------------------------------------------------- materials, restraints

const std::string kMaterialGuide = Blanks(4) + "+---+" + Repeat(" +----------+", 5);
// The five properties are 12 wide and start at columns 7, 20, 33, 46 and 59, after the material
// number in columns 1 to 5.
const std::string kMaterialHeading = "\r\n" + Blanks(7) + kClearBelow + "\r\n" + Blanks(9) +
                                     "*** DEFINE MATERIAL PROPERTIES ***\r\n\r\n" + Blanks(2) + "MATERIAL" + Blanks(6) +
                                     "E" + Blanks(12) + "G" + Blanks(12) + "U" + Blanks(11) + "WGHT" + Blanks(8) +
                                     "YIELD\r\n" + kMaterialGuide;
// The code is read from columns 8 to 13, one column for each direction. The six values follow from
// column 16 without gaps, 8 wide, so the Y-T value starts at column 24.
const std::string kRestraintGuide = Blanks(4) + "+---+  123456  " + Repeat("+------+", 6);
const std::string kRestraintHeading =
    Blanks(8) + kClearBelow + "\r\n" + Blanks(9) + "*** DEFINE JOINT RESTRAINTS ***\r\n\r\n" + Blanks(4) +
    "NODE   REST.      X-T     Y-T     Z-T     X-R     Y-R     Z-R\r\n" + Blanks(5) +
    "NO.   CODE        1       2       3       4       5       6\r\n" + kRestraintGuide;

// Choice 5 leads through the materials and then the restraints in one run, so the two material
// rows come first, the four restraint rows next and the answer to the load question last.
TEST(KventryMaterialsAndRestraints, RowsAreWrittenAsTyped) {
  ScratchDirectory dir;
  WriteModelSize(0, 0, 0, 2, 4);
  const Shown shown = RunEntry({"5",
                                // 3 decimals implied without a point
                                AtColumns({{1, "1"}, {7, "29000"}}), AtColumns({{1, "2"}, {7, "29000."}}),
                                // a fully fixed joint; X-T and Z-T; a code only; a settlement
                                AtColumns({{1, "10"}, {8, "123456"}}), AtColumns({{1, "2"}, {8, "1 3"}}),
                                AtColumns({{1, "3"}, {8, "3"}}), AtColumns({{1, "4"}, {9, "2"}, {24, "-.01"}}), "T"});
  const std::string zeros4 = Repeat("   .0000E+00", 4);
  // The same digits differ by a factor of 1000: "29000" is read as 29.000 and "29000." as 29000.
  EXPECT_EQ(Records(kMaterialFile), (Lines{"    1   .2900E+02" + zeros4, "    2   .2900E+05" + zeros4}));
  const std::string noValues = Repeat("    .00000", 6);
  // A digit keeps the column it was typed in. "1 3" gives 1 0 3, but a 3 typed alone in the first
  // column stays in the first place and is not moved to the third. The records keep the typed
  // order, joint 10 before joint 2.
  EXPECT_EQ(Records(kRestraintFile),
            (Lines{"   10 1 2 3 4 5 6" + noValues, "    2 1 0 3 0 0 0" + noValues, "    3 3 0 0 0 0 0" + noValues,
                   "    4 0 2 0 0 0 0    .00000   -.01000" + Repeat("    .00000", 4)}));
  EXPECT_EQ(shown.screen, kMaterialHeading + "\r\n--->--->" + kRestraintHeading + "\r\n" + Repeat("--->", 4) +
                              kLoadQuestion + test_support::kStopText);
}

// A material file longer than its count is shown, no row is asked, and it
// keeps its records; the echo of a modulus too wide for its field shows
// asterisks while the file keeps the value.
TEST(KventryMaterialsAndRestraints, LongerFileIsShownAndKept) {
  // NRJ is 0, so the restraint file exists empty and that section passes without a screen. T is
  // therefore the only answer after the menu choice.
  ScratchDirectory dir;
  WriteModelSize(0, 0, 0, 10, 0);
  Lines materials;
  for (int n = 1; n <= 12; ++n) materials.push_back(Format("%5d   .3000E+09", n) + Repeat("   .0000E+00", 4));
  WriteRecords(kMaterialFile, materials);
  const Shown shown = RunEntry({"5", "T"});
  EXPECT_EQ(Records(kMaterialFile), materials);
  // The echo is that of record 12, the last in the file, although the count is 10. 300000000.000
  // needs 13 characters and the field has 12.
  const std::string echo = Blanks(4) + "   12 " + std::string(12, '*') + Repeat(Blanks(9) + ".000", 4);
  EXPECT_EQ(shown.screen, kMaterialHeading + "\r\n" + echo + "\r\n" + kLoadQuestion + test_support::kStopText);
}

// ------------------------------------------------------------------- loads

TEST(KventryLoads, ScreensAndRecordsOfOneLoadCase) {
  ScratchDirectory dir;
  WriteModelSize(0, 0, 0, 0, 0);
  // The gravity fields are 9 wide and start at columns 1, 13 and 25. In the joint row column 7 is
  // FX, where "1" has three implied decimals and becomes .001, and column 62 is MZ. The answers 5
  // and 0 are no load type, so the menu comes three times before 2 is taken.
  const Shown shown = RunEntry({"7", "F", "1", "CASE ONE", AtColumns({{13, "-1.0"}}),  // under Y-GRAVITY
                                "1", AtColumns({{1, "5"}, {7, "1"}, {62, "2."}}), "2",
                                // element number from three columns; types 5 and 0 asked again
                                "1234", "5", "0", "2", "Y", "0", "10000", "-.5",
                                // point load along local z
                                "7", "1", "Z", ".5", "10."});
  EXPECT_EQ(shown.run.status, 0) << shown.run.err;
  // The gravity record starts with the number of loaded joints, which is typed after the gravity
  // values. In a span record the two load values stand before the two positions: the uniform load
  // repeats -.5 in both, and "10000" with four implied decimals is the end position 1.0000. The
  // point load fills the first of each pair.
  EXPECT_EQ(Records(kLoadFile), (Lines{"    1", "CASE ONE" + Blanks(56), "    1      .000    -1.000      .000",
                                       "    5      .001      .000      .000      .000      .000     2.000", "    2",
                                       "  123    2    Y     " + Repeat("    -.5000", 2) + "     .0000    1.0000",
                                       "    7    1    Z        10.0000     .0000     .5000     .0000"}));
  const std::string prompt = "\r\n" + Blanks(9);
  const std::string typeMenu = "\r\n" + Blanks(4) + "** SELECT INTERIOR TYPE LOAD **\r\n" + Blanks(14) +
                               "(1) POINT LOADING\r\n" + Blanks(14) + "(2) UNIFORM LOADING\r\n" + Blanks(14) +
                               "(3) LINEAR VARYING LOAD\r\n" + Blanks(14) + "(4) ALL DONE\r\n\r\n" + Blanks(14) +
                               "ENTER 1,2,3 OR 4 -------> ";
  // The run answers F, so the load question opens the screen here and does not close it; after the
  // last load value the program stops without asking it again.
  std::string expected = kLoadQuestion + "\r\n\r\n" + Blanks(7) + kClearBelow + prompt +
                         "*** DEFINE STRUCTURE LOADING ***\r\n" + Blanks(13) +
                         "ENTER NUMBER OF LOAD CASES -----------------> ";
  expected += prompt + "ENTER TITLE FOR LOAD CASE  1\r\n----> ";
  expected += prompt + "ENTER GRAVITY LOAD DATA \r\n" + Blanks(4) + "X-GRAVITY   Y-GRAVITY   Z-GRAVITY\r\n" +
              Blanks(4) + Repeat("+-------+   ", 3) + "\r\n--->";
  expected += prompt + "ENTER NUMBER OF JOINTS WITH LOAD FOR LOAD CASE 1------> ";
  expected += prompt + "ENTER NODAL FORCES :\r\n" + Blanks(4) + "JOINT     FX         FY         FZ         MX" +
              "         MY         MZ\r\n" + Blanks(4) + "+---+" + Repeat(" +--------+", 6) + "\r\n--->";
  expected += prompt + "ENTER NUMBER OF ELEMENTS WITH INTERIOR SPAN LOADS ----> ";
  // The type menu is shown once for each of the answers 5, 0 and 2.
  expected += prompt + "ENTER ELEMENT NUMBER WITH LOADS -------------> " + typeMenu + typeMenu + typeMenu;
  expected += prompt + "ENTER LOAD DIRECTION (Y or Z Local Axis)-----> ";
  expected += prompt + "ENTER STARTING LOAD POSITION (X1/L)-----> ";
  expected += prompt + "ENTER ENDING LOAD POSITION (X2/L)-------> ";
  expected += prompt + "ENTER UNIFORM LOAD VALUE ---------------> ";
  expected += prompt + "ENTER ELEMENT NUMBER WITH LOADS -------------> " + typeMenu;
  expected += prompt + "ENTER LOAD DIRECTION (Y or Z Local Axis)-----> ";
  expected += prompt + "ENTER LOAD POSITION (X/L)--------------------> ";
  expected += prompt + "ENTER LOAD VALUE--------------> ";
  EXPECT_EQ(shown.screen, expected + test_support::kStopText);
}

// Typed load cases and the records they give, the span-load count always
// matching the span-load records that follow it.
TEST(KventryLoads, LoadCasesGiveTheirRecords) {
  struct Case {
    const char* what;
    Lines typed;  // after "7" and "F"
    Lines after;
  };
  // A blank gravity row gives three zeros, and the leading 0 is the number of loaded joints.
  const std::string noLoad = "    0      .000      .000      .000";
  // For the linear load each position is typed before its load, .25 with 1. and .75 with 3., while
  // the record holds both loads first; the direction keeps its lower case. ALL DONE ends one
  // element and not the whole entry, yet it uses up one of those announced: three announced with
  // one left out give the count 2.
  const Case cases[] = {
      {"no load case", {"0"}, {"    0"}},
      {"no joint loads: no heading, 0 in the gravity record",
       {"1", "C", "", "0", "0"},
       {"    1", "C" + Blanks(63), noLoad, "    0"}},
      {"linear load",
       {"1", "C", "", "0", "1", "3", "3", "y", ".25", "1.", ".75", "3."},
       {"    1", "C" + Blanks(63), noLoad, "    1", "    3    3    y         1.0000    3.0000     .2500     .7500"}},
      // ALL DONE writes no record: the count is the records written.
      {"ALL DONE between two loads",
       {"1", "C", "", "0", "3", "1", "1", "Y", ".5", "2.", "2", "4", "3", "1", "Z", ".25", "1."},
       {"    1", "C" + Blanks(63), noLoad, "    2", "    1    1    Y         2.0000     .0000     .5000     .0000",
        "    3    1    Z         1.0000     .0000     .2500     .0000"}},
      {"ALL DONE for every element",
       {"2", "C1", "", "0", "2", "1", "4", "2", "4", "C2", "", "0", "0"},
       {"    2", "C1" + Blanks(62), noLoad, "    0", "C2" + Blanks(62), noLoad, "    0"}},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    WriteModelSize(0, 0, 0, 0, 0);
    const Shown shown = RunEntry(Lines{"7", "F"} + c.typed);
    EXPECT_EQ(shown.run.status, 0) << c.what << shown.run.err;
    EXPECT_EQ(Records(kLoadFile), c.after) << c.what;
    // Each case here has 0 joint loads, so the heading for them must not appear in any load case.
    EXPECT_EQ(Occurrences(shown.screen, "ENTER NODAL FORCES"), 0u) << c.what;
  }
}

// The joint-load guide line comes again before the 12th, 24th, ... row,
// counted from 1 in every load case.
TEST(KventryLoads, JointLoadGuideComesAgainInEveryLoadCase) {
  ScratchDirectory dir;
  WriteModelSize(0, 0, 0, 0, 0);
  Lines typed{"7", "F", "2"};
  // 12 is the smallest count at which the guide comes again, just before the last row; 13 puts one
  // more row after it. A count carried over from the first load case would put the second guide
  // before a different row.
  for (int count : {12, 13}) {
    typed = typed + Lines{"C", "", std::to_string(count)};
    for (int k = 1; k <= count; ++k) typed.push_back(AtColumns({{1, std::to_string(k)}, {7, "1."}}));
    typed.push_back("0");
  }
  const Shown shown = RunEntry(typed);
  // One record for the number of load cases, three for each case (title, gravity and span-load
  // count) and 12 + 13 joint loads.
  EXPECT_EQ(Records(kLoadFile).size(), 1u + 2 * 3 + 25);
  const std::string guide = Blanks(4) + "+---+" + Repeat(" +--------+", 6);
  EXPECT_EQ(Occurrences(shown.screen, guide), 4u);
  // The first guide, eleven rows, the guide again before the 12th: then one
  // more row in case 1, two more in case 2.
  const std::string twelve = guide + "\r\n" + Repeat("--->", 11) + guide + "\r\n";
  // The prompt after the last joint row is part of the search text because one arrow after the
  // repeated guide is also the beginning of two; without it the first search would match in both
  // load cases.
  const std::string next = "\r\n" + Blanks(9) + "ENTER NUMBER OF ELEMENTS";
  EXPECT_EQ(Occurrences(shown.screen, twelve + "--->" + next), 1u);
  EXPECT_EQ(Occurrences(shown.screen, twelve + "--->--->" + next), 1u);
}

// ------------------------------------------------------ counting records

TEST(CountFileRecords, CountsAtMostNineRecordsBeyondTheComplete) {
  struct Case {
    int records, NMAX, NCOUNT;
  };
  // The limit is NMAX + 9: with NMAX 3 both 20 and 13 records give 12, while 12, 11, 2 and 0 are
  // counted exactly. With NMAX 0 the limit is 9, so 5 records are still counted in full.
  const Case cases[] = {{20, 3, 12}, {13, 3, 12}, {12, 3, 12}, {11, 3, 11}, {2, 3, 2}, {0, 3, 0}, {5, 0, 5}};
  for (const Case& c : cases) {
    ScratchDirectory dir;
    Lines records;
    // Every other record is blank, so a count that skipped blank lines or stopped at the first one
    // would fail.
    for (int k = 0; k < c.records; ++k) records.push_back(k % 2 == 0 ? "" : "ANY RECORD");
    WriteRecords("COUNTED", records);
    test_support::QuietUnits quiet;
    DataEntry entry(quiet.units);
    // Starting from -1, which is no possible count, shows that the function sets the result
    // itself, also when it is 0.
    std::int32_t NCOUNT = -1;
    CountFileRecords(entry, 3, c.NMAX, NCOUNT, "COUNTED");
    EXPECT_EQ(NCOUNT, c.NCOUNT) << c.records << " records, NMAX " << c.NMAX;
  }
  ScratchDirectory dir;
  test_support::QuietUnits quiet;
  DataEntry entry(quiet.units);
  std::int32_t NCOUNT = -1;
  // A file that does not exist counts as 0 records, the same as an empty one, and the call leaves
  // it behind created.
  CountFileRecords(entry, 3, 4, NCOUNT, "MISSING");
  EXPECT_EQ(NCOUNT, 0);
  EXPECT_TRUE(std::filesystem::exists("MISSING"));  // created empty
}

}  // namespace
}  // namespace frame::entry
