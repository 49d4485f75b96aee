// How the built stiffness stage ends when it cannot finish: a floating-point
// trap, a console that refuses its writes, a file-size limit and memory
// exhaustion; what each leaves on the screen, in the report and in the files,
// and the terminal left in its own colours by every ending.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "models/capacity_model.h"
#include "shared/model_files.h"
#include "shared/stiff_records.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/scratch_support.h"
#include "tests/support/stiff_models.h"
#include "tests/support/test_support.h"

namespace frame::stiff {
namespace {

using test_support::EndMark;
using test_support::FileBytes;
using test_support::ProgramRun;
using test_support::ReadDirectFloats;
using test_support::ReadScratchRecords;
using test_support::RunBuiltProgram;
using test_support::ScratchDirectory;
using test_support::StandardOutput;

const std::string kColour = "\x1b[44;37;1m";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// The cantilever (joint 1 fixed at the origin, joint 2 free at X = 120) with
// E = 1e37 and joint 1 settled by 1000 along Y. Its stiffness fits 32-bit
// floats: the largest term, 4 E IZ / L, is 1e38. The support-displacement
// load of equation 6 (Z-R of joint 2), -1000 x 6 E IZ / L^2 = -1.25e39, does
// not: the stage traps on it after "KVTMP.RPD" received equations 1 to 5.
TEST(KvstiffEndings, TrapLeavesEveryRecordWrittenBeforeItWithoutEndMarks) {
  ScratchDirectory dir;
  Model model = test_support::Cantilever();
  model.materials[0].E = 1e37f;
  model.restraints[0].VAL = {0, 1000, 0, 0, 0, 0};
  test_support::Save(model);
  const ProgramRun run = RunBuiltProgram("KVSTIFF");
  EXPECT_EQ(run.status, 132);
  EXPECT_EQ(run.err, "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n");
  // Free equations 1-6 at joint 2, all in one member: NBAND 6, the rows 6 to
  // 1 wide fill the triangle, DENS 0. The line is finished before the report.
  EXPECT_EQ(run.out, kColour + "\r\n\r\n             6 PROBLEM NBAND       .0000 PROBLEM DENSITY\r\n");

  // Open at the trap: written out as they stood, without end marks.
  const auto rpd = ReadScratchRecords<SupportLoadRecord>(kSupportLoadFile, EndMark::Missing);
  ASSERT_EQ(rpd.size(), 5u);
  // Only Y-T of joint 2 couples with the settled Y-T of joint 1: -1000 x -12 E IZ / L^3.
  const double E = model.materials[0].E, IZ = 300.0, L = 120.0;
  const double shear = 1000.0 * 12.0 * E * IZ / (L * L * L);
  EXPECT_NEAR(rpd[1], shear, 1e-6 * shear);
  for (const std::size_t i : {0u, 2u, 3u, 4u}) EXPECT_EQ(rpd[i], 0.0f) << "equation " << i + 1;
  const auto map = ReadScratchRecords<RowBandWidthRecord>(kRowBandWidthFile, EndMark::Missing);
  EXPECT_EQ(map, (std::vector<RowBandWidthRecord>{6, 5, 4, 3, 2, 1}));

  // Closed before the trap, or rewound and read back ("KVTMP.RDS"): whole.
  EXPECT_EQ(ReadScratchRecords<ElementStiffnessRow>(kElementStiffnessFile).size(), 12u);
  EXPECT_EQ(ReadScratchRecords<MemberGeometryRecord>(kMemberGeometryFile).size(), 1u);
  EXPECT_EQ(ReadDirectFloats(kBandFile).size(), 6u * 6);
  EXPECT_EQ(ReadDirectFloats(kSupportStiffnessFile).size(), 18u * 12);
  EXPECT_EQ(ReadScratchRecords<std::int32_t>(kSupportColumnRangeFile).size(), 2u * 12);
  EXPECT_EQ(ReadScratchRecords<EquationNumberRecord>(kEquationNumberFile).size(), 18u);
  const auto rds = ReadScratchRecords<PrescribedValueRecord>(kPrescribedValueFile);
  ASSERT_EQ(rds.size(), 12u);
  EXPECT_EQ(rds[1], 1000.0f);
  EXPECT_FALSE(FileUnit::exists(kAnalysisCountsFile));
}

// The analysis is complete when the console refuses the line end owed and
// the stop text: the refusal is the run's end, as on any unit.
TEST(KvstiffEndings, ConsoleThatRefusesItsWritesEndsLikeARefusedWrite) {
  struct Case {
    StandardOutput out;
    const char* report;
  };
  const Case cases[] = {
      {StandardOutput::Full, "\r\nrun-time error F6422: WRITE(CON)\r\n- write refused: disk full\r\n"},
      {StandardOutput::Closed, "\r\nrun-time error F6421: WRITE(CON)\r\n- write refused: access denied\r\n"},
      // A closed pipe, as when the reader of `KVSTIFF | head` has gone: the
      // same refusal, not a silent end by the pipe's signal.
      {StandardOutput::Unread,
       "\r\nrun-time error F6421: WRITE(CON)\r\n- write refused: the output is no longer read\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    ScratchDirectory dir;
    test_support::CopyExample("cantilever");
    test_support::RunSettings settings;
    settings.out = c.out;
    const ProgramRun run = RunBuiltProgram("KVSTIFF", "", settings);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.report);
    EXPECT_EQ(ReadScratchRecords<AnalysisCountsRecord>(kAnalysisCountsFile).size(), 1u);
  }
}

// Started without standard output or standard error, the stage must not
// write the console's text or its report into the file that would take the
// stream's place: here "KVMOD.NOD", open when its bad field ends the run.
TEST(KvstiffEndings, ClosedStandardStreamsLeaveTheModelFilesAlone) {
  const char* const kReport = "\r\nrun-time error F6103: READ(KVMOD.NOD)\r\n- invalid real number\r\n";
  struct Case {
    StandardOutput out, err;
    const char* report;
  };
  const Case cases[] = {
      {StandardOutput::Closed, StandardOutput::Captured, kReport},
      {StandardOutput::Captured, StandardOutput::Closed, ""},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    test_support::Save(test_support::Cantilever());
    std::string joints = FileBytes(kJointFile);
    joints.replace(joints.find("120.000"), 7, "12x.000");
    test_support::WriteFile(kJointFile, joints);
    test_support::RunSettings settings;
    settings.out = c.out;
    settings.err = c.err;
    const ProgramRun run = RunBuiltProgram("KVSTIFF", "", settings);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.report);
    EXPECT_EQ(FileBytes(kJointFile), joints);
  }
}

// A limit of 4096 bytes: every file of the space frame fits it but
// "KVTMP.EST" (4802 bytes), whose write is refused when it is closed; the
// limit's signal does not end the stage before it can say so.
TEST(KvstiffEndings, FileSizeLimitRefusesTheWriteOfTheFileThatPassesIt) {
  ScratchDirectory dir;
  test_support::CopyExample("spaceframe");
  test_support::RunSettings settings;
  settings.limits = {{RLIMIT_FSIZE, 4096}};
  const ProgramRun run = RunBuiltProgram("KVSTIFF", "", settings);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "\r\nrun-time error F6422: WRITE(KVTMP.EST)\r\n- write refused: file too large\r\n");
  EXPECT_EQ(FileBytes(kElementStiffnessFile).size(), 4096u);
  EXPECT_FALSE(FileUnit::exists(kAnalysisCountsFile));
}

