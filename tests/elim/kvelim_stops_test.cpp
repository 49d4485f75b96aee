// The solver stage on inputs that end it early or cut its work: a band too
// wide for the window, a system too long for its tables, too many load cases,
// no free equation, zero pivots and overflow, and scratch files that are
// missing or left over.
#include <gtest/gtest.h>

#include "elim/elimination_stage.h"
#include "shared/model_files.h"
#include "tests/support/elim_systems.h"

namespace frame::elim {
namespace {

using test_support::EnvelopeSystem;
using test_support::FileBytes;
using test_support::LoadCases;
using test_support::ProgramRun;
using test_support::ReadDisplacements;
using test_support::RunBuiltProgram;
using test_support::ScratchDirectory;

using test_support::kColourRecord;
using test_support::kStopText;

// The bytes of the solver's three sequential inputs, to show they are left
// as they were.
struct InputBytes {
  std::string g2 = FileBytes(kAnalysisCountsFile), pld = FileBytes(kLoadVectorFile), map = FileBytes(kRowBandWidthFile);
  void expectUnchanged() const {
    EXPECT_EQ(FileBytes(kAnalysisCountsFile), g2);
    EXPECT_EQ(FileBytes(kLoadVectorFile), pld);
    EXPECT_EQ(FileBytes(kRowBandWidthFile), map);
  }
};

EnvelopeSystem Diagonal(std::int32_t NEQ, std::int32_t NBAND) {
  EnvelopeSystem system(NEQ, NBAND);
  for (std::int32_t i = 1; i <= NEQ; ++i) {
    system.RowBandWidth(i) = 1;
    system.K(i, i) = 2.0f;
  }
  return system;
}

// Systems the solver refuses before it creates a file of its own: one line
// saying that nothing was solved and why, exit status 1, the inputs as they
// were, no "KVTMP.STF" and no "KVTMP.STO".
TEST(KvelimStops, SystemsBeyondTheSolverAreRefusedWithOneLine) {
  struct Case {
    const char* what;
    std::int32_t NEQ, NBAND;
    void (*change)(EnvelopeSystem&);
    const char* line;
  };
  const Case cases[] = {
      {"band one over the window", 10, 179, nullptr,
       "NO LOAD CASE SOLVED: THE BAND WIDTH 179 IS OVER THE SOLVER'S LIMIT OF 178"},
      {"longer than the band width table", 2501, 1, nullptr,
       "NO LOAD CASE SOLVED: 2501 FREE EQUATIONS, THE SOLVER TAKES 0 TO 2500"},
      {"row wider than the band", 20, 3, [](EnvelopeSystem& s) { s.RowBandWidth(7) = 4; },
       "NO LOAD CASE SOLVED: ROW BAND WIDTH 4 OF EQUATION 7 IS OUTSIDE 0 TO 3"},
      {"row past the last equation", 20, 3, [](EnvelopeSystem& s) { s.RowBandWidth(19) = 3; },
       "NO LOAD CASE SOLVED: ROW BAND WIDTH 3 OF EQUATION 19 IS OUTSIDE 0 TO 2"},
      {"negative row band width", 20, 3, [](EnvelopeSystem& s) { s.RowBandWidth(1) = -1; },
       "NO LOAD CASE SOLVED: ROW BAND WIDTH -1 OF EQUATION 1 IS OUTSIDE 0 TO 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    EnvelopeSystem system = Diagonal(c.NEQ, std::min(c.NBAND, 3));
    if (c.change != nullptr) c.change(system);
    test_support::WriteAnalysisCounts(c.NEQ + 6, c.NBAND, 2, c.NEQ);
    test_support::WriteRowBandWidths(system.width);
    test_support::WriteBand(system);
    test_support::WriteLoadVectors(c.NEQ + 6, LoadCases(2, std::vector<float>(static_cast<std::size_t>(c.NEQ), 1.0f)));
    const InputBytes before;
    const ProgramRun run = RunBuiltProgram("KVELIM");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, std::string(kColourRecord) + c.line + "\r\n");
    EXPECT_EQ(run.err, "");
    before.expectUnchanged();
    EXPECT_FALSE(FileUnit::exists(kFactorRowFile));
    EXPECT_FALSE(FileUnit::exists(kDisplacementFile));
  }
}

// 161 cases of 100 equations do not fit the 16,000 load values: the first
// 160 are solved and written, and a warning line says so.
TEST(KvelimStops, LoadCasesBeyondTheLoadTableAreCutWithAWarning) {
  ScratchDirectory dir;
  const std::int32_t NEQ = 100, NLC = 161;
  const EnvelopeSystem system = test_support::RandomEnvelopeSystem(41, NEQ, 30);
  const LoadCases loads = test_support::RandomLoads(42, NEQ, NLC);
  test_support::WriteSolverInput(system, loads, NEQ + 12);
  const ProgramRun run = RunBuiltProgram("KVELIM");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, std::string(kColourRecord) +
                         "ONLY 160 OF 161 LOAD CASES SOLVED: ROOM FOR 16000 LOAD VALUES, 100 PER CASE\r\n" + kStopText);
  const LoadCases reference =
      test_support::InMemoryElimination(system, LoadCases(loads.begin(), loads.begin() + 160), nullptr);
  const std::vector<float> x = ReadDisplacements(16000);
  for (std::size_t l : {0u, 159u}) {
    for (std::int32_t i = 0; i < NEQ; ++i) {
      ASSERT_EQ(test_support::Bits(x[l * NEQ + i]), test_support::Bits(reference[l][i])) << "case " << l + 1;
    }
  }
}

// A model whose every degree of freedom is restrained: the stiffness stage
// leaves no free equation, and the solver writes an empty displacement file
// for the results stage, which still reports the reactions.
TEST(KvelimStops, NoFreeEquationWritesAnEmptyDisplacementFile) {
  ScratchDirectory dir;
  test_support::CopyExample("cantilever");
  test_support::WriteFile("KVMOD.RES",
                          "    1 1 2 3 4 5 6    .00000    .00000    .00000    .00000    .00000    .00000\r\n"
                          "    3 1 2 3 4 5 6    .00000    .00000    .00000    .00000    .00000    .00000\r\n"
                          "    2 1 2 3 4 5 6    .00000    .00000    .00000    .00000    .00000    .00000\r\n");
  std::string general = FileBytes("KVMOD.GEN");
  general.replace(general.find("    2    0    0"), 15, "    3    0    0");  // NRJ 3
  test_support::WriteFile("KVMOD.GEN", general);
  const ProgramRun stiff = RunBuiltProgram("KVSTIFF");
  ASSERT_EQ(stiff.status, 0) << stiff.err;
  ASSERT_NE(stiff.out.find(" 0 PROBLEM NBAND"), std::string::npos) << stiff.out;
  test_support::WriteLoadVectors(18, LoadCases(2));
  const ProgramRun run = RunBuiltProgram("KVELIM");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, std::string(kColourRecord) + kStopText);
  EXPECT_EQ(FileBytes(kDisplacementFile), "\x4B\x82");
}

