// What the later stages read of every member from "KVTMP.MEB", run end to end
// on one model holding each kind of member: joint indices, length, weight
// per length, pin codes, direction cosines, zones and section, against their
// definitions.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "shared/model_files.h"
#include "shared/stiff_records.h"
#include "tests/support/scratch_support.h"
#include "tests/support/stiff_models.h"
#include "tests/support/test_support.h"
#include "tests/support/vector_support.h"

namespace frame::stiff {
namespace {

using test_support::Vec3;

// Joint labels that are not their indices; two sections and two materials
// listed out of number order, so that each member's W comes from its own.
Model EveryKindOfMember() {
  Model model = test_support::SmallModel();
  model.sections = {{5, 12.5f, 100, 200, 300}, {2, 7.25f, 50, 60, 70}};
  model.stressPoints = {{}, {}};
  model.materials = {{3, 29000, 11200, 0.3f, 0.000283f, 36}, {1, 3600, 1500, 0.2f, 0.0000868f, 4}};
  model.joints = {
      {10, 0, 0, 0, 0},     {20, 144, 96, 0, 0},   {30, 0, 0, 120, 0},    {40, 200, 150, 60, 0},
      {50, 144, 96, 48, 0}, {60, 200, 150, 60, 0}, {70, 144, 216, 48, 0},
  };
  model.members = {
      {1, 10, 20, 30, 5, 3, 0, 0, 0, 0},        // ordinary, skew in X-Y
      {2, 20, 40, 30, 2, 1, 11, 100, 0, 0},     // released: both moments at end 1, torque at end 2
      {3, 20, 50, 30, 99, 1, 0, 0, 0, 0},       // rigid link, master 20, slave 50
      {4, 40, 60, 99, 2, 3, 1, 0, 0, 0},        // zero length, the Z-axis mark 99
      {5, 50, 70, 30, 5, 1, 0, 0, 0.1f, 0.2f},  // rigid-end record, vertical
  };
  model.size.NRIG = 1;
  model.restraints = {{10, test_support::kFixed, {}},
                      {30, test_support::kFixed, {}},
                      {60, test_support::kFixed, {}},
                      {70, {1, 2, 3, 0, 0, 0}, {}}};
  return model;
}

TEST(KvstiffGeometry, EveryKindOfMemberCarriesWhatTheLaterStagesRead) {
  test_support::ScratchDirectory dir;
  Model model = EveryKindOfMember();
  test_support::Finish(model);
  test_support::SaveAsIs(model);
  const test_support::ProgramRun run = test_support::RunBuiltProgram("KVSTIFF");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const auto meb = test_support::ReadScratchRecords<MemberGeometryRecord>(kMemberGeometryFile);
  ASSERT_EQ(meb.size(), model.members.size());

  auto index = [&](std::int32_t label) { return test_support::JointIndex(model, label); };
  auto at = [&](std::int32_t label) {
    const JointRecord& j = model.joints[static_cast<std::size_t>(index(label) - 1)];
    return Vec3{j.X, j.Y, j.Z};
  };
  // AREA x WGHT of the section and material the member names.
  auto weight = [&](const MemberRecord& m) {
    float area = 0, wght = 0;
    for (const SectionRecord& s : model.sections)
      if (s.SECNO == m.MSEC) area = s.AREA;
    for (const MaterialRecord& t : model.materials)
      if (t.MATNO == m.MMAT) wght = t.WGHT;
    return static_cast<float>(static_cast<double>(area) * wght);
  };

  for (std::size_t i = 0; i < meb.size(); ++i) {
    const MemberRecord& m = model.members[i];
    const MemberGeometryRecord& g = meb[i];
    SCOPED_TRACE(testing::Message() << "member " << m.MNO);
    const bool link = m.MSEC == kRigidLinkSection;
    const bool rigidEnd = i >= static_cast<std::size_t>(model.size.NREG());
    const Vec3 a = at(m.JA), b = at(m.JB);
    const double length = test_support::Length(test_support::Minus(b, a));

    EXPECT_EQ(g.MNO, m.MNO);
    EXPECT_EQ(g.MJA, index(m.JA));
    EXPECT_EQ(g.MJB, index(m.JB));
    EXPECT_EQ(g.MSEC, m.MSEC);
    EXPECT_EQ(g.IPIN1, rigidEnd ? 0 : m.IPIN1);
    EXPECT_EQ(g.IPIN2, rigidEnd ? 0 : m.IPIN2);
    EXPECT_EQ(g.RLEN1, rigidEnd ? m.RLEN1 : 0.0f);
    EXPECT_EQ(g.RLEN2, rigidEnd ? m.RLEN2 : 0.0f);
    EXPECT_EQ(g.W, link ? 0.0f : weight(m));
    // A link and a spring have no length and no axes: their fields hold zeros.
    EXPECT_EQ(g.XL, link ? 0.0f : static_cast<float>(length));
    if (link || length == 0.0) {
      for (const float r : g.R) EXPECT_EQ(r, 0.0f);
      continue;
    }
    const std::array<Vec3, 3> axes = test_support::AxesFromDefinition(a, b, at(m.JZ));
    for (std::size_t r = 0; r < 3; ++r)
      for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(g.R[3 * r + c], axes[r][c], 1e-6) << "R" << r + 1 << c + 1;
  }
  // The kinds as the stage counted them: one link, one spring.
  const AnalysisCountsRecord counts = test_support::ReadAnalysisCounts();
  EXPECT_EQ(counts.N99, 1);
  EXPECT_EQ(counts.NZL, 1);
}

}  // namespace
}  // namespace frame::stiff