// The capacity model run in less address space than it needs, from just
// below what it needs down to just above what the loader needs, where not
// even the exception of a failed allocation could be had: wherever the
// memory runs out, the run ends with the report and status 1.
TEST(KvstiffEndings, MemoryExhaustionEndsWithTheReportWhereverItComes) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer needs more address space than any limit here leaves";
  ScratchDirectory dir;
  {
    test_support::QuietUnits quiet;
    capacity_model::WriteCapacityModel(quiet.units);
  }
  auto runWithin = [](rlim_t bytes) {
    for (const ScratchFileEntry& file : kScratchFiles) std::filesystem::remove(file.name);
    test_support::RunSettings settings;
    settings.limits = {{RLIMIT_AS, bytes}};
    return RunBuiltProgram("KVSTIFF", "", settings);
  };
  // The loader's refusal: the program never started.
  auto refusedByLoader = [](const ProgramRun& run) {
    return run.status == 127 && run.err.find("run-time error") == std::string::npos;
  };
  // The least address space, to 4 KiB, for which a test holds, between a
  // limit for which it fails and one for which it holds.
  auto least = [&](rlim_t fails, rlim_t holds, auto test) {
    while (holds - fails > 4096) {
      const rlim_t middle = (fails + holds) / 2 / 4096 * 4096;
      (test(runWithin(middle)) ? holds : fails) = middle;
    }
    return holds;
  };
  constexpr rlim_t kLarge = rlim_t{1} << 30;
  ASSERT_EQ(runWithin(kLarge).status, 0);
  const rlim_t completes = least(0, kLarge, [](const ProgramRun& run) { return run.status == 0; });
  const rlim_t starts = least(0, completes, [&](const ProgramRun& run) { return !refusedByLoader(run); });

  // A few pages off either edge: where the stack lands can move each edge
  // by a page from one run to the next.
  constexpr rlim_t kMargin = 16 * 1024;
  std::vector<rlim_t> limits;
  for (rlim_t above = kMargin; above <= 256 * 1024 && starts + above + kMargin < completes; above += 8 * 1024) {
    limits.push_back(starts + above);
  }
  for (rlim_t below = kMargin; below < completes - starts && completes - below > starts + kMargin; below *= 2) {
    limits.push_back(completes - below);
  }
  for (const rlim_t limit : limits) {
    SCOPED_TRACE(testing::Message() << "address space " << limit / 1024 << " KiB");
    const ProgramRun run = runWithin(limit);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "\r\nrun-time error F6700: KVSTIFF\r\n- not enough memory for the program\r\n");
    EXPECT_FALSE(FileUnit::exists(kAnalysisCountsFile));
  }
}