// A zero pivot ends the stage at the first division by it: a multiplier or a
// non-zero load over 0.0 is a division by zero, a zero load over it an
// invalid operation; a result beyond the 32-bit range is an overflow. No
// "KVTMP.STO" is written, and "KVTMP.STF" keeps the rows parked before.
TEST(KvelimStops, ZeroPivotsAndOverflowEndWithTheTrapReport) {
  struct Case {
    const char* what;
    std::int32_t NEQ, NBAND;
    void (*shape)(EnvelopeSystem&, LoadCases&);
    const char* report;
    int status;
    std::size_t factorBytes;  // of "KVTMP.STF"
  };
  const char* const divide = "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by 0\r\n";
  const char* const invalid = "\r\nrun-time error M6101: MATH\r\n- floating-point error: invalid\r\n";
  const char* const overflow = "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n";
  const Case cases[] = {
      {"zero pivot with a coefficient right of it", 3, 2,
       [](EnvelopeSystem& s, LoadCases&) {
         s.RowBandWidth(1) = 2;
         s.K(1, 1) = 0.0f;
         s.K(1, 2) = 1.0f;
       },
       divide, 131, 0},
      {"zero pivot alone, zero load", 3, 2,
       [](EnvelopeSystem& s, LoadCases& p) {
         s.K(2, 2) = 0.0f;
         p[0][1] = 0.0f;
       },
       invalid, 129, 0},
      // K = [1 1; 1 1]: the second pivot becomes 1 - 1 x 1 = 0.0.
      {"pivot that becomes zero", 2, 2,
       [](EnvelopeSystem& s, LoadCases& p) {
         s.RowBandWidth(1) = 2;
         s.K(1, 1) = s.K(1, 2) = s.K(2, 2) = 1.0f;
         p[0][1] = 3.0f;
       },
       divide, 131, 0},
      {"zero pivot alone, load", 3, 2, [](EnvelopeSystem& s, LoadCases&) { s.K(3, 3) = 0.0f; }, divide, 131, 0},
      {"row without a coefficient, in memory", 3, 2,
       [](EnvelopeSystem& s, LoadCases&) {
         s.RowBandWidth(2) = 0;
         s.K(2, 2) = 0.0f;
       },
       divide, 131, 0},
      // Rows 1 and 2 leave the window before row 150, without coefficients,
      // is reached two rows higher up: its pivot is still its own 0.0.
      {"row without a coefficient, window slid", 180, 2,
       [](EnvelopeSystem& s, LoadCases&) {
         s.RowBandWidth(150) = 0;
         s.K(150, 150) = 0.0f;
       },
       divide, 131, 4 * 3},
      {"row without a coefficient, window slid, zero load", 180, 2,
       [](EnvelopeSystem& s, LoadCases& p) {
         s.RowBandWidth(150) = 0;
         s.K(150, 150) = 0.0f;
         p[0][149] = 0.0f;
       },
       invalid, 129, 4 * 3},
      {"tiny pivot, large load", 2, 1,
       [](EnvelopeSystem& s, LoadCases& p) {
         s.K(1, 1) = 1e-30f;
         p[0][0] = 1e30f;
       },
       overflow, 132, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    EnvelopeSystem system = Diagonal(c.NEQ, c.NBAND);
    LoadCases loads(2, std::vector<float>(static_cast<std::size_t>(c.NEQ), 1.0f));
    c.shape(system, loads);
    test_support::WriteSolverInput(system, loads);
    const ProgramRun run = RunBuiltProgram("KVELIM");
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.report);
    EXPECT_FALSE(FileUnit::exists(kDisplacementFile));
    EXPECT_EQ(FileBytes(kFactorRowFile).size(), c.factorBytes);
  }
}

