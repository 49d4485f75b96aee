// KVMENU as a person uses it: the built program on a pseudo-terminal, keys
// typed, the screen read back. The suite's programs are stood in for by
// small programs that note that they ran, or are the real ones.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>

#include "platform/graphics/picture_file.h"
#include "platform/terminal/printer_device.h"
#include "tests/support/menu_support.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/test_support.h"

namespace frame::menu {
namespace {

using test_support::FileBytes;
using test_support::HighlightedItems;
using test_support::NumberedLines;
using test_support::PageRowsBlank;
using test_support::PtySession;
using test_support::ScratchDirectory;
using test_support::VirtualScreen;
using test_support::WriteFile;
namespace fs = std::filesystem;

constexpr const char* kUp = "\x1b[A";
constexpr const char* kDown = "\x1b[B";

bool MenuShown(const VirtualScreen& s) {
  return s.rowHolds(2, "3-D FINITE ELEMENT FRAME ANALYSIS") && s.rowHolds(17, " 6  EXIT ") &&
         s.text(24, 1, 1) == "\u2588";
}

// The menu in a scratch directory, with stand-in programs in "bin" that note
// their names in "log" and write one line on the screen. The menu and our
// interpreter are installed in "bin" too: the interpreter takes the suite's
// programs from its own directory.
class MenuTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory("bin");
    for (const char* program : {"KVMENU", "KVCMD"}) {
      fs::copy_file(std::string(FRAME_BIN_DIR) + "/" + program, fs::path("bin") / program);
    }
  }

  void StandIn(const std::string& name, const std::string& more = {}) {
    const std::string path = "bin/" + name;
    WriteFile(path, "#!/bin/sh\necho " + name + " >> log\nprintf '" + name + " RAN\\r\\n'\n" + more);
    ::chmod(path.c_str(), 0755);
  }

  // The built program installed beside the menu, as where the suite is.
  void Install(const char* program) {
    fs::copy_file(std::string(FRAME_BIN_DIR) + "/" + program, fs::path("bin") / program);
  }

  std::string SearchPath() const { return (dir_.path() / "bin").string() + ":/usr/bin:/bin"; }

  void Start(std::vector<std::string> environment = {}) {
    environment.insert(environment.begin(), {"PATH=" + SearchPath(), "COMSPEC", "TERM=xterm"});
    session_ = std::make_unique<PtySession>((dir_.path() / "bin/KVMENU").string(), environment);
    ASSERT_TRUE(WaitForMenuOnItem(1)) << screen().dump();
  }

  bool WaitForMenuOnItem(int item) {
    return session_->waitUntil(
        [item](const VirtualScreen& s) { return MenuShown(s) && HighlightedItems(s) == std::vector<int>{item}; });
  }

  // Waits until the analysis run is over: item 1 highlighted again and the
  // message rows blank.
  bool WaitForRunEnd() {
    return session_->waitUntil([](const VirtualScreen& s) {
      if (HighlightedItems(s) != std::vector<int>{1}) return false;
      for (int row = 19; row <= 23; ++row) {
        if (!s.blank(row, 1, 78, 1)) return false;
      }
      return true;
    });
  }

  void Type(std::string_view keys) { session_->send(keys); }
  const VirtualScreen& screen() const { return session_->screen(); }
  std::string Log() const { return fs::exists("log") ? FileBytes("log") : std::string(); }

  // The terminal is in its own modes again: line editing, echo, the cursor
  // shown, its own colours.
  void ExpectTerminalRestored() {
    const termios modes = session_->modes();
    EXPECT_TRUE(modes.c_lflag & ICANON);
    EXPECT_TRUE(modes.c_lflag & ECHO);
    EXPECT_TRUE(modes.c_iflag & ICRNL);
    EXPECT_TRUE(screen().cursorVisible());
    const std::string& all = session_->transcript();
    EXPECT_NE(all.rfind("\x1b[0m"), std::string::npos);
    EXPECT_GT(all.rfind("\x1b[0m"), all.rfind("\x1b[0;"));
  }

  ScratchDirectory dir_;
  std::unique_ptr<PtySession> session_;
};

