// Our command interpreter KVCMD: what it takes a command line to mean, the
// wildcard deletion that never leaves the current directory, TYPE to the
// printer, the search for a program, and no command text ever given to a
// shell.
#include "command/command_interpreter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "platform/terminal/printer_device.h"
#include "tests/support/test_support.h"

namespace frame::command {
namespace {

using test_support::FileBytes;
using test_support::ScratchDirectory;
using test_support::WriteFile;
namespace fs = std::filesystem;

// The #!/bin/sh line lets the system start the file directly, and the mode set below makes it
// executable, which FindProgram asks for. An empty script does nothing and exits with 0, enough
// for tests that only look a program up.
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
  // The words keep the spelling of the line, so "del kvtmp.*" is a Delete whose first word is
  // still "del". The redirection is cut off with or without spaces around it: "TYPE KVSTIFF.OUT >
  // lpt1:" gives two words and the target "lpt1:".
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
    // An Unknown row with an empty word list has only its kind checked. "TYPE A>>PRN" is such a
    // row, so the words the parser leaves there are open.
    if (command.kind != K::Unknown || !c.words.empty()) {
      EXPECT_EQ(command.words, c.words) << c.line;
    }
    // The target counts only for a command that is understood. For Unknown rows the target column
    // just shows what follows the sign.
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
  // The rows fix where this matching differs from a shell's: "KVTMP.*" also takes the bare
  // "KVTMP", "*.*" takes a name without a dot, and brackets are ordinary characters, so "[KV]*"
  // matches "[KV]X" and not "KVTMP.G2". Case counts, "?" stands for exactly one character, and "*"
  // passes over a name that begins with a dot.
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
  // A directory whose name fits the pattern has to survive the deletion.
  fs::create_directory("KVTMP.DIR");
  fs::create_directory("sub");
  WriteFile("sub/KVTMP.G2", "x");
  WriteFile("outside", "kept");
  // The link fits the pattern while its target lies under a name that does not: the link must go
  // and the target must stay.
  fs::create_symlink(dir.path() / "outside", "KVTMP.LNK");
  std::ostringstream out;
  EXPECT_EQ(DeleteFiles("KVTMP.*", out), 0);
  EXPECT_EQ(out.str(), "");
  for (const char* gone : {"KVTMP.G2", "KVTMP.FSM", "KVTMP", "KVTMP.LNK"}) {
    // symlink_status looks at the link itself. A plain exists would follow it, and would report a
    // leftover link as gone if its target had been deleted.
    EXPECT_FALSE(fs::exists(fs::symlink_status(gone))) << gone;
  }
  for (const char* kept : {"KVMOD.GEN", "kvtmp.notes", "KVTMP.DIR", "sub/KVTMP.G2", "outside"}) {
    EXPECT_TRUE(fs::exists(kept)) << kept;
  }
  EXPECT_EQ(FileBytes("outside"), "kept");
  // Nothing left to match.
  EXPECT_EQ(DeleteFiles("KVTMP.*", out), 1);
  // KVTMP.DIR is still there and fits the pattern, so this also shows that a directory does not
  // count as a match. The stream was empty after the first call and holds this one message alone.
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
    // The status is 1 for a pattern without matches too; only the message shows that the path was
    // the reason.
    EXPECT_NE(out.str().find("Invalid path"), std::string::npos) << pattern;
  }
  fs::current_path(dir.path());
  EXPECT_TRUE(fs::exists("sub/KVTMP.G2"));
}

TEST(KvcmdType, TheReportToThePrinterLandsInTheSpoolFile) {
  ScratchDirectory dir;
  // Carriage returns, quotes and the closing form feed are there because the text must arrive byte
  // for byte, both in the spool file and on the stream.
  const std::string report = "1 PAGE ONE\r\n0 A, \"B\"\r\n\x0c";
  WriteFile("KVSTIFF.OUT", report);
  std::ostringstream out;
  EXPECT_EQ(TypeFile("KVSTIFF.OUT", "PRN", out), 0);
  EXPECT_EQ(TypeFile("KVSTIFF.OUT", "LPT1:", out), 0);
  EXPECT_EQ(out.str(), "");
  // The printer keeps what it was sent before.
  EXPECT_EQ(FileBytes(std::string(platform::kPrinterSpoolFile)), report + report);
  // With an empty target the text goes to the stream, which the two printer calls left empty, so
  // the stream must now equal a single copy.
  EXPECT_EQ(TypeFile("KVSTIFF.OUT", "", out), 0);
  EXPECT_EQ(out.str(), report);
}

TEST(KvcmdType, AMissingFileIsNotFoundAndNothingIsPrinted) {
  ScratchDirectory dir;
  std::ostringstream out;
  EXPECT_EQ(TypeFile("KVSTIFF.OUT", "PRN", out), 1);
  EXPECT_EQ(out.str(), "File not found - KVSTIFF.OUT\r\n");
  EXPECT_FALSE(fs::exists(std::string(platform::kPrinterSpoolFile)));
}

