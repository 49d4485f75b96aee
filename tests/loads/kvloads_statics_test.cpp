// The load totals of every case against hand statics of the loads as typed:
// the weight of every member at its centre, the joint loads, every span load
// integrated along its member, and the support-displacement terms. The
// equivalent joint loads of every kind of span load, release and zone are
// statically equivalent to the load, so the totals must agree. Run on the
// shipped examples and on the full-capacity model with six heavy cases.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "models/capacity_model.h"
#include "tests/support/loads_support.h"

namespace frame::loads {
namespace {

using frame::test_support::ScratchDirectory;
using Vec3 = std::array<double, 3>;

// Forces and moments about the origin, with the sizes of what went in.
struct Statics {
  std::array<double, 6> total{};
  double forces = 0.0, moments = 0.0;

  void add(const Vec3& r, const Vec3& F, const Vec3& M = {}) {
    const Vec3 rxF{r[1] * F[2] - r[2] * F[1], r[2] * F[0] - r[0] * F[2], r[0] * F[1] - r[1] * F[0]};
    const double reach = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    for (std::size_t i = 0; i < 3; ++i) {
      total[i] += F[i];
      total[3 + i] += M[i] + rxF[i];
      forces += std::abs(F[i]);
      moments += std::abs(M[i]) + reach * std::abs(F[i]);
    }
  }
};

class KvloadsStatics : public testing::TestWithParam<const char*> {};

TEST_P(KvloadsStatics, LoadTotalsMatchTheStaticsOfTheLoads) {
  ScratchDirectory dir;
  const std::string example = GetParam();
  if (example == "capacity") {
    test_support::QuietUnits quiet;
    WriteModel(quiet.units, capacity_model::HeavyLoadsModel());
  } else {
    frame::test_support::CopyExample(example);
  }
  test_support::QuietUnits quiet;
  const Model model = ReadModel(quiet.units);
  const test_support::ProgramRun run = test_support::RunStages();
  ASSERT_EQ(run.status, 0) << run.out << run.err;

  const std::size_t NJ = model.joints.size(), NTOT = 6 * NJ, NLC = model.loadCases.size();
  const auto JEQ = test_support::EquationNumbers(NTOT);
  const auto members = test_support::MemberGeometry(model.members.size());
  const bool settled = FileUnit::exists(kSupportLoadFile);
  const auto rpd = settled ? test_support::ReadLeadingRecords<SupportLoadRecord>(kSupportLoadFile, NTOT)
                           : std::vector<SupportLoadRecord>(NTOT, 0.0f);
  const std::vector<test_support::CaseLoads> cases = test_support::LoadVectors(NTOT, NLC);
  auto at = [&](std::int32_t j) {
    const JointRecord& joint = model.joints[static_cast<std::size_t>(j - 1)];
    return Vec3{joint.X, joint.Y, joint.Z};
  };

  for (std::size_t c = 0; c < NLC; ++c) {
    const LoadCase& lc = model.loadCases[c];
    Statics statics;
    for (std::int32_t j = 1; j <= static_cast<std::int32_t>(NJ); ++j) {
      std::array<double, 6> six{};
      for (std::size_t d = 0; d < 6; ++d) six[d] = rpd[JEQ[6 * (j - 1) + d] - 1];
      statics.add(at(j), {six[0], six[1], six[2]}, {six[3], six[4], six[5]});
    }
    const Vec3 g{lc.gravity.GX, lc.gravity.GY, lc.gravity.GZ};
    for (const MemberGeometryRecord& m : members) {
      const Vec3 a = at(m.MJA), b = at(m.MJB);
      const double weight = static_cast<double>(m.W) * m.XL;
      statics.add({(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2},
                  {weight * g[0], weight * g[1], weight * g[2]});
    }
    for (const NodalLoadRecord& n : lc.nodalLoads) {
      statics.add(at(test_support::JointIndex(model, n.NODEID)), {n.FX, n.FY, n.FZ}, {n.MX, n.MY, n.MZ});
    }
    for (const SpanLoadRecord& s : lc.spanLoads) {
      const MemberGeometryRecord* m = nullptr;
      for (const MemberGeometryRecord& candidate : members) {
        if (candidate.MNO == s.MNO && m == nullptr) m = &candidate;
      }
      ASSERT_NE(m, nullptr);
      const Vec3 a = at(m->MJA), b = at(m->MJB);
      const std::size_t axis = s.DIR == 'Z' ? 6 : 3;
      const Vec3 n{m->R[axis], m->R[axis + 1], m->R[axis + 2]};
      auto place = [&](double X) {
        return Vec3{a[0] + X * (b[0] - a[0]), a[1] + X * (b[1] - a[1]), a[2] + X * (b[2] - a[2])};
      };
      auto along = [&](double w) { return Vec3{w * n[0], w * n[1], w * n[2]}; };
      if (s.ITYPE != 2 && s.ITYPE != 3) {
        statics.add(place(s.X1), along(s.W1));
        continue;
      }
      // A linear intensity over [X1, X2] (either way round), by the
      // two-point Gauss rule, exact for it.
      const double lo = std::min(s.X1, s.X2), hi = std::max(s.X1, s.X2), half = (hi - lo) / 2;
      for (const double t : {-1 / std::sqrt(3.0), 1 / std::sqrt(3.0)}) {
        const double X = lo + half * (1 + t);
        const double w = s.W1 + (s.W2 - s.W1) * (X - s.X1) / (s.X2 - s.X1);
        statics.add(place(X), along(w * half * m->XL));
      }
    }
    for (std::size_t k = 0; k < 6; ++k) {
      const double tolerance = 1e-5 * (k < 3 ? statics.forces : statics.moments) + 1e-6;
      EXPECT_NEAR(cases[c].PTOT[k], statics.total[k], tolerance) << example << " case " << c + 1 << " PTOT " << k + 1;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Models, KvloadsStatics, testing::Values("cantilever", "portal", "spaceframe", "capacity"));

}  // namespace
}  // namespace frame::loads