TEST_F(MenuTest, TheMenuScreenAndTheArrowKeys) {
  Start();
  const VirtualScreen& s = screen();
  EXPECT_EQ(s.text(2), std::string(23, ' ') + "3-D FINITE ELEMENT FRAME ANALYSIS" + std::string(24, ' '));
  EXPECT_EQ(s.cell(2, 30).foreground, 14);
  EXPECT_EQ(s.cell(2, 30).background, 7);
  const auto& items = test_support::kMainMenuItems;
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(s.text(test_support::kMenuItemRows[i], 26, 25 + static_cast<int>(std::string(items[i]).size())),
              items[i]);
  }
  for (int c = 1; c <= 80; ++c) EXPECT_FALSE(s.cell(25, c).written);
  EXPECT_EQ(s.scrolls(), 0);
  EXPECT_FALSE(s.cursorVisible());

  // Holding Down steps through every item and wraps; one item at a time.
  for (const int expected : {2, 3, 4, 5, 6, 1}) {
    Type(kDown);
    ASSERT_TRUE(WaitForMenuOnItem(expected)) << s.dump();
  }
  Type(kUp);
  ASSERT_TRUE(WaitForMenuOnItem(6));
  // Keys that mean nothing leave it there.
  Type("0789x\x1b[C\x1b[D\x1bOP\x1b");
  session_->settle(200);
  EXPECT_EQ(HighlightedItems(s), std::vector<int>{6});
}

TEST_F(MenuTest, EnterAfterUpExitsThroughVokAndClsWithStatusZero) {
  Start();
  Type(kUp);
  ASSERT_TRUE(WaitForMenuOnItem(6));
  Type("\r");
  // VOK is not there: the interpreter says so, and the menu ends all the same.
  EXPECT_EQ(session_->waitForExit(), 0);
  EXPECT_NE(session_->transcript().find("Bad command or file name"), std::string::npos);
  EXPECT_NE(session_->transcript().find("\x1b[2J"), std::string::npos);
  ExpectTerminalRestored();
}

TEST_F(MenuTest, VokRunsOnExitWhenItIsThere) {
  StandIn("VOK");
  Start();
  Type("6");
  EXPECT_EQ(session_->waitForExit(), 0);
  EXPECT_EQ(Log(), "VOK\n");
}

TEST_F(MenuTest, TheAnalysisRunsEveryStageInOrderAndDeletesTheScratchFiles) {
  StandIn("KVSTIFF", "echo x > KVTMP.G2\necho x > KVTMP.EST\n");
  StandIn("KVLOADS");
  StandIn("KVELIM", "echo x > KVTMP.STO\n");
  StandIn("KVFORCES", "echo REPORT > KVSTIFF.OUT\n");
  WriteFile("KVMOD.GEN", "kept");
  Start();
  Type("3");
  ASSERT_TRUE(WaitForRunEnd()) << screen().dump();
  EXPECT_EQ(Log(), "KVSTIFF\nKVLOADS\nKVELIM\nKVFORCES\n");
  for (const char* gone : {"KVTMP.G2", "KVTMP.EST", "KVTMP.STO"}) EXPECT_FALSE(fs::exists(gone)) << gone;
  EXPECT_TRUE(fs::exists("KVMOD.GEN"));
  EXPECT_EQ(FileBytes("KVSTIFF.OUT"), "REPORT\n");
  EXPECT_FALSE(screen().holds("hit any key"));
  // Not drawn again: columns 79 and 80 of the message rows still show the
  // background, item 3 is plain again and item 1 is highlighted.
  const VirtualScreen& s = screen();
  for (int row = 19; row <= 23; ++row) EXPECT_EQ(s.text(row, 79, 80), "\u2588\u2588") << row;
  EXPECT_EQ(s.cell(11, 26).foreground, 15);
  EXPECT_EQ(s.cell(11, 26).background, 1);
  // Enter then takes item 1.
  StandIn("KVENTRY");
  Type("\r");
  ASSERT_TRUE(session_->waitUntil([&](const VirtualScreen&) { return Log().find("KVENTRY") != std::string::npos; }));
}

