// Console line control, late line ends, prompts, the normal stop, the fatal
// error report and the floating-point traps.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "shared/program_stop.h"
#include "tests/support/test_support.h"

namespace frame {
namespace {

// Checks the exact bytes the console and the program runner deliver, using string streams in place
// of a terminal. Console tests write records and read typed lines directly. Runner tests pass a
// body to RunProgram with a FileUnit built on that console, then compare the returned status, the
// console text and the separate error stream. Trap tests run in child processes, because a trap
// ends the process and the traps must not stay on for other tests.
struct ConsoleFixture {
  std::ostringstream out;
  std::istringstream in;
  // Must stay below both streams: members are initialised in declaration order, and this one is
  // built from them.
  ConsoleUnit console{out, in};
  explicit ConsoleFixture(std::string typed = {}) : in(std::move(typed)) {}
};

TEST(ConsoleUnit, LineControlAndLateLineEnds) {
  struct Case {
    std::vector<std::string> records;
    std::string shown;
  };
  // The first character is control and is not shown. A line's end is held back until the next
  // record: " A" leaves only "A", then "0B" adds that end, an empty line and "B". An empty record
  // still counts as a line, and the unknown control X acts like a blank.
  const Case cases[] = {
      {{" A", " B"}, "A\r\nB"}, {{" A", "0B"}, "A\r\n\r\nB"}, {{"0A"}, "\r\nA"}, {{" A", "1B"}, "A\r\n\f\b \rB"},
      {{" A", "+B"}, "A\rB"},   {{"", " B"}, "\r\nB"},        {{"XA"}, "A"},
  };
  for (const Case& c : cases) {
    // A fresh console for each case, since a held-back line end would carry over into the next.
    ConsoleFixture f;
    for (const std::string& r : c.records) f.console.write(r, false);
    EXPECT_EQ(f.out.str(), c.shown);
  }
}

TEST(ConsoleUnit, PromptKeepsTheAnswerOnItsLine) {
  ConsoleFixture f("12\nnext\n");
  f.console.write(" LINE  1 --> ", true);
  EXPECT_EQ(f.console.readLine(), "12");
  f.console.write(" AFTER", false);
  // The answer's echo ends the line, so no empty line comes before AFTER.
  EXPECT_EQ(f.out.str(), "LINE  1 --> AFTER");
  f.console.write(" Q", false);
  EXPECT_EQ(f.console.readLine(), "next");  // no prompt end: the answer starts a new line
  EXPECT_EQ(f.out.str(), "LINE  1 --> AFTER\r\nQ\r\n");
  EXPECT_FALSE(f.console.readLine().has_value());
}

TEST(ConsoleUnit, CtrlZAndOverlongLines) {
  // Ctrl-Z ends the input even after other characters: "abc" is not returned.
  ConsoleFixture z("abc\x1a\n");
  EXPECT_FALSE(z.console.readLine().has_value());
  ConsoleFixture full(std::string(131, 'x') + "\n");
  EXPECT_EQ(full.console.readLine()->size(), 131u);
  ConsoleFixture over(std::string(200, 'x') + "\n");
  EXPECT_RUN_TIME_ERROR(over.console.readLine(), code::kLineTooLong);
}

TEST(StopProgram, ShowsTheStopLineThenOneEmptyLine) {
  test_support::ScratchDirectory dir;
  ConsoleFixture f;
  FileUnit units(f.console);
  std::ostringstream err;
  const int status = RunProgram(
      BatchProgram("TEST"), units,
      [](FileUnit& u) {
        u.console().write(" HELLO", false);
        u.open(3, "KVTMP.RDS", OpenStatus::New, FileKind::Unformatted);
        StopProgram();
      },
      err);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(f.out.str(), "HELLO\r\nStop - Program terminated.\r\n\r\n");
  // The body leaves unit 3 open and units still exists here, so the file was closed before
  // RunProgram returned.
  EXPECT_EQ(test_support::FileBytes("KVTMP.RDS"), "\x4B\x82");  // closed with its end mark
  EXPECT_EQ(err.str(), "");
}

TEST(FatalErrorReport, NamesCodeStatementUnitAndMessage) {
  test_support::ScratchDirectory dir;
  test_support::WriteFile("KVTMP.EST", "");
  ConsoleFixture f;
  FileUnit units(f.console);
  std::ostringstream err;
  const int status = RunProgram(
      BatchProgram("TEST"), units,
      [](FileUnit& u) {
        u.console().write(" A", false);
        u.open(4, "KVTMP.EST", OpenStatus::New, FileKind::Unformatted);
      },
      err);
  EXPECT_EQ(status, 1);
  // The line end held back after "A" reaches the console before the report goes to err.
  EXPECT_EQ(f.out.str(), "A\r\n");
  EXPECT_EQ(err.str(), "\r\nrun-time error F6415: OPEN(KVTMP.EST)\r\n- file already exists\r\n");
}

// The data entry's report names the program and the source line that
// raised the error before "run-time error".
TEST(FatalErrorReport, DataEntryPrefixesProgramAndSourceLine) {
  ConsoleFixture f;
  FileUnit units(f.console);
  std::ostringstream err;
  int line = 0;
  const int status = RunProgram(
      DataEntryProgram("KVENTRY"), units,
      [&line](FileUnit&) {
        // Must stay directly above the throw, or the expected line number no longer matches.
        line = __LINE__ + 1;
        throw RunTimeError(code::kFileMissing, Statement::Open, "KVMOD.GEN");
      },
      err);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err.str(), "\r\nKVENTRY(" + std::to_string(line) +
                           ") : run-time error F6416: OPEN(KVMOD.GEN)\r\n- file not found\r\n");
}

// Kept out of the optimiser's reach so that the division happens at run time.
float Divide(float a, float b) {
  volatile float x = a;
  volatile float y = b;
  // Some callers discard the result; the volatile store keeps the division from being dropped.
  volatile float q = x / y;
  return q;
}

TEST(FloatingPointMode, TrapsEndTheProgramWithTheirReport) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The exit status is 128 plus the code's last digit: M6103 gives 131.
  EXPECT_EXIT(
      {
        EnableFloatingPointTraps();
        Divide(1.0f, 0.0f);
      },
      testing::ExitedWithCode(131), "run-time error M6103: MATH\r\n- floating-point error: divide by 0");
  EXPECT_EXIT(
      {
        EnableFloatingPointTraps();
        Divide(0.0f, 0.0f);
      },
      testing::ExitedWithCode(129), "M6101: MATH\r\n- floating-point error: invalid");
  // The quotient, about 3e41, exceeds the largest float, about 3.4e38.
  EXPECT_EXIT(
      {
        EnableFloatingPointTraps();
        Divide(3e38f, 1e-3f);
      },
      testing::ExitedWithCode(132), "M6104: MATH\r\n- floating-point error: overflow");
}