// A pivot that is merely tiny is used as it is.
TEST(KvelimStops, TinyPivotIsUsed) {
  ScratchDirectory dir;
  EnvelopeSystem system = Diagonal(2, 1);
  system.K(2, 2) = 1e-20f;
  test_support::WriteSolverInput(system, {{1.0f, 1e-10f}});
  const ProgramRun run = RunBuiltProgram("KVELIM");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadDisplacements(2), (std::vector<float>{0.5f, 1e-10f / 1e-20f}));
}

// Scratch files that the stage finds missing, short or left over: the fatal
// error report names the file; what was created before stays.
TEST(KvelimStops, MissingShortOrLeftoverScratchFilesEndWithTheFatalReport) {
  struct Case {
    const char* what;
    void (*change)();
    const char* report;
    bool factorFileAfter;
  };
  const Case cases[] = {
      {"no band file", [] { std::filesystem::remove(kBandFile); },
       "\r\nrun-time error F6501: READ(KVTMP.FSM)\r\n- end of file encountered\r\n", true},
      {"short band file", [] { std::filesystem::resize_file(kBandFile, 4 * 200); },
       "\r\nrun-time error F6501: READ(KVTMP.FSM)\r\n- end of file encountered\r\n", true},
      {"no load file", [] { std::filesystem::remove(kLoadVectorFile); },
       "\r\nrun-time error F6501: READ(KVTMP.PLD)\r\n- end of file encountered\r\n", false},
      {"no row band widths", [] { std::filesystem::remove(kRowBandWidthFile); },
       "\r\nrun-time error F6501: READ(KVTMP.MAP)\r\n- end of file encountered\r\n", false},
      {"no counts", [] { std::filesystem::remove(kAnalysisCountsFile); },
       "\r\nrun-time error F6501: READ(KVTMP.G2)\r\n- end of file encountered\r\n", false},
      {"factor rows left over", [] { test_support::WriteFile(kFactorRowFile, "old"); },
       "\r\nrun-time error F6415: OPEN(KVTMP.STF)\r\n- file already exists\r\n", true},
      {"displacements left over", [] { test_support::WriteFile(kDisplacementFile, "old"); },
       "\r\nrun-time error F6415: OPEN(KVTMP.STO)\r\n- file already exists\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    const EnvelopeSystem system = test_support::RandomEnvelopeSystem(51, 190, 20);
    test_support::WriteSolverInput(system, test_support::RandomLoads(52, 190, 1));
    c.change();
    const ProgramRun run = RunBuiltProgram("KVELIM");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.report);
    EXPECT_EQ(FileUnit::exists(kFactorRowFile), c.factorFileAfter);
    EXPECT_FALSE(FileUnit::exists(kDisplacementFile) && std::string(c.what) != "displacements left over");
  }
}

}  // namespace
}  // namespace frame::elim
