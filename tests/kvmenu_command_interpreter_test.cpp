// Our command interpreter KVCMD: what it takes a command line to mean, the
// wildcard deletion that never leaves the current directory, TYPE to the
// printer, the search for a program, and no command text ever given to a
// shell.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "command/command_interpreter.h"
#include "platform/printer_device.h"
#include "tests/test_support.h"

namespace frame::interpreter {
namespace {

using testing::FileBytes;
using testing::ScratchDirectory;
using testing::WriteFile;
namespace fs = std::filesystem;

// Writes an executable shell script. The first line names /bin/sh, so the kernel can start the
// file directly, and mode 0755 lets the program search accept it. An empty script still runs and
// exits with 0.
void MakeProgram(const std::string& path, const std::string& script) {
  WriteFile(path, "#!/bin/sh\n" + script);
  ::chmod(path.c_str(), 0755);
}

TEST(KvcmdParse, WhatACommandLineMeans) {
  using K = CommandKind;
  using V = std::vector<std::string>;
  struct Case {
    const char* line;
    CommandKind kind;
    V words;
    const char* target;
  };
  // Only the redirection sign is split off: "KVSTIFF<IN" and "KVSTIFF|KVLOADS" stay single words,
  // and no program has such a name. Words and targets keep the case they were typed in, so "del"
  // and "lpt1:" come back unchanged though they are recognised.
  const Case cases[] = {
      {"KVSTIFF", K::Program, V{"KVSTIFF"}, ""},
      {"  KVSTIFF  ", K::Program, V{"KVSTIFF"}, ""},
      {"", K::Empty, V{}, ""},
      {"DEL KVTMP.*", K::Delete, V{"DEL", "KVTMP.*"}, ""},
      {"del kvtmp.*", K::Delete, V{"del", "kvtmp.*"}, ""},
      {"TYPE KVSTIFF.OUT>PRN", K::Type, V{"TYPE", "KVSTIFF.OUT"}, "PRN"},
      {"TYPE KVSTIFF.OUT > lpt1:", K::Type, V{"TYPE", "KVSTIFF.OUT"}, "lpt1:"},
      {"TYPE KVSTIFF.OUT", K::Type, V{"TYPE", "KVSTIFF.OUT"}, ""},
      {"CLS", K::ClearScreen, V{"CLS"}, ""},
      // Nothing else: no other redirection, no pipes, no paths, no lists.
      {"TYPE KVSTIFF.OUT>OTHER.TXT", K::Unknown, V{"TYPE", "KVSTIFF.OUT"}, "OTHER.TXT"},
      {"TYPE A B>PRN", K::Unknown, V{"TYPE", "A", "B"}, "PRN"},
      {"TYPE A>>PRN", K::Unknown, V{}, ""},
      {"KVSTIFF>OUT", K::Unknown, V{"KVSTIFF"}, "OUT"},
      {"KVSTIFF|KVLOADS", K::Unknown, V{"KVSTIFF|KVLOADS"}, ""},
      {"KVSTIFF<IN", K::Unknown, V{"KVSTIFF<IN"}, ""},
      {"DEL A B", K::Unknown, V{"DEL", "A", "B"}, ""},
      {"DEL", K::Unknown, V{"DEL"}, ""},
      {"CLS X", K::Unknown, V{"CLS", "X"}, ""},
      {"./KVSTIFF", K::Unknown, V{"./KVSTIFF"}, ""},
      {"/bin/sh", K::Unknown, V{"/bin/sh"}, ""},
      {"C:KVSTIFF", K::Unknown, V{"C:KVSTIFF"}, ""},
      {"..", K::Unknown, V{".."}, ""},
      {"KVSTIFF X", K::Unknown, V{"KVSTIFF", "X"}, ""},
  };
  for (const Case& c : cases) {
    const Command command = ParseCommand(c.line);
    EXPECT_EQ(command.kind, c.kind) << c.line;
    // An Unknown row with an empty word list leaves the words unchecked, as for "TYPE A>>PRN". The
    // empty command line is still compared, since its kind is Empty.
    if (command.kind != K::Unknown || !c.words.empty()) {
      EXPECT_EQ(command.words, c.words) << c.line;
    }
    // The target counts only for a command that will be carried out, so "OTHER.TXT" and "OUT" in
    // the Unknown rows are never compared.
    if (command.kind != K::Unknown) {
      EXPECT_EQ(command.target, c.target) << c.line;
    }
  }
}

TEST(KvcmdWildcard, PatternsMatchAsInTheDirectoryListing) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // Matching respects case, and "KVTMP.*" also takes a name with no extension or with a bare final
  // dot. A leading wildcard passes over names that start with a dot, "?" stands for exactly one
  // character, and brackets are ordinary characters, so "[KV]*" matches "[KV]X" but not
  // "KVTMP.G2".
  const Case cases[] = {
      {"KVTMP.*", "KVTMP.G2", true},   {"KVTMP.*", "KVTMP.FSM", true},
      {"KVTMP.*", "KVTMP", true},      {"KVTMP.*", "KVTMP.", true},
      {"KVTMP.*", "KVMOD.GEN", false}, {"KVTMP.*", "kvtmp.g2", false},
      {"KVTMP.*", "XKVTMP.G2", false}, {"KVTMP.*", "KVTMPX.G2", false},
      {"KVTMP.*", ".KVTMP.G2", false}, {"*", "ANY", true},
      {"*", ".HIDDEN", false},         {"*.*", "README", true},
      {"KV?MP.G2", "KVTMP.G2", true},  {"KV?MP.G2", "KVTTMP.G2", false},
      {"*.OUT", "KVSTIFF.OUT", true},  {"K*P.*", "KVTMP.JN", true},
      {"[KV]*", "KVTMP.G2", false},    {"[KV]*", "[KV]X", true},
  };
  for (const Case& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(KvcmdDelete, DeletesTheMatchingFilesOfTheCurrentDirectoryOnly) {
  ScratchDirectory dir;
  for (const char* name : {"KVTMP.G2", "KVTMP.FSM", "KVTMP", "KVMOD.GEN", "kvtmp.notes"}) WriteFile(name, "x");
  // This directory's name fits the pattern, yet it must survive, because only files are deleted.
  fs::create_directory("KVTMP.DIR");
  fs::create_directory("sub");
  WriteFile("sub/KVTMP.G2", "x");
  WriteFile("outside", "kept");
  // The link's own name fits the pattern while its target's does not, so deleting must remove the
  // link and leave "outside" with its contents.
  fs::create_symlink(dir.path() / "outside", "KVTMP.LNK");
  std::ostringstream out;
  EXPECT_EQ(DeleteFiles("KVTMP.*", out), 0);
  EXPECT_EQ(out.str(), "");
  for (const char* gone : {"KVTMP.G2", "KVTMP.FSM", "KVTMP", "KVTMP.LNK"}) {
    // symlink_status looks at the link itself. Plain exists follows links and would also report
    // false for a link left dangling, hiding the deletion of the target in place of the link.
    EXPECT_FALSE(fs::exists(fs::symlink_status(gone))) << gone;
  }
  for (const char* kept : {"KVMOD.GEN", "kvtmp.notes", "KVTMP.DIR", "sub/KVTMP.G2", "outside"}) {
    EXPECT_TRUE(fs::exists(kept)) << kept;
  }
  EXPECT_EQ(FileBytes("outside"), "kept");
  // Nothing left to match.
  EXPECT_EQ(DeleteFiles("KVTMP.*", out), 1);
  // The first call left the stream empty, so this text comes from the second call alone. KVTMP.DIR
  // still fits the pattern by name but does not count as a match.
  EXPECT_EQ(out.str(), "File not found\r\n");
}

TEST(KvcmdDelete, APatternWithAPathIsRefused) {
  ScratchDirectory dir;
  fs::create_directory("sub");
  WriteFile("sub/KVTMP.G2", "x");
  fs::create_directory("work");
  fs::current_path("work");
  for (const char* pattern : {"../sub/*", "../*", "/tmp/*", "sub\\*", "..\\sub\\*", "C:*", ".", ".."}) {
    std::ostringstream out;
    EXPECT_EQ(DeleteFiles(pattern, out), 1) << pattern;
    EXPECT_NE(out.str().find("Invalid path"), std::string::npos) << pattern;
  }
  fs::current_path(dir.path());
  EXPECT_TRUE(fs::exists("sub/KVTMP.G2"));
}

TEST(KvcmdType, TheReportToThePrinterLandsInTheSpoolFile) {
  ScratchDirectory dir;
  // The carriage returns, quotes and closing form feed check that the bytes reach the printer and
  // the screen unchanged.
  const std::string report = "1 PAGE ONE\r\n0 A, \"B\"\r\n\x0c";
  WriteFile("KVSTIFF.OUT", report);
  std::ostringstream out;
  EXPECT_EQ(TypeFile("KVSTIFF.OUT", "PRN", out), 0);
  EXPECT_EQ(TypeFile("KVSTIFF.OUT", "LPT1:", out), 0);
  EXPECT_EQ(out.str(), "");
  // The printer keeps what it was sent before.
  EXPECT_EQ(FileBytes(std::string(platform::kPrinterSpoolFile)), report + report);
  // With no target the report goes to the output stream instead of the spool file.
  EXPECT_EQ(TypeFile("KVSTIFF.OUT", "", out), 0);
  EXPECT_EQ(out.str(), report);
}

TEST(KvcmdType, AMissingFileIsNotFoundAndNothingIsPrinted) {
  ScratchDirectory dir;
  std::ostringstream out;
  EXPECT_EQ(TypeFile("KVSTIFF.OUT", "PRN", out), 1);
  EXPECT_EQ(out.str(), "File not found - KVSTIFF.OUT\r\n");
  // A missing source must not leave even an empty spool file behind.
  EXPECT_FALSE(fs::exists(std::string(platform::kPrinterSpoolFile)));
}

TEST(KvcmdFindProgram, CurrentDirectoryFirstThenTheSearchPath) {
  ScratchDirectory dir;
  fs::create_directory("bin1");
  fs::create_directory("bin2");
  MakeProgram("bin1/KVSTIFF", "");
  MakeProgram("bin2/KVSTIFF", "");
  MakeProgram("bin2/KVLOADS", "");
  // Written without MakeProgram, so it has the right name but no execute permission and must be
  // passed over.
  WriteFile("bin1/KVELIM", "not executable");
  // The double colon leaves an empty entry between the two directories. The search has to get past
  // it, since KVLOADS is found only in bin2.
  const std::string path = (dir.path() / "bin1").string() + "::" + (dir.path() / "bin2").string();
  EXPECT_EQ(FindProgram("KVSTIFF", path), (dir.path() / "bin1/KVSTIFF").string());
  EXPECT_EQ(FindProgram("KVLOADS", path), (dir.path() / "bin2/KVLOADS").string());
  EXPECT_EQ(FindProgram("KVELIM", path), std::nullopt);
  EXPECT_EQ(FindProgram("KVFORCES", path), std::nullopt);
  // The file exists at this relative path, but a name containing a slash is refused: only bare
  // names are searched for.
  EXPECT_EQ(FindProgram("bin1/KVSTIFF", path), std::nullopt);
  MakeProgram("KVSTIFF", "");
  EXPECT_EQ(FindProgram("KVSTIFF", path), "./KVSTIFF");
  // Directories normally carry execute permission too, so the permission alone would let KVDRAW
  // pass as a program. The empty search path leaves only the current directory to look in.
  fs::create_directory("KVDRAW");
  EXPECT_EQ(FindProgram("KVDRAW", ""), std::nullopt);
}

// The built interpreter with its arguments, in the current directory.
testing::ProgramRun RunKvcmd(const std::vector<std::string>& args) {
  std::string command = std::string(FRAME_BIN_DIR) + "/KVCMD";
  for (const std::string& a : args) {
    command += " '";
    // Inside single quotes the test's own shell expands nothing, so "$(touch HACKED)" reaches
    // KVCMD as plain text. A single quote in an argument closes the quoting, adds an escaped quote
    // and opens it again: a'b becomes 'a'\''b'.
    for (const char c : a) command += c == '\'' ? std::string("'\\''") : std::string(1, c);
    command += "'";
  }
  command += " > .stdout 2> .stderr";
  const int raw = std::system(command.c_str());
  testing::ProgramRun run;
  // std::system returns a wait status, not the exit code, so the code has to be extracted. A run
  // that did not end by exiting gives -1, which no test here expects.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = FileBytes(".stdout");
  run.err = FileBytes(".stderr");
  fs::remove(".stdout");
  fs::remove(".stderr");
  return run;
}

TEST(Kvcmd, RunsAProgramByItsBareNameAndNothingElse) {
  ScratchDirectory dir;
  MakeProgram("KVSTIFF", "echo ran > MARK\n");
  testing::ProgramRun run = RunKvcmd({"/C", "KVSTIFF"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(FileBytes("MARK"), "ran\n");
  // Clearing the mark lets the last check show that none of the refused lines ran KVSTIFF, which
  // is still there and executable.
  fs::remove("MARK");
  // Text that a shell would run is an unknown command here.
  for (const char* line : {"KVSTIFF; touch HACKED", "KVSTIFF && touch HACKED", "$(touch HACKED)", "`touch HACKED`",
                           "KVSTIFF | touch HACKED", "VOK"}) {
    run = RunKvcmd({"/C", line});
    EXPECT_EQ(run.status, 1) << line;
    EXPECT_EQ(run.out, "Bad command or file name\r\n") << line;
  }
  EXPECT_FALSE(fs::exists("HACKED"));
  EXPECT_FALSE(fs::exists("MARK"));
}

TEST(Kvcmd, AFileThatIsNoProgramIsNeverGivenToAShell) {
  ScratchDirectory dir;
  // Executable, but without a line naming its interpreter: a shell would
  // run it as a script.
  WriteFile("KVSTIFF", "touch HACKED\n");
  ::chmod("KVSTIFF", 0755);
  testing::ProgramRun run = RunKvcmd({"/C", "KVSTIFF"});
  // The system refuses to execute such a file. execvp would then hand it to /bin/sh, so the
  // expected answer is the one for an unknown command.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Bad command or file name\r\n");
  EXPECT_FALSE(fs::exists("HACKED"));
}

TEST(Kvcmd, TheCommandsTheMenuSends) {
  ScratchDirectory dir;
  WriteFile("KVSTIFF.OUT", "REPORT\r\n");
  WriteFile("KVTMP.G2", "x");
  // The ">" travels inside a quoted argument, so KVCMD does the redirection and not the shell that
  // starts it.
  EXPECT_EQ(RunKvcmd({"/C", "TYPE KVSTIFF.OUT>PRN"}).status, 0);
  EXPECT_EQ(FileBytes(std::string(platform::kPrinterSpoolFile)), "REPORT\r\n");
  EXPECT_EQ(RunKvcmd({"/C", "DEL KVTMP.*"}).status, 0);
  EXPECT_FALSE(fs::exists("KVTMP.G2"));
  // The command line may also come in words.
  WriteFile("KVTMP.G2", "x");
  EXPECT_EQ(RunKvcmd({"/c", "DEL", "KVTMP.*"}).status, 0);
  EXPECT_FALSE(fs::exists("KVTMP.G2"));
  const testing::ProgramRun cls = RunKvcmd({"/C", "CLS"});
  EXPECT_EQ(cls.status, 0);
  // The sequences reset the colours, clear the screen and move the cursor to the top left.
  EXPECT_EQ(cls.out, "\x1b[0m\x1b[2J\x1b[H");
  EXPECT_EQ(RunKvcmd({"/C", "DEL ../*"}).status, 1);
}

}  // namespace
}  // namespace frame::interpreter