TEST_F(MenuTest, TheAnalysisStopsAtTheFirstStageThatFailsAndStillDeletesTheScratchFiles) {
  // The stand-in notes a report still there when it starts.
  StandIn("KVSTIFF", "test -e KVSTIFF.OUT && echo STALE >> log\necho x > KVTMP.G2\necho x > KVTMP.EST\nexit 1\n");
  StandIn("KVLOADS");
  StandIn("KVELIM");
  StandIn("KVFORCES");
  WriteFile("KVSTIFF.OUT", "THE REPORT OF AN EARLIER RUN\r\n");
  Start();
  Type("3");
  ASSERT_TRUE(session_->waitForText("KVSTIFF ended with exit status 1 - hit any key for the menu")) << screen().dump();
  EXPECT_TRUE(screen().holds("KVSTIFF RAN"));
  session_->settle(500);
  EXPECT_TRUE(screen().holds("KVSTIFF ended with exit status 1 - hit any key for the menu"));
  Type(" ");
  ASSERT_TRUE(session_->waitUntil([](const VirtualScreen& s) {
    return MenuShown(s) && HighlightedItems(s) == std::vector<int>{1} && !s.holds("KVSTIFF");
  })) << screen().dump();
  EXPECT_EQ(Log(), "KVSTIFF\n");
  for (const char* gone : {"KVTMP.G2", "KVTMP.EST", "KVSTIFF.OUT"}) EXPECT_FALSE(fs::exists(gone)) << gone;
  // Drawn again: the message rows show the background.
  for (int row = 19; row <= 23; ++row) EXPECT_EQ(screen().text(row, 1, 2), "\u2588\u2588") << row;
}

// A command that fails leaves what it wrote, and a line of ours below it
// names the command and waits for a key; keys typed before that line are
// not taken for it. The key brings the whole menu back, and a failed check
// shows no error list.
TEST_F(MenuTest, AFailedCommandStaysOnTheScreenUntilAKey) {
  struct Case {
    const char* keys;
    const char* program;
    const char* script;
    const char* shown;
    const char* line;
  };
  const Case cases[] = {
      {"1", "KVENTRY", "printf 'KVENTRY(494) : run-time error F6101: READ(CON)\\r\\n' >&2\nexit 1\n",
       "KVENTRY(494) : run-time error F6101: READ(CON)", "KVENTRY ended with exit status 1"},
      {"2", "KVVERIFY", "printf 'CANNOT CHECK\\r\\n'\nexit 3\n", "CANNOT CHECK", "KVVERIFY ended with exit status 3"},
      {"4", "KVDRAW", "kill -SEGV $$\n", "KVDRAW RAN", "KVDRAW ended by signal 11"},
      // The interpreter's word follows the sub-menu's last row, where the
      // cursor stands, and wraps.
      {"51", nullptr, "", "found - KVSTIFF.OUT", "TYPE KVSTIFF.OUT>PRN ended with exit status 1"},
  };
  WriteFile("ERRORS.FEA", "AN EARLIER ERROR LIST\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    if (c.program != nullptr) StandIn(c.program, c.script);
    Start();
    Type(c.keys);
    Type("x");
    const std::string line = std::string(c.line) + " - hit any key for the menu";
    ASSERT_TRUE(session_->waitForText(line)) << screen().dump();
    const VirtualScreen& s = screen();
    int shownRow = 0, lineRow = 0;
    for (int row = 1; row <= 25; ++row) {
      if (s.rowHolds(row, c.shown)) shownRow = row;
      if (s.rowHolds(row, line)) lineRow = row;
    }
    EXPECT_GT(shownRow, 0) << s.dump();
    EXPECT_GT(lineRow, shownRow) << s.dump();
    EXPECT_EQ(s.cell(lineRow, 1).foreground, 15);
    EXPECT_EQ(s.cell(lineRow, 1).background, 1);
    session_->settle(600);
    EXPECT_TRUE(s.rowHolds(lineRow, line)) << s.dump();
    Type(" ");
    ASSERT_TRUE(session_->waitUntil([&](const VirtualScreen& v) { return MenuShown(v) && !v.holds(line); }))
        << s.dump();
    ASSERT_TRUE(WaitForMenuOnItem(1));
    EXPECT_FALSE(session_->transcript().find("AN EARLIER ERROR LIST") != std::string::npos);
    session_.reset();
  }
}