TEST(KvcmdFindProgram, OwnDirectoryFirstThenTheSearchPathNeverTheCurrentDirectory) {
  ScratchDirectory dir;
  for (const char* folder : {"suite", "bin1", "bin2"}) fs::create_directory(folder);
  MakeProgram("suite/KVSTIFF", "");
  MakeProgram("bin1/KVSTIFF", "");
  MakeProgram("bin2/KVSTIFF", "");
  MakeProgram("bin2/KVLOADS", "");
  // This file stands in a searched folder but lacks the execute permission, so the search must
  // pass over it.
  WriteFile("bin1/KVELIM", "not executable");
  const std::string own = (dir.path() / "suite").string();
  // The double colon makes an empty entry, which by Unix custom means the current directory. It
  // must be skipped without ending the search: KVLOADS is found in bin2, behind it.
  const std::string path = (dir.path() / "bin1").string() + "::" + (dir.path() / "bin2").string();
  EXPECT_EQ(FindProgram("KVSTIFF", own, path), own + "/KVSTIFF");
  // Without an own directory the path decides, and its earlier entry wins: bin1 before bin2.
  EXPECT_EQ(FindProgram("KVSTIFF", "", path), (dir.path() / "bin1/KVSTIFF").string());
  EXPECT_EQ(FindProgram("KVLOADS", own, path), (dir.path() / "bin2/KVLOADS").string());
  EXPECT_EQ(FindProgram("KVELIM", own, path), std::nullopt);
  EXPECT_EQ(FindProgram("KVFORCES", own, path), std::nullopt);
  // The file exists under this relative name, but a name containing a slash is not a bare program
  // name.
  EXPECT_EQ(FindProgram("bin1/KVSTIFF", own, path), std::nullopt);
  fs::create_directory("KVDRAW");
  EXPECT_EQ(FindProgram("KVDRAW", "", ""), std::nullopt);
  // A program of the model directory is never taken: not by itself, not
  // through an empty, relative or absolute entry that leads to it.
  MakeProgram("VOK", "");
  for (const std::string& entries : {std::string(""), std::string(":"), std::string("."), std::string("./"),
                                     std::string("bin1/.."), dir.path().string(), (dir.path() / "bin1/..").string()}) {
    EXPECT_EQ(FindProgram("VOK", own, entries), std::nullopt) << entries;
  }
  // A relative entry is a place inside the current directory too.
  EXPECT_EQ(FindProgram("KVLOADS", "", "bin2"), std::nullopt);
}

// The built interpreter (or a copy of it) with its arguments, in the current
// directory.
test_support::ProgramRun RunKvcmd(const std::vector<std::string>& args,
                                  const std::string& interpreter = std::string(FRAME_BIN_DIR) + "/KVCMD") {
  std::string command = interpreter;
  for (const std::string& a : args) {
    command += " '";
    // The line goes through the test's own shell, so each argument stands in single quotes, and a
    // quote inside is closed, escaped and reopened: a'b becomes 'a'\''b'. Without this, that shell
    // would itself run text such as $(touch HACKED) before KVCMD saw it.
    for (const char c : a) command += c == '\'' ? std::string("'\\''") : std::string(1, c);
    command += "'";
  }
  command += " > .stdout 2> .stderr";
  const int raw = std::system(command.c_str());
  test_support::ProgramRun run;
  // A run that did not exit normally gives -1, which no exit status can equal.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = FileBytes(".stdout");
  run.err = FileBytes(".stderr");
  fs::remove(".stdout");
  fs::remove(".stderr");
  return run;
}

// The interpreter copied into a folder of its own, as where the suite is
// installed; returns its path.
std::string InstalledKvcmd(const std::string& folder) {
  fs::create_directory(folder);
  const fs::path copy = fs::absolute(folder) / "KVCMD";
  // The copy's folder becomes the interpreter's own directory, where it looks for programs first.
  // copy_file throws when the target exists, so a folder can be used once per test.
  fs::copy_file(std::string(FRAME_BIN_DIR) + "/KVCMD", copy);
  return copy.string();
}

