// After a model check the renumbered model analyses as before: the stiffness
// stage assembles the same coefficients for the same degrees of freedom of
// the same joints, in a band no wider than before, and every joint keeps its
// number, co-ordinates and entry position.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <utility>

#include "shared/stiff_records.h"
#include "tests/kvverify_support.h"

namespace frame::verify {
namespace {

using namespace check_testing;
using testing::CopyExample;
using testing::RunBuiltProgram;
using testing::ScratchDirectory;

// A degree of freedom by joint number and direction 1 to 6.
using Dof = std::pair<std::int32_t, std::int32_t>;

// What the stiffness stage assembled, by degrees of freedom.
struct Assembled {
  AnalysisCountsRecord counts;
  std::map<std::pair<Dof, Dof>, float> K;  // free-free coefficients, both triangles
};

Assembled RunStiffnessStage() {
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    if (entry.path().filename().string().rfind("KVTMP.", 0) == 0) std::filesystem::remove(entry.path());
  }
  const testing::ProgramRun run = RunBuiltProgram("KVSTIFF");
  EXPECT_EQ(run.status, 0) << run.out << run.err;

  testing::QuietUnits quiet;
  FileUnit& units = quiet.units;
  const Model model = ReadModel(units);
  Assembled out;
  units.open(1, kAnalysisCountsFile, OpenStatus::Old, FileKind::Unformatted);
  ReadRecord(units.scratch(1), out.counts);
  units.close(1);

  // The degree of freedom of every free equation.
  std::map<std::int32_t, Dof> dofOf;
  units.open(1, kEquationNumberFile, OpenStatus::Old, FileKind::Unformatted);
  for (const JointRecord& joint : model.joints) {
    for (std::int32_t d = 1; d <= 6; ++d) {
      EquationNumberRecord e = 0;
      ReadRecord(units.scratch(1), e);
      if (e >= 1 && e <= out.counts.NEQ) dofOf[e] = {joint.NODEID, d};
    }
  }
  units.close(1);
  EXPECT_EQ(static_cast<std::int32_t>(dofOf.size()), out.counts.NEQ);

  const std::int32_t NBAND = out.counts.NBAND;
  units.open(1, kBandFile, OpenStatus::Old, FileKind::Direct, kCoefficientRecordLength);
  for (std::int32_t j = 1; j <= out.counts.NEQ; ++j) {
    for (std::int32_t i = std::max(1, j - NBAND + 1); i <= j; ++i) {
      const float k = units.direct(1).readFloat(BandCoefficientRecord(i, j, NBAND));
      if (k == 0.0f) continue;
      out.K[{dofOf[i], dofOf[j]}] = k;
      out.K[{dofOf[j], dofOf[i]}] = k;
    }
  }
  units.close(1);
  return out;
}

std::vector<JointRecord> JointsByEntryPosition() {
  testing::QuietUnits quiet;
  std::vector<JointRecord> joints = ReadModel(quiet.units).joints;
  std::sort(joints.begin(), joints.end(), [](const JointRecord& a, const JointRecord& b) { return a.JSEQ < b.JSEQ; });
  return joints;
}

bool SameJoint(const JointRecord& a, const JointRecord& b) {
  return a.NODEID == b.NODEID && a.X == b.X && a.Y == b.Y && a.Z == b.Z && a.JSEQ == b.JSEQ;
}

// Checks the model in the current directory once and compares the stiffness
// stage's results before and after; returns the band after.
std::int32_t ExpectSameStiffnessAfterTheCheck() {
  const std::vector<JointRecord> entryOrder = JointsByEntryPosition();
  const Assembled before = RunStiffnessStage();
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    if (entry.path().filename().string().rfind("KVTMP.", 0) == 0) std::filesystem::remove(entry.path());
  }
  const testing::ProgramRun check = RunBuiltProgram("KVVERIFY");
  EXPECT_EQ(check.status, 0) << check.err;
  const std::vector<JointRecord> after = JointsByEntryPosition();
  EXPECT_TRUE(std::equal(after.begin(), after.end(), entryOrder.begin(), entryOrder.end(), SameJoint));

  const Assembled renumbered = RunStiffnessStage();
  EXPECT_EQ(renumbered.counts.NEQ, before.counts.NEQ);
  EXPECT_EQ(renumbered.counts.NTOT, before.counts.NTOT);
  EXPECT_EQ(renumbered.counts.IR0, before.counts.IR0);
  EXPECT_LE(renumbered.counts.NBAND, before.counts.NBAND);
  EXPECT_EQ(renumbered.K.size(), before.K.size());
  for (const auto& [at, k] : before.K) {
    const auto found = renumbered.K.find(at);
    if (found == renumbered.K.end()) {
      ADD_FAILURE() << "no coefficient at joint " << at.first.first << " dof " << at.first.second << ", joint "
                    << at.second.first << " dof " << at.second.second;
      continue;
    }
    EXPECT_FLOAT_EQ(found->second, k);
  }
  return renumbered.counts.NBAND;
}

TEST(KvverifyRenumbering, ScrambledFrameWithLinkAnalysesAsBeforeInANarrowerBand) {
  ScratchDirectory dir;
  Model model = EmptyModel("TWO-BAY FRAME ENTERED OUT OF ORDER");
  // Bases 1-3, first floor 4-6, roof 7-9, the Z-axis joint 10, a link from 9
  // to 11 carrying the cantilever 11-12.
  model.joints = {{7, 0, 20, 0, 0},   {1, 0, 0, 0, 0},  {12, 30, 20, 0, 0}, {5, 10, 10, 0, 0},
                  {10, 0, 0, -50, 0}, {3, 20, 0, 0, 0}, {9, 20, 20, 0, 0},  {4, 0, 10, 0, 0},
                  {11, 21, 20, 0, 0}, {2, 10, 0, 0, 0}, {8, 10, 20, 0, 0},  {6, 20, 10, 0, 0}};
  model.members = {Beam(1, 1, 4, 10), Beam(2, 4, 7, 10),  Beam(3, 2, 5, 10), Beam(4, 5, 8, 10),
                   Beam(5, 3, 6, 10), Beam(6, 6, 9, 10),  Beam(7, 4, 5, 10), Beam(8, 5, 6, 10),
                   Beam(9, 7, 8, 10), Beam(10, 8, 9, 10), Link(11, 9, 11),   Beam(12, 11, 12, 10)};
  model.restraints = {Restraint(1), Restraint(2), Restraint(3), Restraint(10)};
  Save(model);
  const std::int32_t band = ExpectSameStiffnessAfterTheCheck();
  // The first start to reach the narrowest band is joint 4: 4, 7, 5, 8, 6,
  // 9, 12, every member within three joints of six free equations, 18.
  EXPECT_EQ(band, 18);
  // A second check starts from the new order and keeps every joint as well.
  ExpectSameStiffnessAfterTheCheck();
}

TEST(KvverifyRenumbering, SpaceFrameExampleAnalysesAsBefore) {
  ScratchDirectory dir;
  CopyExample("spaceframe");
  ExpectSameStiffnessAfterTheCheck();
}

}  // namespace
}  // namespace frame::verify
