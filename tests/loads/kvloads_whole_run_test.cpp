// The load vectors solved: the stiffness, load and elimination stages run in
// turn on a cantilever, and the tip displacements of each load case against
// the closed-form results of beam theory.
#include <gtest/gtest.h>

#include <cmath>

#include "shared/elim_records.h"
#include "tests/support/loads_support.h"

namespace frame::loads {
namespace {

using frame::test_support::ScratchDirectory;

// Cantilever along X from joint 1 (fixed) to the free tip at joint 2, L = 10,
// oriented by joint 3 (fixed) so that local y = Y and local z = Z. E = 1000,
// IY = 200 (bending along Z), IZ = 300 (bending along Y), weight 1 per unit
// length.
TEST(KvloadsWholeRun, TipDisplacementsOfACantileverMatchBeamTheory) {
  ScratchDirectory dir;
  Model model = test_support::BareModel();
  model.joints = {{1, 0, 0, 0, 0}, {2, 10, 0, 0, 0}, {3, 0, 0, 5, 0}};
  model.members = {{1, 1, 2, 3, 1, 1, 0, 0, 0, 0}};
  model.restraints = {{1, test_support::kFixed, {}}, {3, test_support::kFixed, {}}};
  model.loadCases = {
      {"UNIFORM", {}, {}, {{1, 2, 'Y', 0.3f, 0.3f, 0, 1}}},
      {"POINT AT MIDSPAN", {}, {}, {{1, 1, 'Z', 1, 0, 0.5f, 0}}},
      {"SELF WEIGHT", {0, 0, -1, 0}, {}, {}},
      {"TRIANGLE TO THE TIP", {}, {}, {{1, 3, 'Y', 0, 0.6f, 0, 1}}},
      {"PART SPAN, TYPED BACKWARDS", {}, {}, {{1, 2, 'Y', 0.5f, 0.5f, 1, 0.6f}}},
  };
  test_support::Save(model);
  ASSERT_EQ(test_support::RunStages().status, 0);
  const test_support::ProgramRun elim = test_support::RunBuiltProgram("KVELIM");
  ASSERT_EQ(elim.status, 0) << elim.out << elim.err;

  const double L = 10, EIy = 1000.0 * 200, EIz = 1000.0 * 300;
  // Tip deflection and rotation of a cantilever: uniform w, wL^4/8EI and
  // wL^3/6EI; P at a, Pa^2(3L - a)/6EI and Pa^2/2EI; a triangle rising to
  // w at the tip, 11wL^4/120EI and wL^3/8EI; uniform w from a to the tip,
  // w(3L^4 - 4L a^3 + a^4)/24EI and w(L^3 - a^3)/6EI. A deflection along Z
  // turns the tip about -Y.
  struct Tip {
    std::size_t dof;  // of the tip: 2 along Y, 3 along Z, 5 about Y, 6 about Z
    double value;
  };
  const double a = 6.0;
  const std::vector<std::vector<Tip>> expected = {
      {{2, 0.3 * std::pow(L, 4) / (8 * EIz)}, {6, 0.3 * std::pow(L, 3) / (6 * EIz)}},
      {{3, 25 * (3 * L - 5) / (6 * EIy)}, {5, -25 / (2 * EIy)}},
      {{2, -std::pow(L, 4) / (8 * EIz)}, {6, -std::pow(L, 3) / (6 * EIz)}},
      {{2, 11 * 0.6 * std::pow(L, 4) / (120 * EIz)}, {6, 0.6 * std::pow(L, 3) / (8 * EIz)}},
      {{2, 0.5 * (3 * std::pow(L, 4) - 4 * L * std::pow(a, 3) + std::pow(a, 4)) / (24 * EIz)},
       {6, 0.5 * (std::pow(L, 3) - std::pow(a, 3)) / (6 * EIz)}},
  };

  const auto JEQ = test_support::EquationNumbers(18);
  const std::int32_t NEQ = 6;
  const auto displacements =
      test_support::ReadLeadingRecords<DisplacementRecord>(kDisplacementFile, NEQ * model.loadCases.size());
  for (std::size_t c = 0; c < expected.size(); ++c) {
    for (const Tip& tip : expected[c]) {
      const std::int32_t e = JEQ[6 + tip.dof - 1];
      ASSERT_LE(e, NEQ);
      const float u = displacements[c * NEQ + static_cast<std::size_t>(e - 1)];
      EXPECT_NEAR(u, tip.value, 1e-4 * std::abs(tip.value)) << model.loadCases[c].LCTITLE << " DOF " << tip.dof;
    }
  }
}

}  // namespace
}  // namespace frame::loads