// The data entry that stops on a letter typed for its option: its title
// screen stood on the first rows, its report stays below it with our line,
// and the colours it set were reset before the line.
TEST_F(MenuTest, TheDataEntryThatFailsIsReadAndItsScreenStartedAtTheTop) {
  Install("KVENTRY");
  Start();
  Type("1");
  ASSERT_TRUE(session_->waitForText("ENTER OPTION------------> ")) << screen().dump();
  EXPECT_EQ(screen().text(1, 17, 57), "*** INPUT DATA FOR 3-D FRAME ANALYSIS ***") << screen().dump();
  Type("x\r");
  const std::string line = "KVENTRY ended with exit status 1 - hit any key for the menu";
  ASSERT_TRUE(session_->waitForText(line)) << screen().dump();
  EXPECT_TRUE(
      std::regex_search(screen().dump(), std::regex("KVENTRY\\([0-9]+\\) : run-time error F6101: READ\\(CON\\)")))
      << screen().dump();
  const std::string& all = session_->transcript();
  const std::size_t report = all.find("run-time error F6101");
  EXPECT_NE(all.find("\x1b[0m", report), std::string::npos);
  EXPECT_LT(all.find("\x1b[0m", report), all.find(line));
  session_->settle(400);
  Type(" ");
  ASSERT_TRUE(WaitForMenuOnItem(1));
  EXPECT_FALSE(screen().holds("F6101"));
}

// A model whose member names a missing section: the stiffness stage refuses
// it, the report of the earlier run is gone, so the report item finds none,
// and no later stage ran.
TEST_F(MenuTest, ARefusedModelLeavesNoReportOfAnEarlierRun) {
  test_support::CopyExample("cantilever");
  std::string members = FileBytes("KVMOD.MEM");
  members.replace(20, 5, "    7");
  WriteFile("KVMOD.MEM", members);
  WriteFile("KVSTIFF.OUT", "THE REPORT OF AN EARLIER RUN\r\n");
  Install("KVSTIFF");
  StandIn("KVLOADS");
  StandIn("KVELIM");
  StandIn("KVFORCES");
  Start();
  Type("3");
  ASSERT_TRUE(session_->waitForText("KVSTIFF ended with exit status 1 - hit any key for the menu")) << screen().dump();
  EXPECT_TRUE(screen().holds("MEMBER 1: SECTION 7 IS NOT IN KVMOD.BEM")) << screen().dump();
  EXPECT_FALSE(fs::exists("KVSTIFF.OUT"));
  session_->settle(400);
  Type(" ");
  ASSERT_TRUE(WaitForMenuOnItem(1));
  EXPECT_EQ(Log(), "");
  for (const auto& entry : fs::directory_iterator(".")) {
    EXPECT_NE(entry.path().filename().string().rfind("KVTMP.", 0), 0u) << entry.path();
  }
  Type("52");
  ASSERT_TRUE(session_->waitForText("File not found in module KVMENU")) << screen().dump();
  EXPECT_FALSE(screen().holds("EARLIER RUN"));
}

// Programs of the suite's names in the model's folder never run, not even
// with the current directory on the search path.
TEST_F(MenuTest, ProgramsOfTheModelDirectoryNeverRun) {
  for (const char* program : {"KVENTRY", "KVSTIFF", "VOK"}) {
    WriteFile(program, "#!/bin/sh\ntouch HACKED\n");
    ::chmod(program, 0755);
  }
  StandIn("KVSTIFF", "exit 1\n");
  Start({"PATH=.:" + SearchPath()});
  Type("1");
  ASSERT_TRUE(session_->waitForText("KVENTRY ended with exit status 1")) << screen().dump();
  EXPECT_TRUE(screen().holds("Bad command or file name"));
  session_->settle(400);
  Type(" ");
  ASSERT_TRUE(WaitForMenuOnItem(1));
  Type("3");
  ASSERT_TRUE(session_->waitForText("KVSTIFF ended with exit status 1")) << screen().dump();
  session_->settle(400);
  Type(" ");
  ASSERT_TRUE(WaitForMenuOnItem(1));
  Type("6");
  EXPECT_EQ(session_->waitForExit(), 0);
  EXPECT_EQ(Log(), "KVSTIFF\n");
  EXPECT_FALSE(fs::exists("HACKED"));
}

