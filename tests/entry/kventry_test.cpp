// The data entry run end to end: the menu and its chains, a whole model
// typed from an empty directory and analysed, the same model typed over
// interrupted sessions, a killed session, a terminal left without echo, and
// the fatal error report with the line of the failing statement.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "entry/data_entry.h"
#include "shared/model_files.h"
#include "tests/support/entry_support.h"
#include "tests/support/pty_terminal.h"

namespace frame::entry {
namespace {

using test_support::AtColumns;
using test_support::Blanks;
using test_support::CopyExample;
using test_support::FileBytes;
using test_support::Lines;
using test_support::MenuScreen;
using test_support::Records;
using test_support::RunBuiltProgram;
using test_support::ScratchDirectory;
using test_support::Typed;
using test_support::WriteRecords;
using test_support::operator+;

const char* const kModelFiles[] = {kGeneralFile,  kJointFile,     kMemberFile, kSectionFile,
                                   kMaterialFile, kRestraintFile, kLoadFile};

// The report of a failed run: its source line and what follows the
// "KVENTRY(line) : " prefix; line 0 when the report has no such prefix.
struct Report {
  int line = 0;
  std::string body;
};
Report SplitReport(const std::string& report) {
  const std::string head = "\r\nKVENTRY(";
  const std::size_t close = report.find(") : ");
  if (!report.starts_with(head) || close == std::string::npos) return {0, report};
  return {std::atoi(report.substr(head.size(), close - head.size()).c_str()), "\r\n" + report.substr(close + 4)};
}

std::string ReportBody(const std::string& report) { return SplitReport(report).body; }

// The text of the data entry's source line that the report names.
std::string ReportedSourceLine(const std::string& report) {
  std::ifstream source(std::string(FRAME_EXAMPLES_DIR) + "/../entry/data_entry.cpp");
  std::string line;
  for (int n = SplitReport(report).line; n > 0 && std::getline(source, line);) --n;
  return line;
}

// ------------------------------------------------------------------- menu

TEST(KventryMenu, InputCompleteShowsTheMenuAndTouchesNoFile) {
  ScratchDirectory dir;
  const test_support::ProgramRun run = RunBuiltProgram("KVENTRY", "8\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, MenuScreen() + test_support::kStopText);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(KventryMenu, CompleteFilesLeadStraightToTheLoadQuestion) {
  ScratchDirectory dir;
  CopyExample("portal");
  const test_support::ProgramRun run = RunBuiltProgram("KVENTRY", "1\nT\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            MenuScreen() + "\r\n\r\n" + Blanks(9) + "LOAD DATA IS COMPLETE. (T/F)-------> " + test_support::kStopText);
  for (const char* file : kModelFiles) {
    EXPECT_EQ(FileBytes(file), FileBytes(std::string(FRAME_EXAMPLES_DIR) + "/portal/" + file)) << file;
  }
}

// Every chain reads the title and size first and runs the sections from
// the chosen one to the loads; with all counts 0 each section it runs
// leaves its file behind.
TEST(KventryMenu, EachOptionRunsItsChain) {
  struct Case {
    std::string option;
    std::vector<const char*> created;
  };
  const std::vector<const char*> all = {kJointFile, kMemberFile, kSectionFile, kMaterialFile, kRestraintFile};
  const Case cases[] = {
      {"1", all},
      {"", all},
      {"0", all},
      {"9", all},
      {"2", all},
      {"3", {kMemberFile, kSectionFile, kMaterialFile, kRestraintFile}},
      {"4", {kSectionFile, kMaterialFile, kRestraintFile}},
      {"5", {kMaterialFile, kRestraintFile}},
      {"6", {kRestraintFile}},
      {"7", {}},
      {"85", {}},  // only the first typed column counts
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    WriteRecords(kGeneralFile, {"    0", "    0    0    0    0    0    0    0"});
    const test_support::ProgramRun run = RunBuiltProgram("KVENTRY", Typed({c.option, "T"}));
    EXPECT_EQ(run.status, 0) << c.option << run.err;
    for (const char* file : all) {
      const bool expected = std::find(c.created.begin(), c.created.end(), file) != c.created.end();
      EXPECT_EQ(std::filesystem::exists(file), expected) << "option '" << c.option << "' " << file;
    }
    EXPECT_EQ(test_support::Occurrences(run.out, "LOAD DATA IS COMPLETE"), c.option == "85" ? 0u : 1u) << c.option;
  }
}

// --------------------------------------------------------- whole sessions

// The space frame of the examples typed row by row: the rows place each
// value in its typed columns, some numbers without a decimal point, some
// member fields left blank to repeat the row before.
struct SpaceFrameSession {
  Lines size = {
      "2", "SPACE FRAME WITH LINK, RIGID ENDS AND SPRING", "SETTLEMENT OF JOINT 6", "8", "9", "2", "1", "3", "0", "1"};
  Lines joints = {
      AtColumns({{1, "1"}}),
      AtColumns({{5, "2"}, {23, "100."}}),
      AtColumns({{4, "3"}, {7, "200000"}, {23, "100."}}),  // 3 decimals implied
      AtColumns({{1, "4"}, {7, "200."}}),
      AtColumns({{1, "5"}, {7, "200."}, {23, "100."}, {39, "150."}}),
      AtColumns({{1, "6"}, {7, "200."}, {39, "150."}}),
      AtColumns({{1, "7"}, {23, "100."}, {39, "150."}}),
      AtColumns({{1, "8"}, {7, "200."}, {39, "150."}}),
  };
  Lines members = {
      AtColumns({{1, "1"}, {8, "1"}, {16, "2"}, {24, "3"}, {32, "1"}, {39, "1"}}),
      AtColumns({{1, "2"}, {8, "2"}, {16, "3"}, {24, "5"}, {53, "1"}}),
      AtColumns({{1, "3"}, {8, "4"}, {16, "3"}, {24, "1"}}),
      AtColumns({{1, "4"}, {8, "3"}, {16, "5"}, {24, "4"}}),
      AtColumns({{1, "5"}, {8, "2"}, {16, "7"}, {24, "3"}, {32, "99"}}),
      AtColumns({{1, "6"}, {8, "7"}, {16, "5"}, {24, "6"}, {32, "1"}}),
      AtColumns({{1, "7"}, {8, "6"}, {16, "8"}, {24, "99"}, {32, "2"}}),
      AtColumns({{1, "8"}, {8, "8"}, {16, "5"}, {24, "7"}, {32, "1"}}),
      AtColumns({{1, "9"}, {8, "1"}, {16, "3"}, {24, "5"}, {46, ".1"}, {58, "50000"}}),  // rigid ends
  };
  Lines section1 = {AtColumns({{1, "1"}, {7, "20."}, {20, "500."}, {33, "400."}, {46, "8000000"}}),
                    AtColumns({{1, "5."}, {10, "6."}})};  // the other three points by symmetry
  Lines section2 = {AtColumns({{1, "2"}, {7, ".5"}, {20, ".1"}, {33, ".1"}, {46, ".1"}}), ""};
  Lines materials = {AtColumns({{1, "1"}, {7, "29000."}, {20, "11200."}, {33, ".3"}, {46, ".000283"}, {59, "36."}})};
  Lines restraints = {AtColumns({{1, "1"}, {8, "123456"}}), AtColumns({{1, "4"}, {8, "123456"}}),
                      AtColumns({{1, "6"}, {8, "123456"}, {24, "-.01"}})};
  Lines loads = {"F", "2",
                 // Case 1: self weight down, a side load at joint 3.
                 "SELF WEIGHT AND SIDE LOAD", AtColumns({{13, "-1."}}), "1", AtColumns({{1, "3"}, {7, "5."}}), "0",
                 // Case 2: three elements asked, one of them ALL DONE.
                 "SPAN LOADS", "", "0", "3",
                 // uniform on member 2
                 "2", "2", "Y", "0", "1.", "-.1",
                 // member 4: a type outside 1 to 4 is asked again, then ALL DONE
                 "4", "7", "4",
                 // point load on member 6 along local z
                 "6", "1", "Z", ".5", "-2."};
};

Lines Slice(const Lines& lines, std::size_t from, std::size_t to) {
  return Lines(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.begin() + static_cast<std::ptrdiff_t>(to));
}

void ExpectTheSpaceFrameExample() {
  for (const char* file : kModelFiles) {
    EXPECT_EQ(FileBytes(file), FileBytes(std::string(FRAME_EXAMPLES_DIR) + "/spaceframe/" + file)) << file;
  }
}

TEST(KventrySession, WholeModelTypedFromAnEmptyDirectoryIsAnalysed) {
  ScratchDirectory dir;
  const SpaceFrameSession s;
  const test_support::ProgramRun run =
      RunBuiltProgram("KVENTRY", Typed(Lines{"1"} + s.size + s.joints + s.members + s.section1 + s.section2 +
                                       s.materials + s.restraints + s.loads));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(run.out.ends_with(test_support::kStopText));
  ExpectTheSpaceFrameExample();

  const test_support::ProgramRun stiff = RunBuiltProgram("KVSTIFF");
  EXPECT_EQ(stiff.status, 0) << stiff.out << stiff.err;
  EXPECT_TRUE(std::filesystem::exists("KVTMP.G2"));
}

// The same model over five runs, each cut short by the end of the input:
// the joints after row 4, the members at the boundary of the rigid-end
// table, the sections after a section row without its stress row, the
// restraints after one row. Each next run resumes where the last stopped.
TEST(KventrySession, InterruptedSessionsResumeEverySection) {
  ScratchDirectory dir;
  const SpaceFrameSession s;
  const std::string endOfInput = "\r\nrun-time error F6501: READ(CON)\r\n- end of file encountered\r\n";
  const Lines runs[] = {
      Lines{"1"} + s.size + Slice(s.joints, 0, 4),
      Lines{"1"} + Slice(s.joints, 4, 8) + Slice(s.members, 0, 8),
      Lines{"1"} + Slice(s.members, 8, 9) + s.section1 + Slice(s.section2, 0, 1),
      Lines{"1"} + s.section2 + s.materials + Slice(s.restraints, 0, 1),
  };
  // What each run left in the file of the section it was cut short in.
  const std::pair<const char*, std::size_t> left[] = {
      {kJointFile, 4}, {kMemberFile, 8}, {kSectionFile, 3}, {kRestraintFile, 1}};
  std::vector<std::string> screens;
  for (std::size_t r = 0; r < std::size(runs); ++r) {
    const test_support::ProgramRun run = RunBuiltProgram("KVENTRY", Typed(runs[r]));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(ReportBody(run.err), endOfInput);
    EXPECT_NE(ReportedSourceLine(run.err).find("Ask"), std::string::npos) << run.err;
    EXPECT_EQ(Records(left[r].first).size(), left[r].second) << left[r].first;
    screens.push_back(run.out.substr(MenuScreen().size()));
  }
  const test_support::ProgramRun last =
      RunBuiltProgram("KVENTRY", Typed(Lines{"1"} + Slice(s.restraints, 1, 3) + s.loads));
  EXPECT_EQ(last.status, 0) << last.err;
  ExpectTheSpaceFrameExample();

  // Run 2 echoes joint 4 under the joint guide line and asks row 5.
  const std::string jointGuide = Blanks(4) + "+---+ +-------------+ +-------------+ +-------------+";
  EXPECT_NE(screens[1].find(jointGuide + "\r\n" + Blanks(4) + "    4" + Blanks(9) + "200.000" + Blanks(12) + ".000" +
                            Blanks(12) + ".000\r\n--->"),
            std::string::npos);
  // Run 3 starts on the rigid-end table with no echo: the file held the
  // eight ordinary members.
  EXPECT_EQ(screens[2].substr(0, 100).find(Blanks(7) + std::string(ClearScreenText) + "\r\n\r\n" + Blanks(9) +
                                           "*** DEFINE RIGID ELEMENTS ***"),
            0u);
  EXPECT_EQ(test_support::Occurrences(screens[2], "DEFINE BEAM ELEMENTS"), 0u);
  EXPECT_NE(screens[2].find(" +--+  +----+  +----+  +----+  +---+  +---+  +--------+  +--------+\r\n--->"),
            std::string::npos);
  // Run 4 echoes section 1 and asks section 2 again under the first heading.
  const std::string sectionEcho =
      Blanks(4) + "    1" + "    .2000E+02" + "    .5000E+03" + "    .4000E+03" + "    .8000E+03\r\n--->";
  EXPECT_NE(screens[3].find(sectionEcho), std::string::npos);
  EXPECT_EQ(test_support::Occurrences(screens[3], "*** DEFINE SECTION PROPERTIES ***"), 1u);
}

// Killed from outside, the data entry leaves every row typed so far in its
// file; the next run echoes the last of them and goes on after it.
TEST(KventrySession, KilledSessionKeepsEveryRowTyped) {
  ScratchDirectory dir;
  const SpaceFrameSession s;
  {
    test_support::EntryOnPipe entry;
    entry.type(Typed(Lines{"1"} + s.size + Slice(s.joints, 0, 3)));
    EXPECT_TRUE(test_support::Eventually([] { return Records(kJointFile).size() == 3; }));
    entry.kill();
  }
  EXPECT_EQ(Records(kGeneralFile).size(), 4u);
  EXPECT_EQ(Records(kJointFile),
            (Lines{"    1      .000      .000      .000    1", "    2      .000   100.000      .000    2",
                   "    3   200.000   100.000      .000    3"}));
  const test_support::ProgramRun resumed = RunBuiltProgram("KVENTRY", "2\n");
  EXPECT_NE(resumed.out.find(Blanks(4) + "    3" + Blanks(9) + "200.000" + Blanks(9) + "100.000" + Blanks(12) +
                             ".000\r\n--->"),
            std::string::npos);
}

// On a terminal that a program reading single keys left without echo and
// line editing, the data entry reads whole echoed lines, Enter ending them,
// and leaves the terminal as it found it.
TEST(KventryTerminal, LinesAreTypedAndEchoedOnATerminalLeftInRawMode) {
  ScratchDirectory dir;
  test_support::EntryOnTerminal entry;
  ASSERT_TRUE(entry.waitFor("ENTER OPTION------------> "));
  entry.press("8\r");
  EXPECT_TRUE(entry.waitFor(test_support::kStopText));
  EXPECT_EQ(entry.exitStatus(), 0);
  EXPECT_NE(entry.shown().find("ENTER OPTION------------> 8\r\nStop - Program terminated."), std::string::npos)
      << entry.shown();
  termios after{};
  ASSERT_EQ(::tcgetattr(entry.master(), &after), 0);
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO), 0u);
}

// Started below eight lines of output, the title screen stands on the first
// rows, as after the console's clear. The colours it set end with it, by
// the option that stops it or by Ctrl-C.
TEST(KventryTerminal, TheTitleScreenStartsAtTheTopAndTheColoursEndWithTheProgram) {
  ScratchDirectory dir;
  test_support::WriteFile("start", std::string("#!/bin/sh\nfor i in 1 2 3 4 5 6 7 8; do echo line $i; done\nexec ") +
                                       FRAME_BIN_DIR + "/KVENTRY\n");
  ::chmod("start", 0755);
  for (const std::string ending : {"8\r", "\x03"}) {
    frame::test_support::PtySession session((dir.path() / "start").string(), {});
    ASSERT_TRUE(session.waitForText("ENTER OPTION------------> ")) << session.screen().dump();
    const frame::test_support::VirtualScreen& s = session.screen();
    EXPECT_EQ(s.text(1, 17, 57), "*** INPUT DATA FOR 3-D FRAME ANALYSIS ***") << s.dump();
    EXPECT_EQ(s.text(2, 22, 37), "*** Kestrane ***");
    EXPECT_EQ(s.text(3, 30, 42), "Version  3.10");
    EXPECT_EQ(s.text(17, 15, 40), "ENTER OPTION------------> ");
    EXPECT_FALSE(s.holds("line"));
    session.send(ending);
    EXPECT_EQ(session.waitForExit(), ending == "8\r" ? 0 : 128 + SIGINT);
    const std::string& all = session.transcript();
    EXPECT_EQ(all.substr(all.size() - 4), "\x1b[0m") << all;
  }
}

// The whole model typed ahead at a terminal, Enter as a CR.
TEST(KventryTerminal, WholeModelTypedAtATerminal) {
  ScratchDirectory dir;
  const SpaceFrameSession s;
  test_support::EntryOnTerminal entry;
  ASSERT_TRUE(entry.waitFor("ENTER OPTION------------> "));
  std::string keys = Typed(Lines{"1"} + s.size + s.joints + s.members + s.section1 + s.section2 + s.materials +
                           s.restraints + s.loads);
  std::replace(keys.begin(), keys.end(), '\n', '\r');
  entry.press(keys);
  EXPECT_TRUE(entry.waitFor(test_support::kStopText));
  EXPECT_EQ(entry.exitStatus(), 0);
  ExpectTheSpaceFrameExample();
}

// ----------------------------------------------------------------- reports

// A failed statement ends the run with the report that names the line of
// that statement in the data entry's source; the files keep what was
// written before it.
TEST(KventryReport, NamesTheFailingStatementAndKeepsTheFiles) {
  struct Case {
    const char* what;
    Lines general;  // "KVMOD.GEN" before the run, if any
    bool loadFile;  // "KVMOD.LDS" there before the run
    Lines typed;
    std::string report;     // after the source-line prefix
    std::string statement;  // part of the source line named
  };
  const Lines oneJoint = {"    1", "T", "    2    0    0    0    0    0    0"};
  const Case cases[] = {
      {"letter in a co-ordinate",
       oneJoint,
       false,
       {"2", AtColumns({{1, "1"}}), AtColumns({{1, "2"}, {7, "1.5x"}})},
       "\r\nrun-time error F6103: READ(CON)\r\n- invalid real number\r\n",
       "AskRow(e, screens.input, row)"},
      {"letter in a count",
       {},
       false,
       {"1", "1", "TITLE", "1O"},
       "\r\nrun-time error F6101: READ(CON)\r\n- invalid character in integer field\r\n",
       "s.NJ"},
      {"joint number beyond 16 bits",
       oneJoint,
       false,
       {"2", "99999"},
       "\r\nrun-time error F6100: READ(CON)\r\n- integer value out of range\r\n",
       "AskRow(e, screens.input, row)"},
      {"answer neither T nor F",
       oneJoint,
       false,
       {"7", "X"},
       "\r\nrun-time error F6507: READ(CON)\r\n- invalid logical field\r\n",
       "Ask(e, answer"},
      {"load file already there",
       oneJoint,
       true,
       {"7", "F"},
       "\r\nrun-time error F6415: OPEN(KVMOD.LDS)\r\n- file already exists\r\n",
       "Open(e, kLoadUnit, kLoadFile"},
      {"short title and size file",
       {"    1", "T"},
       false,
       {"7"},
       "\r\nrun-time error F6501: READ(KVMOD.GEN)\r\n- end of file encountered\r\n",
       "Get(e, kGeneralUnit, s)"},
      {"ordinary members beyond 16 bits",
       {"    0", "    032767    0    0    0    0   -1"},
       false,
       {"7"},
       "\r\nrun-time error F6099: READ(KVMOD.GEN)\r\n- integer overflow\r\n",
       "Checked16(s.NM - s.NRIG"},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    if (!c.general.empty()) WriteRecords(kGeneralFile, c.general);
    if (c.loadFile) WriteRecords(kLoadFile, {"    0"});
    const test_support::ProgramRun run = RunBuiltProgram("KVENTRY", Typed(c.typed));
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(ReportBody(run.err), c.report) << c.what;
    EXPECT_NE(ReportedSourceLine(run.err).find(c.statement), std::string::npos) << c.what << ": " << run.err;
    if (c.loadFile) {
      EXPECT_EQ(Records(kLoadFile), Lines{"    0"}) << c.what;
    }
  }
}

// A bad field leaves the rows before it in the file, and the next run
// resumes after them; a bad count leaves a title file that every later run
// stops on until it is removed.
TEST(KventryReport, FilesLeftByABadFieldAreResumed) {
  ScratchDirectory dir;
  WriteRecords(kGeneralFile, {"    1", "T", "    2    0    0    0    0    0    0"});
  RunBuiltProgram("KVENTRY", Typed({"2", AtColumns({{1, "1"}, {7, "1."}}), AtColumns({{1, "2"}, {7, "x"}})}));
  EXPECT_EQ(Records(kJointFile), Lines{"    1     1.000      .000      .000    1"});
  const test_support::ProgramRun resumed =
      RunBuiltProgram("KVENTRY", Typed({"2", AtColumns({{1, "2"}, {7, "2."}}), "T"}));
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(Records(kJointFile),
            (Lines{"    1     1.000      .000      .000    1", "    2     2.000      .000      .000    2", "    0"}));

  ScratchDirectory again;
  RunBuiltProgram("KVENTRY", Typed({"1", "1", "FIRST TITLE", "1O"}));
  EXPECT_EQ(Records(kGeneralFile), (Lines{"    1", "FIRST TITLE" + Blanks(53)}));
  const test_support::ProgramRun next = RunBuiltProgram("KVENTRY", "1\n");
  EXPECT_EQ(ReportBody(next.err), "\r\nrun-time error F6501: READ(KVMOD.GEN)\r\n- end of file encountered\r\n");
}

}  // namespace
}  // namespace frame::entry