// On a terminal the stage's colours (white on blue) end with it, whatever
// the ending: what follows, the shell's prompt, is in the terminal's own.
TEST(KvstiffEndings, EveryEndingOnATerminalResetsTheColoursItSet) {
  struct Case {
    const char* what;
    std::function<void()> model;
    int status;
    const char* shown;
  };
  const Case cases[] = {
      {"normal stop", [] { test_support::Save(test_support::Cantilever()); }, 0, "Stop - Program terminated."},
      {"run-time error", [] {}, 1, "run-time error F6501: READ(KVMOD.GEN)"},
      {"model refused",
       [] {
         Model model = test_support::Cantilever();
         model.members[0].MSEC = 7;
         test_support::Save(model);
       },
       1, "MEMBER 1: SECTION 7 IS NOT IN KVMOD.BEM"},
      {"trap",
       [] {
         Model model = test_support::Cantilever();
         model.materials[0].E = 1e37f;
         model.restraints[0].VAL = {0, 1000, 0, 0, 0, 0};
         test_support::Save(model);
       },
       132, "run-time error M6104: MATH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    c.model();
    test_support::PtySession session(std::string(FRAME_BIN_DIR) + "/KVSTIFF", {});
    EXPECT_EQ(session.waitForExit(), c.status);
    const std::string& all = session.transcript();
    EXPECT_NE(all.find(c.shown), std::string::npos) << all;
    ASSERT_NE(all.find(kColour), std::string::npos) << all;
    // The reset is the last thing written, after the report.
    EXPECT_GT(all.size(), all.rfind(c.shown));
    EXPECT_EQ(all.substr(all.size() - 4), "\x1b[0m") << all;
  }
  // With the output not a terminal the bytes stay as they are.
  ScratchDirectory dir;
  const ProgramRun run = RunBuiltProgram("KVSTIFF");
  EXPECT_EQ(run.out, kColour + "\r\n");
}

}  // namespace
}  // namespace frame::stiff