// The plot over the terminal: the question screen after a drawing does not
// name that drawing's picture, which shows another screen.
TEST_F(MenuTest, ThePlotOverTheTerminalNamesOnlyThePictureOnTheScreen) {
  WriteFile("KVMOD.GEN", "    1\r\nBOX\r\n    2    1    1    1    1    0    0\r\n");
  WriteFile("KVMOD.NOD",
            "    1     0.000     0.000     0.000    1\r\n    2    10.000     5.000     0.000    2\r\n    0\r\n");
  WriteFile("KVMOD.MEM", "    1    1    2    1    1    1    0    0\r\n");
  Install("KVDRAW");
  Start({"DISPLAY"});
  Type("4");
  ASSERT_TRUE(session_->waitForText("3-D PLOT ROUTINE")) << screen().dump();
  Type("1");
  ASSERT_TRUE(session_->waitForText("<CR> = CONT: Q = END: P = PLOT --> ")) << screen().dump();
  if (platform::PictureFilesBuilt()) {
    EXPECT_TRUE(screen().rowHolds(1, "PLOT: KVPLOT01.PNG")) << screen().dump();
  }
  Type("q");
  ASSERT_TRUE(session_->waitForText(" 6  EXIT "));
  Type("4");
  ASSERT_TRUE(session_->waitForText("* ENTER NODE & VIEW DIRECTION ---> ")) << screen().dump();
  EXPECT_FALSE(screen().holds("PLOT:")) << screen().dump();
  Type("\r");
  ASSERT_TRUE(session_->waitForText("3-D PLOT ROUTINE"));
  Type("6");
  ASSERT_TRUE(session_->waitUntil([](const VirtualScreen& v) { return MenuShown(v) && !v.holds("PLOT ROUTINE"); }))
      << screen().dump();
  ASSERT_TRUE(WaitForMenuOnItem(1));
}

TEST_F(MenuTest, ProgramsWriteFromRowTwenty) {
  StandIn("KVENTRY", "sleep 5\n");
  Start();
  Type("1");
  ASSERT_TRUE(session_->waitForText("KVENTRY RAN"));
  EXPECT_TRUE(screen().rowHolds(20, "KVENTRY RAN")) << screen().dump();
  // The program has the terminal in its own modes, and the menu behind it.
  EXPECT_TRUE(session_->modes().c_lflag & ICANON);
  EXPECT_TRUE(screen().cursorVisible());
  EXPECT_TRUE(screen().rowHolds(2, "3-D FINITE ELEMENT FRAME ANALYSIS"));
  // Ctrl-C stops the program, not the menu, which draws itself again.
  Type("\x03");
  ASSERT_TRUE(session_->waitUntil([](const VirtualScreen& s) { return !s.rowHolds(20, "KVENTRY RAN"); }));
  ASSERT_TRUE(WaitForMenuOnItem(1));
  EXPECT_FALSE(session_->exited());
}