TEST(Kvcmd, RunsAProgramByItsBareNameAndNothingElse) {
  ScratchDirectory dir;
  const std::string kvcmd = InstalledKvcmd("suite");
  MakeProgram("suite/KVSTIFF", "echo ran > MARK\n");
  test_support::ProgramRun run = RunKvcmd({"/C", "KVSTIFF"}, kvcmd);
  EXPECT_EQ(run.status, 0);
  // MARK is a relative name: finding it here shows that the program ran in the current directory,
  // not in "suite".
  EXPECT_EQ(FileBytes("MARK"), "ran\n");
  // Removed so that the last check can tell whether a later line still started KVSTIFF, as
  // "KVSTIFF; touch HACKED" would in a shell.
  fs::remove("MARK");
  // Text that a shell would run is an unknown command here.
  for (const char* line : {"KVSTIFF; touch HACKED", "KVSTIFF && touch HACKED", "$(touch HACKED)", "`touch HACKED`",
                           "KVSTIFF | touch HACKED", "VOK"}) {
    run = RunKvcmd({"/C", line}, kvcmd);
    EXPECT_EQ(run.status, 1) << line;
    EXPECT_EQ(run.out, "Bad command or file name\r\n") << line;
  }
  EXPECT_FALSE(fs::exists("HACKED"));
  EXPECT_FALSE(fs::exists("MARK"));
}

TEST(Kvcmd, ProgramsOfTheModelDirectoryNeverRun) {
  ScratchDirectory dir;
  const std::string kvcmd = InstalledKvcmd("suite");
  fs::create_directory("bin");
  MakeProgram("suite/KVSTIFF", "echo suite >> MARK\n");
  MakeProgram("bin/VOK", "echo path >> MARK\n");
  // A model folder from somebody else, with programs of the suite's names.
  MakeProgram("KVSTIFF", "touch HACKED\n");
  // KVLOADS exists in the model directory alone, so its run must end with status 1, while the
  // other two have a copy elsewhere.
  MakeProgram("KVLOADS", "touch HACKED\n");
  MakeProgram("VOK", "touch HACKED\n");
  // The model directory is listed twice, as "." and by its absolute path, around the one entry
  // that may supply VOK.
  const std::string withPath = "PATH=.:" + (dir.path() / "bin").string() + ":" + dir.path().string() + " ";
  for (const char* program : {"KVSTIFF", "VOK", "KVLOADS"}) {
    const std::string command = withPath + kvcmd + " /C " + program + " > .stdout 2>&1";
    const int raw = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(raw), std::string(program) == "KVLOADS" ? 1 : 0) << program;
  }
  // Both scripts append, so the content gives the order of the runs: KVSTIFF came from "suite" and
  // VOK from "bin".
  EXPECT_EQ(FileBytes("MARK"), "suite\npath\n");
  // Each run overwrites .stdout, so what remains is the output of the last one, KVLOADS.
  EXPECT_EQ(FileBytes(".stdout"), "Bad command or file name\r\n");
  EXPECT_FALSE(fs::exists("HACKED"));
}

TEST(Kvcmd, AFileThatIsNoProgramIsNeverGivenToAShell) {
  ScratchDirectory dir;
  // Executable, but without a line naming its interpreter: a shell would
  // run it as a script.
  const std::string kvcmd = InstalledKvcmd("suite");
  // Written without MakeProgram, which would add the interpreter line. The system refuses to
  // execute such a file, and that refusal must end as an unknown command.
  WriteFile("suite/KVSTIFF", "touch HACKED\n");
  ::chmod("suite/KVSTIFF", 0755);
  test_support::ProgramRun run = RunKvcmd({"/C", "KVSTIFF"}, kvcmd);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Bad command or file name\r\n");
  EXPECT_FALSE(fs::exists("HACKED"));
}

TEST(Kvcmd, TheCommandsTheMenuSends) {
  ScratchDirectory dir;
  WriteFile("KVSTIFF.OUT", "REPORT\r\n");
  WriteFile("KVTMP.G2", "x");
  // The whole command is one quoted argument, so the ">" reaches KVCMD and is not taken by the
  // test's shell.
  EXPECT_EQ(RunKvcmd({"/C", "TYPE KVSTIFF.OUT>PRN"}).status, 0);
  EXPECT_EQ(FileBytes(std::string(platform::kPrinterSpoolFile)), "REPORT\r\n");
  EXPECT_EQ(RunKvcmd({"/C", "DEL KVTMP.*"}).status, 0);
  EXPECT_FALSE(fs::exists("KVTMP.G2"));
  // The command line may also come in words.
  WriteFile("KVTMP.G2", "x");
  // The switch is accepted in lower case, and the separate words act as the single line "DEL
  // KVTMP.*".
  EXPECT_EQ(RunKvcmd({"/c", "DEL", "KVTMP.*"}).status, 0);
  EXPECT_FALSE(fs::exists("KVTMP.G2"));
  const test_support::ProgramRun cls = RunKvcmd({"/C", "CLS"});
  EXPECT_EQ(cls.status, 0);
  // The terminal sequences reset the colours, clear the screen and move the cursor to the top
  // left, in that order.
  EXPECT_EQ(cls.out, "\x1b[0m\x1b[2J\x1b[H");
  EXPECT_EQ(RunKvcmd({"/C", "DEL ../*"}).status, 1);
}

}  // namespace
}  // namespace frame::command
