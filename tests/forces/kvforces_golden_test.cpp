// The report of a whole analysis run byte for byte: the golden report of
// the two-member cantilever in tests/golden, whose every number was derived
// by hand (DERIVATION.md beside it), and the shipped examples reported end
// to end.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/forces_support.h"

namespace frame::forces {
namespace {

using test_support::CaseResults;
using test_support::ExpectBalanced;
using test_support::ExpectDisplacements;
using test_support::ExpectEndForces;
using test_support::ExpectPrinted;
using test_support::ExpectPrintedE;
using test_support::ExpectReactions;
using test_support::FileBytes;
using test_support::ScratchDirectory;

const std::filesystem::path kGolden = std::filesystem::path(FRAME_EXAMPLES_DIR) / ".." / "tests" / "forces" / "golden";

void RunAnalysis() {
  for (const char* stage : {"KVSTIFF", "KVLOADS", "KVELIM", "KVFORCES"}) {
    const test_support::ProgramRun run = test_support::RunBuiltProgram(stage);
    ASSERT_EQ(run.status, 0) << stage << ": " << run.out << run.err;
  }
}

TEST(KvforcesGolden, TwoMemberCantileverReportMatchesTheGoldenReportByteForByte) {
  ScratchDirectory dir;
  const std::filesystem::path model = kGolden / "two-member-cantilever";
  for (const auto& entry : std::filesystem::directory_iterator(model)) {
    if (entry.path().filename().string().rfind("KVMOD.", 0) == 0) {
      std::filesystem::copy_file(entry.path(), entry.path().filename());
    }
  }
  RunAnalysis();
  EXPECT_EQ(FileBytes("KVSTIFF.OUT"), FileBytes(model / "KVSTIFF.OUT"));
}

// The numbers of the golden report against the hand derivation.
TEST(KvforcesGolden, GoldenReportHoldsTheHandDerivedNumbers) {
  const std::map<int, CaseResults> cases =
      test_support::ReadReportResults(FileBytes(kGolden / "two-member-cantilever" / "KVSTIFF.OUT"));
  ASSERT_EQ(cases.count(1) + cases.count(2), 2u);
  const double EA = 5000, GJ = 4000, EIy = 20000, EIz = 50000;
  const double I5 = 104.1666667, S5 = 37.5, I10 = 333, S10 = 49.5;

  const CaseResults& tip = cases.at(1);
  ExpectDisplacements(tip, 2, {3 * 5 / EA, -2 * I5 / EIz, 1.6 * I5 / EIy, 4 * 5 / GJ, -1.6 * S5 / EIy, -2 * S5 / EIz});
  ExpectDisplacements(tip, 3,
                      {3 * 9 / EA, -2 * I10 / EIz, 1.6 * I10 / EIy, 4 * 9 / GJ, -1.6 * S10 / EIy, -2 * S10 / EIz});
  ExpectEndForces(tip, 1, {-3, 2, -1.6, -4, 16, 20, 3, -2, 1.6, 4, -8, -10});
  ExpectEndForces(tip, 2, {-3, 2, -1.6, -4, 8, 10, 3, -2, 1.6, 4, 0, 0});
  ExpectReactions(tip, 1, {-3, 2, -1.6, -4, 16, 20});
  ExpectReactions(tip, 4, {0, 0, 0, 0, 0, 0});
  ExpectBalanced(tip, {3, -2, 1.6, 4, -16, -20});
  const std::array<std::array<double, 15>, 2> tipStresses{{
      {.6, .4, 3.6, -.4, -3.6, 4.2, -3.0, 36 / 4.2, .2, 1.8, -.2, -1.8, 2.4, -1.2, 15},
      {.6, .2, 1.8, -.2, -1.8, 2.4, -1.2, 15, 0, 0, 0, 0, .6, .6, 60},
  }};

  const CaseResults& weight = cases.at(2);
  ExpectDisplacements(
      weight, 2,
      {0, -885.4166667 / 100000, -3 * (3.125 * 5 - 2.6041667) / EIy, 0, 3 * 3.125 / EIy, -291.6666667 / 100000});
  ExpectDisplacements(weight, 3,
                      {0, -2499.75 / 100000, -3 * (3.125 * 10 - 2.6041667) / EIy, 0, 3 * 3.125 / EIy, -333.0 / 100000});
  ExpectEndForces(weight, 1, {0, 10, 3, 0, -7.5, 50, 0, -5, 0, 0, 0, -12.5});
  ExpectEndForces(weight, 2, {0, 5, 0, 0, 0, 12.5, 0, 0, 0, 0, 0, 0});
  ExpectReactions(weight, 1, {0, 10, 3, 0, -7.5, 50});
  ExpectBalanced(weight, {0, -10, -3, 0, 7.5, -50});
  const std::array<std::array<double, 15>, 2> weightStresses{{
      {0, 5.75, 4.25, -5.75, -4.25, 5.75, -5.75, 36 / 5.75, 1.25, 1.25, -1.25, -1.25, 1.25, -1.25, 28.8},
      {0, 1.25, 1.25, -1.25, -1.25, 1.25, -1.25, 28.8, 0, 0, 0, 0, 0, 0, 100},
  }};

  for (const auto& [c, expected] : {std::pair{&tip, tipStresses}, std::pair{&weight, weightStresses}}) {
    for (int member = 1; member <= 2; ++member) {
      const std::array<double, 15>& SIG = c->stresses.at(member).SIG;
      const std::array<double, 15>& hand = expected[static_cast<std::size_t>(member - 1)];
      for (std::size_t k = 0; k < 15; ++k) {
        const std::string what = "member " + std::to_string(member) + " SIG(" + std::to_string(k + 1) + ")";
        if (k == 7 || k == 14) {
          ExpectPrinted(SIG[k], hand[k], 3, what);
        } else if (hand[k] == 0.0) {
          EXPECT_LE(std::fabs(SIG[k]), 1e-5) << what;  // zero but for 32-bit rounding
        } else {
          ExpectPrintedE(SIG[k], hand[k], what);
        }
      }
    }
  }
}

TEST(KvforcesGolden, ShippedExamplesAreReportedEndToEndInEquilibrium) {
  struct Example {
    const char* name;
    std::size_t cases, members, joints;
  };
  for (const Example e : {Example{"cantilever", 2, 1, 3}, Example{"portal", 2, 3, 5}, Example{"spaceframe", 2, 9, 8}}) {
    ScratchDirectory dir;
    test_support::CopyExample(e.name);
    RunAnalysis();
    const std::map<int, CaseResults> cases = test_support::ReadReportResults(FileBytes("KVSTIFF.OUT"));
    for (std::size_t lc = 1; lc <= e.cases; ++lc) {
      const CaseResults& c = cases.at(static_cast<int>(lc));
      EXPECT_EQ(c.displacements.size(), e.joints) << e.name;
      EXPECT_GE(c.endForces.size() + 1, e.members) << e.name;  // a rigid link has no line
      double largest = 0;
      for (std::size_t k = 0; k < 6; ++k) largest = std::max(largest, std::fabs(c.appliedTotals[k]));
      for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_NEAR(c.reactionTotals[k], -c.appliedTotals[k], 0.002 + 1e-5 * largest) << e.name << " case " << lc;
      }
    }
  }
}

}  // namespace
}  // namespace frame::forces