TEST_F(MenuTest, TheWholeAnalysisOfAnExampleThenItsReport) {
  test_support::CopyExample("spaceframe");
  session_ = std::make_unique<PtySession>(
      std::string(FRAME_BIN_DIR) + "/KVMENU",
      std::vector<std::string>{"PATH=" + std::string(FRAME_BIN_DIR) + ":/usr/bin:/bin", "COMSPEC", "TERM=xterm"});
  ASSERT_TRUE(WaitForMenuOnItem(1));
  Type("3");
  ASSERT_TRUE(WaitForRunEnd()) << screen().dump();
  EXPECT_NE(session_->transcript().find("PROBLEM NBAND"), std::string::npos);
  EXPECT_EQ(session_->transcript().find("Bad command or file name"), std::string::npos);
  for (const auto& entry : fs::directory_iterator(".")) {
    EXPECT_NE(entry.path().filename().string().rfind("KVTMP.", 0), 0u) << entry.path();
  }
  ASSERT_TRUE(fs::exists("KVSTIFF.OUT"));

  // On the screen: the title line "SPACE FRAME WITH LINK, RIGID ENDS AND
  // SPRING" is two fields, each on its own row without its leading blanks.
  Type("5");
  ASSERT_TRUE(session_->waitForText(" (2) FOR SCREEN    "));
  Type("2");
  ASSERT_TRUE(session_->waitForText("SETTLEMENT OF JOINT 6")) << screen().dump();
  EXPECT_TRUE(screen().holds("Page   1"));
  int title = 0;
  for (int row = 1; row <= 20 && title == 0; ++row) {
    if (screen().text(row, 1, 21) == "SPACE FRAME WITH LINK") title = row;
  }
  ASSERT_GT(title, 0) << screen().dump();
  EXPECT_EQ(screen().text(title + 1, 1, 21), "RIGID ENDS AND SPRING");
  // A key per page, the empty last one included, brings the menu back.
  for (int page = 0; page < 40 && !MenuShown(screen()); ++page) {
    Type(" ");
    session_->settle(30);
  }
  ASSERT_TRUE(WaitForMenuOnItem(1));

  // On paper: the report as it stands.
  Type("5");
  ASSERT_TRUE(session_->waitForText(" (1) FOR HARD COPY "));
  Type("1");
  ASSERT_TRUE(session_->waitUntil([](const VirtualScreen& s) { return !s.rowHolds(14, "HARD COPY"); }));
  ASSERT_TRUE(WaitForMenuOnItem(1));
  EXPECT_EQ(FileBytes(std::string(platform::kPrinterSpoolFile)), FileBytes("KVSTIFF.OUT"));
}

TEST_F(MenuTest, TheErrorListInPagesOfTwentyLines) {
  StandIn("KVVERIFY");
  WriteFile("ERRORS.FEA", NumberedLines(1, 40));
  Start();
  Type("2");
  ASSERT_TRUE(session_->waitUntil([](const VirtualScreen& s) {
    return s.text(1, 1, 8) == "LINE 1  " && s.text(20, 1, 8) == "LINE 20 ";
  })) << screen().dump();
  EXPECT_EQ(Log(), "KVVERIFY\n");
  EXPECT_EQ(screen().text(10, 1, 8), "LINE 10 ");
  EXPECT_TRUE(PageRowsBlank(screen(), 21));
  Type(" ");
  ASSERT_TRUE(session_->waitUntil(
      [](const VirtualScreen& s) { return s.text(1, 1, 8) == "LINE 21 " && s.text(20, 1, 8) == "LINE 40 "; }));
  EXPECT_TRUE(PageRowsBlank(screen(), 21));
  // A third, empty page waits for its own key.
  Type("\x1b[B");
  ASSERT_TRUE(session_->waitUntil([](const VirtualScreen& s) { return PageRowsBlank(s, 1); }));
  session_->settle(200);
  EXPECT_TRUE(PageRowsBlank(screen(), 1));
  Type("x");
  ASSERT_TRUE(WaitForMenuOnItem(1));
}

TEST_F(MenuTest, AnEmptyErrorListIsOneBlankPage) {
  StandIn("KVVERIFY");
  WriteFile("ERRORS.FEA", "");
  Start();
  Type("\x1b[B\r");
  ASSERT_TRUE(session_->waitUntil([](const VirtualScreen& s) { return PageRowsBlank(s, 1); })) << screen().dump();
  Type("\r");
  ASSERT_TRUE(WaitForMenuOnItem(1));
}

TEST_F(MenuTest, AFieldPastRowTwentyFourScrollsRowsOneToTwentyFour) {
  StandIn("KVVERIFY");
  WriteFile("ERRORS.FEA", NumberedLines(1, 19) + std::string(400, 'W') + "\r\n");
  Start();
  Type("2");
  ASSERT_TRUE(session_->waitUntil([](const VirtualScreen& s) { return s.scrolls() > 0; })) << screen().dump();
  session_->settle(200);
  // 19 lines, then 5 rows of W from row 20 to 24: the line end after them
  // moves rows 1 to 24 up by one. Row 25 keeps what it had.
  EXPECT_EQ(screen().scrolls(), 1);
  EXPECT_EQ(screen().text(1, 1, 8), "LINE 2  ");
  EXPECT_EQ(screen().text(18, 1, 8), "LINE 19 ");
  for (int row = 19; row <= 23; ++row) EXPECT_EQ(screen().text(row), std::string(80, 'W')) << row;
  EXPECT_TRUE(PageRowsBlank(screen(), 24));
  for (int c = 1; c <= 80; ++c) EXPECT_FALSE(screen().cell(25, c).written);
}

