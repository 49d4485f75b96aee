// The solver stage run end to end: displacements of random envelope systems
// against the same elimination held wholly in memory (bit for bit) and a
// dense double-precision solve, the rows it parks as its window slides, a
// cantilever from a real stiffness stage run against beam theory, and the
// small systems at its edges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "elim/elimination_stage.h"
#include "shared/model_files.h"
#include "tests/support/elim_systems.h"

namespace frame::elim {
namespace {

using test_support::Bits;
using test_support::EnvelopeSystem;
using test_support::FileBytes;
using test_support::LoadCases;
using test_support::ReadDisplacements;
using test_support::RunBuiltProgram;
using test_support::ScratchDirectory;

using test_support::kColourRecord;
using test_support::kStopText;

// Runs the stage and expects a normal stop with nothing else on the screen.
void RunSolver() {
  const test_support::ProgramRun run = RunBuiltProgram("KVELIM");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, std::string(kColourRecord) + kStopText);
  EXPECT_EQ(run.err, "");
}

// Expects the stage's displacements to be bit for bit those of reference.
void ExpectDisplacements(const LoadCases& reference, std::int32_t NEQ) {
  const std::vector<float> x = ReadDisplacements(reference.size() * static_cast<std::size_t>(NEQ));
  for (std::size_t l = 0; l < reference.size(); ++l) {
    for (std::int32_t i = 0; i < NEQ; ++i) {
      const float got = x[l * static_cast<std::size_t>(NEQ) + static_cast<std::size_t>(i)];
      const float want = reference[l][static_cast<std::size_t>(i)];
      ASSERT_EQ(Bits(got), Bits(want)) << "case " << l + 1 << " equation " << i + 1 << ": " << got << " for " << want;
    }
  }
}

// Systems on both sides of the window's size and well beyond it, with exact
// zeros inside the envelopes.
TEST(Kvelim, SlidingWindowGivesTheInMemoryEliminationBitForBit) {
  struct Case {
    std::int32_t NEQ, NBAND, NLC;
    unsigned seed;
  };
  const Case cases[] = {{178, 178, 3, 1}, {179, 178, 3, 2}, {180, 178, 2, 3}, {180, 12, 2, 4},
                        {300, 120, 6, 5}, {450, 178, 4, 6}, {520, 37, 1, 7},  {2500, 178, 6, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE("NEQ " + std::to_string(c.NEQ) + ", NBAND " + std::to_string(c.NBAND));
    ScratchDirectory dir;
    const EnvelopeSystem system = test_support::RandomEnvelopeSystem(c.seed, c.NEQ, c.NBAND);
    const LoadCases loads = test_support::RandomLoads(c.seed + 100, c.NEQ, c.NLC);
    test_support::WriteSolverInput(system, loads, c.NEQ + 6 * 4);
    RunSolver();
    EnvelopeSystem factor = system;
    const LoadCases reference = test_support::InMemoryElimination(system, loads, &factor);
    ExpectDisplacements(reference, c.NEQ);

    // The same displacements by another route, to float precision (a dense
    // solve of the longest system would take too long here).
    if (c.NEQ <= 600) {
      const auto exact = test_support::DenseSolve(system, loads);
      const std::vector<float> x = ReadDisplacements(loads.size() * static_cast<std::size_t>(c.NEQ));
      for (std::size_t l = 0; l < loads.size(); ++l) {
        double largest = 0.0;
        for (const double v : exact[l]) largest = std::max(largest, std::fabs(v));
        for (std::int32_t i = 0; i < c.NEQ; ++i) {
          ASSERT_NEAR(x[l * c.NEQ + i], exact[l][i], 2e-5 * largest) << "case " << l + 1 << " equation " << i + 1;
        }
      }
    }

    // Every row that left the window: its pivot, then its multipliers.
    const std::int32_t NOUT = c.NEQ - std::min(c.NEQ, capacity::kWindowRows);
    if (NOUT == 0) {
      EXPECT_EQ(FileBytes(kFactorRowFile), "");
      continue;
    }
    EXPECT_EQ(FileBytes(kFactorRowFile).size(),
              4 * static_cast<std::size_t>(FactorRowRecord(NOUT, factor.RowBandWidth(NOUT), c.NBAND)));
    test_support::FactorRows stf;
    for (std::int32_t i = 1; i <= NOUT; ++i) {
      for (std::int32_t m = 1; m <= factor.RowBandWidth(i); ++m) {
        ASSERT_EQ(Bits(stf(FactorRowRecord(i, m, c.NBAND))), Bits(factor.K(i, i + m - 1)))
            << "equation " << i << ", record " << m;
      }
    }
  }
}

// Skipping an exact zero changes nothing that carrying the update out would.
TEST(Kvelim, ExactZerosInsideTheEnvelopeLeaveTheResultsAsTheFullArithmetic) {
  ScratchDirectory dir;
  const EnvelopeSystem system = test_support::RandomEnvelopeSystem(11, 260, 90, 0.4);
  const LoadCases loads = test_support::RandomLoads(12, 260, 2);
  test_support::WriteSolverInput(system, loads);
  RunSolver();
  ExpectDisplacements(test_support::InMemoryElimination(system, loads, nullptr, false), 260);
}

// Small systems: one equation, a diagonal matrix, no load case, and a load
// file whose cases hold more than the free equations.
TEST(Kvelim, OneEquationIsItsLoadOverItsStiffness) {
  ScratchDirectory dir;
  EnvelopeSystem system(1, 1);
  system.K(1, 1) = 4.0f;
  system.RowBandWidth(1) = 1;
  test_support::WriteSolverInput(system, {{2.0f}, {-6.0f}, {1.0f}});
  RunSolver();
  EXPECT_EQ(ReadDisplacements(3), (std::vector<float>{0.5f, -1.5f, 0.25f}));
  EXPECT_EQ(FileBytes(kFactorRowFile), "");
}

TEST(Kvelim, DiagonalSystemOutOfCoreIsLoadOverDiagonal) {
  ScratchDirectory dir;
  const std::int32_t NEQ = 200;
  EnvelopeSystem system(NEQ, 1);
  LoadCases loads(2, std::vector<float>(NEQ));
  for (std::int32_t i = 1; i <= NEQ; ++i) {
    system.RowBandWidth(i) = 1;
    system.K(i, i) = 0.5f + static_cast<float>(i) / 7.0f;
    loads[0][i - 1] = static_cast<float>(i) * 3.0f;
    loads[1][i - 1] = -1.0f / static_cast<float>(i);
  }
  test_support::WriteSolverInput(system, loads);
  RunSolver();
  const std::vector<float> x = ReadDisplacements(2 * NEQ);
  for (std::size_t l = 0; l < 2; ++l) {
    for (std::int32_t i = 1; i <= NEQ; ++i) {
      EXPECT_EQ(x[l * NEQ + i - 1], loads[l][i - 1] / system.K(i, i)) << "case " << l + 1 << " equation " << i;
    }
  }
  // The 22 rows that left the window hold only their pivots.
  EXPECT_EQ(FileBytes(kFactorRowFile).size(), 4u * 22);
  test_support::FactorRows stf;
  for (std::int32_t i = 1; i <= 22; ++i) EXPECT_EQ(stf(i), system.K(i, i));
}

TEST(Kvelim, NoLoadCaseStillFactorsTheMatrix) {
  ScratchDirectory dir;
  const EnvelopeSystem system = test_support::RandomEnvelopeSystem(21, 180, 9);
  test_support::WriteSolverInput(system, {});
  RunSolver();
  EXPECT_EQ(FileBytes(kDisplacementFile), "\x4B\x82");
  EnvelopeSystem factor = system;
  test_support::InMemoryElimination(system, {}, &factor);
  EXPECT_EQ(FileBytes(kFactorRowFile).size(), 4u * static_cast<std::size_t>(9 + factor.RowBandWidth(2)));
  test_support::FactorRows stf;
  for (std::int32_t i = 1; i <= 2; ++i) {
    for (std::int32_t m = 1; m <= factor.RowBandWidth(i); ++m) {
      EXPECT_EQ(Bits(stf(FactorRowRecord(i, m, 9))), Bits(factor.K(i, i + m - 1)));
    }
  }
}

TEST(Kvelim, OnlyTheFreeLoadsOfEveryCaseAreRead) {
  ScratchDirectory dir;
  const EnvelopeSystem system = test_support::RandomEnvelopeSystem(31, 7, 4);
  const LoadCases loads = test_support::RandomLoads(32, 7, 3);
  // NTOT 12: records 8 to 18 of each case are slave, restrained and totals.
  test_support::WriteSolverInput(system, loads, 12);
  RunSolver();
  ExpectDisplacements(test_support::InMemoryElimination(system, loads), 7);
}

// The cantilever example: 120 long, E 29000, G 11200, IX 100, IZ 300, joint 1
// fixed, joint 2 free (equations 1 to 6). The stiffness stage forms the band;
// the loads are those of a tip load, and of a tip torque with the end loads
// of a uniform self weight w = AREA x WGHT.
TEST(Kvelim, CantileverFromTheStiffnessStageMatchesBeamTheory) {
  ScratchDirectory dir;
  test_support::CopyExample("cantilever");
  const test_support::ProgramRun stiff = RunBuiltProgram("KVSTIFF");
  ASSERT_EQ(stiff.status, 0) << stiff.err;
  const double L = 120.0, E = 29000.0, G = 11200.0, IX = 100.0, IZ = 300.0, w = 10.0 * 0.000283;
  const LoadCases free = {
      {0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
      {0.0f, static_cast<float>(-w * L / 2), 0.0f, 10.0f, 0.0f, static_cast<float>(w * L * L / 12)},
  };
  // NTOT 18: the two fixed joints carry reactions the solver does not read.
  test_support::WriteLoadVectors(18, free, -123.0f);
  RunSolver();
  const std::vector<float> x = ReadDisplacements(12);
  const double expected[2][6] = {
      {0.0, -L * L * L / (3 * E * IZ), 0.0, 0.0, 0.0, -L * L / (2 * E * IZ)},
      {0.0, -w * std::pow(L, 4) / (8 * E * IZ), 0.0, 10.0 * L / (G * IX), 0.0, -w * L * L * L / (6 * E * IZ)},
  };
  for (int l = 0; l < 2; ++l) {
    for (int d = 0; d < 6; ++d) {
      EXPECT_NEAR(x[6 * l + d], expected[l][d], 1e-5 * std::fabs(expected[l][d]) + 1e-12)
          << "case " << l + 1 << " DOF " << d + 1;
    }
  }
}

TEST(Kvelim, WindowAndLoadCaseSizes) {
  struct Case {
    std::int32_t NEQ, NWIN;
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{100, 100}, Case{178, 178}, Case{179, 178}, Case{2500, 178}}) {
    EXPECT_EQ(WindowSize(c.NEQ), c.NWIN) << "NEQ " << c.NEQ;
  }
  struct Fit {
    std::int32_t NLC, NEQ, solved;
  };
  for (const Fit f : {Fit{160, 100, 160}, Fit{161, 100, 160}, Fit{6, 2400, 6}, Fit{7, 2400, 6}, Fit{99999, 0, 99999},
                      Fit{0, 50, 0}, Fit{-3, 50, 0}, Fit{99999, 2500, 6}}) {
    EXPECT_EQ(LoadCasesThatFit(f.NLC, f.NEQ), f.solved) << "NLC " << f.NLC << ", NEQ " << f.NEQ;
  }
}

// Every count of load cases solved side by side in the back substitution,
// one group and more: each case bit for bit that of the same elimination in
// memory.
TEST(Kvelim, EveryCountOfLoadCasesGivesTheInMemoryEliminationBitForBit) {
  constexpr std::int32_t NEQ = 200, NBAND = 24;
  const EnvelopeSystem system = test_support::RandomEnvelopeSystem(61, NEQ, NBAND);
  for (const std::int32_t NLC : {5, 7, 8, 9, 19}) {
    SCOPED_TRACE("NLC " + std::to_string(NLC));
    ScratchDirectory dir;
    const LoadCases loads = test_support::RandomLoads(62 + static_cast<unsigned>(NLC), NEQ, NLC);
    test_support::WriteSolverInput(system, loads, NEQ + 6);
    RunSolver();
    ExpectDisplacements(test_support::InMemoryElimination(system, loads, nullptr), NEQ);
  }
}

}  // namespace
}  // namespace frame::elim