// A menu program's halt that shows what it was given where a death test sees it.
void HaltOnStandardError(FileUnit&, const RunTimeError& error) { std::fprintf(stderr, "HALT %d\n", error.code()); }

TEST(FloatingPointMode, AMenuProgramHaltsOnATrapWithStatusZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The handler only prints and returns, so status 0 shows that RunProgram ended the process; had
  // it returned, the status would be 9. The handler receives 6190, not the 6103 reported without a
  // menu.
  EXPECT_EXIT(
      {
        EnableFloatingPointTraps();
        ConsoleFixture f;
        FileUnit units(f.console);
        std::ostringstream err;
        RunProgram(
            MenuProgram("TEST", &HaltOnStandardError), units, [](FileUnit&) { Divide(1.0f, 0.0f); }, err);
        std::exit(9);
      },
      testing::ExitedWithCode(0), "HALT 6190");
}

// A trap in the child would change its exit status. The negative quotient tells truncation from
// rounding down: -2.9 becomes -2, not -3.
TEST(FloatingPointMode, UnderflowAndInexactPassAndConversionTruncates) {
  EXPECT_EXIT(
      {
        EnableFloatingPointTraps();
        volatile float tiny = Divide(1e-30f, 1e20f);  // underflows to a denormal or zero
        volatile float third = Divide(1.0f, 3.0f);    // inexact
        const bool ok = tiny < 1e-40f && third > 0.3f && static_cast<int>(Divide(29.0f, 10.0f)) == 2 &&
                        static_cast<int>(Divide(-29.0f, 10.0f)) == -2;
        std::exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace frame