TEST_F(MenuTest, AMissingErrorListStopsTheMenuWithFileNotFound) {
  StandIn("KVVERIFY");
  Start();
  Type("2");
  ASSERT_TRUE(session_->waitForText("Hit any key to return to system")) << screen().dump();
  const std::string& all = session_->transcript();
  // (The terminal adds a CR to every line end it is sent.)
  EXPECT_TRUE(
      std::regex_search(all, std::regex("\r+\nFile not found in module KVMENU   at address [0-9A-F]{4}:[0-9A-F]{4}\r+\n"
                                        "\r+\nHit any key to return to system")));
  // Keys typed in the first moments of the halt are not taken.
  Type("q");
  session_->settle(600);
  EXPECT_FALSE(session_->exited());
  Type("q");
  EXPECT_EQ(session_->waitForExit(), 0);
  ExpectTerminalRestored();
}

TEST_F(MenuTest, TheViewPrintMenuTakesOnlyOneTwoOrThree) {
  StandIn("KVENTRY");
  Start();
  Type("5");
  ASSERT_TRUE(session_->waitForText(" (3) NONE          "));
  const VirtualScreen& s = screen();
  EXPECT_EQ(s.text(14, 55, 73), " (1) FOR HARD COPY ");
  EXPECT_EQ(s.text(15, 55, 73), " (2) FOR SCREEN    ");
  EXPECT_EQ(s.cell(14, 55).foreground, 9);
  EXPECT_EQ(s.cell(14, 55).background, 7);
  Type(
      "\x1b\r\x1b[A\x1b[B"
      "40x");
  session_->settle(300);
  EXPECT_TRUE(s.rowHolds(16, " (3) NONE          "));
  EXPECT_EQ(Log(), "");
  Type("3");
  ASSERT_TRUE(WaitForMenuOnItem(1));
  for (int row = 14; row <= 16; ++row) EXPECT_TRUE(s.blank(row, 55, 74, 1)) << row;
  EXPECT_EQ(s.cell(15, 26).foreground, 15);
  EXPECT_EQ(s.cell(15, 26).background, 1);
  Type("\r");
  ASSERT_TRUE(session_->waitUntil([&](const VirtualScreen&) { return Log() == "KVENTRY\n"; }));
  ASSERT_TRUE(WaitForMenuOnItem(1));
}

TEST_F(MenuTest, HardCopyGoesToThePrinterSpoolFile) {
  const std::string report = "1\r\n FRAME ANALYSIS REPORT\r\n0 MEMBER  1,  2.5\r\n";
  WriteFile("KVSTIFF.OUT", report);
  Start();
  Type("5");
  ASSERT_TRUE(session_->waitForText(" (1) FOR HARD COPY "));
  Type("1");
  ASSERT_TRUE(session_->waitUntil([](const VirtualScreen& s) { return !s.rowHolds(14, "HARD COPY"); }));
  ASSERT_TRUE(WaitForMenuOnItem(1));
  EXPECT_EQ(FileBytes(std::string(platform::kPrinterSpoolFile)), report);
}

TEST_F(MenuTest, TheReportOnTheScreen) {
  WriteFile("KVSTIFF.OUT", " \"PORTAL FRAME\"\r\n 12,  3.5 ,x\r\n   FORCE \"X\"\r\n");
  Start();
  Type("5");
  ASSERT_TRUE(session_->waitForText(" (2) FOR SCREEN    "));
  Type("2");
  ASSERT_TRUE(session_->waitUntil([](const VirtualScreen& s) { return s.text(5, 1, 10) == "FORCE \"X\" "; }))
      << screen().dump();
  const char* const rows[] = {"PORTAL FRAME", "12", "3.5", "x", "FORCE \"X\""};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(screen().text(i + 1, 1, 12), (std::string(rows[i]) + std::string(12, ' ')).substr(0, 12));
  }
  Type("\r");
  ASSERT_TRUE(WaitForMenuOnItem(1));
}

TEST_F(MenuTest, CtrlCAtTheMenuGivesTheTerminalBack) {
  Start();
  Type("\x03");
  EXPECT_EQ(session_->waitForExit(), 128 + SIGINT);
  ExpectTerminalRestored();
}

TEST_F(MenuTest, AnInterpreterNamedByComspecGetsSlashCAndTheCommand) {
  WriteFile("interpreter", "#!/bin/sh\nprintf '%s|' \"$@\" >> log\necho >> log\n");
  ::chmod("interpreter", 0755);
  Start({"COMSPEC=" + (dir_.path() / "interpreter").string()});
  Type("1");
  ASSERT_TRUE(WaitForMenuOnItem(1));
  Type("6");
  EXPECT_EQ(session_->waitForExit(), 0);
  EXPECT_EQ(Log(), "/C|KVENTRY|\n/C|VOK|\n/C|CLS|\n");
}

TEST_F(MenuTest, AnInterpreterThatCannotStartStopsTheMenu) {
  Start({"COMSPEC=" + (dir_.path() / "missing").string()});
  Type("1");
  ASSERT_TRUE(session_->waitForText("Hit any key to return to system")) << screen().dump();
  EXPECT_NE(session_->transcript().find("Illegal function call in module KVMENU   at address "), std::string::npos);
  session_->settle(600);
  Type(" ");
  EXPECT_EQ(session_->waitForExit(), 0);
}

TEST_F(MenuTest, AClosedTerminalEndsTheMenu) {
  Start();
  session_->hangUp();
  EXPECT_GE(session_->waitForExit(), 0);
}

// With the standard streams redirected there is no terminal to wait at.
TEST(KvmenuRedirected, TheErrorHaltReportGoesToTheFileWithoutAKeyWait) {
  ScratchDirectory dir;
  // Item 5, then 2: the report that is not there.
  test_support::ProgramRun run = test_support::RunBuiltProgram("KVMENU", "52");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(std::regex_search(
      run.out, std::regex("\r\nFile not found in module KVMENU   at address [0-9A-F]{4}:[0-9A-F]{4}\r\n$")))
      << run.out;
  EXPECT_EQ(run.out.find("Hit any key"), std::string::npos);
  // No keys left: the menu's key wait meets the end of its input.
  run = test_support::RunBuiltProgram("KVMENU", "");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("\r\nInput past end of file in module KVMENU   at address "), std::string::npos);
}

TEST(KvmenuTmux, ATerminalOfItsOwnShowsTheSameMenu) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
  ScratchDirectory dir;
  const std::string server = "kvmenu-test-" + std::to_string(::getpid());
  const std::string tmux = "tmux -L " + server + " ";
  const std::string start = tmux + "new-session -d -x 80 -y 25 'env -u COMSPEC " + FRAME_BIN_DIR + "/KVMENU'";
  ASSERT_EQ(std::system(start.c_str()), 0);
  std::string shown;
  for (int attempt = 0; attempt < 100 && shown.find(" 6  EXIT ") == std::string::npos; ++attempt) {
    ::usleep(50000);
    std::system((tmux + "capture-pane -p > pane.txt").c_str());
    shown = FileBytes("pane.txt");
  }
  std::system((tmux + "kill-server").c_str());
  // Our own terminal, fed the same program's output, gives the same rows.
  PtySession session(std::string(FRAME_BIN_DIR) + "/KVMENU", {"COMSPEC"});
  ASSERT_TRUE(session.waitForText(" 6  EXIT "));
  session.settle(100);
  std::istringstream rows(shown);
  std::string row;
  for (int r = 1; r <= 24 && std::getline(rows, row); ++r) {
    std::string ours = session.screen().text(r);
    while (!ours.empty() && ours.back() == ' ') ours.pop_back();
    EXPECT_EQ(row, ours) << "row " << r;
  }
}

}  // namespace
}  // namespace frame::menu
