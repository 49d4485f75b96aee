// After a model check the renumbered model analyses as before: the stiffness
// stage assembles the same coefficients for the same degrees of freedom of
// the same joints, in a band no wider than before, every joint keeps its
// number, co-ordinates and entry position, and the whole analysis reports
// the same results in entry order.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <utility>

#include "models/capacity_model.h"
#include "shared/stiff_records.h"
#include "tests/support/verify_support.h"

namespace frame::verify {
namespace {

using namespace check_support;
using test_support::CopyExample;
using test_support::RunBuiltProgram;
using test_support::ScratchDirectory;

// A degree of freedom by joint number and direction 1 to 6.
using Dof = std::pair<std::int32_t, std::int32_t>;

// What the stiffness stage assembled, by degrees of freedom.
struct Assembled {
  AnalysisCountsRecord counts;
  std::map<std::pair<Dof, Dof>, float> K;  // free-free coefficients, both triangles
};

// What the menu's clean-up does after an analysis run.
void DeleteScratchFiles() {
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    if (entry.path().filename().string().rfind("KVTMP.", 0) == 0) std::filesystem::remove(entry.path());
  }
}

Assembled RunStiffnessStage() {
  DeleteScratchFiles();
  const test_support::ProgramRun run = RunBuiltProgram("KVSTIFF");
  EXPECT_EQ(run.status, 0) << run.out << run.err;

  test_support::QuietUnits quiet;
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
  test_support::QuietUnits quiet;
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
  DeleteScratchFiles();
  const test_support::ProgramRun check = RunBuiltProgram("KVVERIFY");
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

// The report of a whole analysis run.
std::string RunAnalysis() {
  DeleteScratchFiles();
  for (const char* stage : {"KVSTIFF", "KVLOADS", "KVELIM", "KVFORCES"}) {
    const test_support::ProgramRun run = RunBuiltProgram(stage);
    EXPECT_EQ(run.status, 0) << stage << run.out << run.err;
  }
  DeleteScratchFiles();
  return test_support::FileBytes("KVSTIFF.OUT");
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The place value of a number's last shown digit: .001 for "-4.400",
// .0001E-02 for ".8062E-02"; 0 when the word is not a number.
double LastPlace(const std::string& word, double& value) {
  char* end = nullptr;
  value = std::strtod(word.c_str(), &end);
  if (word.empty() || *end != '\0') return 0.0;
  const std::size_t point = word.find('.');
  if (point == std::string::npos) return 1.0;
  const std::size_t exponent = word.find('E');
  const std::size_t last = exponent == std::string::npos ? word.size() : exponent;
  const int scale = exponent == std::string::npos ? 0 : std::atoi(word.c_str() + exponent + 1);
  return std::pow(10.0, scale - static_cast<int>(last - point - 1));
}

// The report lines that show the band and what follows from it.
const std::array<const char*, 3> kBandLines{"PROBLEM DENSITY", "BANDWIDTH DIMENSION", "NUMBER OF STIFFNESS ENTRIES"};

// The two reports line by line: the same words, numbers within a few units
// of their last digit and a small part of the largest value of the report
// (the solver eliminates in another order and rounds differently). The
// band lines may differ.
void ExpectSameReport(const std::string& before, const std::string& after) {
  std::istringstream a(before), b(after);
  std::vector<std::pair<std::string, std::string>> lines;
  double largest = 0.0;
  for (std::string x, y; std::getline(a, x);) {
    if (!std::getline(b, y)) y = "(no line)";
    lines.emplace_back(x, y);
    for (const std::string& word : Words(x)) {
      double v = 0.0;
      if (LastPlace(word, v) > 0.0) largest = std::max(largest, std::abs(v));
    }
  }
  for (std::string y; std::getline(b, y);) lines.emplace_back("(no line)", y);
  for (const auto& line : lines) {
    const std::string& x = line.first;
    const std::string& y = line.second;
    const bool bandDependent = std::any_of(kBandLines.begin(), kBandLines.end(),
                                           [&](const char* label) { return x.find(label) != std::string::npos; });
    if (bandDependent) continue;
    const std::vector<std::string> wx = Words(x), wy = Words(y);
    bool same = wx.size() == wy.size();
    for (std::size_t i = 0; same && i < wx.size(); ++i) {
      double vx = 0.0, vy = 0.0;
      const double place = LastPlace(wx[i], vx);
      if (place == 0.0 || LastPlace(wy[i], vy) == 0.0) {
        same = wx[i] == wy[i];
      } else {
        same = std::abs(vx - vy) <= 5.0 * place + 1e-5 * largest;
      }
    }
    EXPECT_TRUE(same) << "before: " << x << "\nafter:  " << y;
  }
}

// A two-bay, two-storey frame entered out of order, with a cantilever on a
// rigid link and a load case of self weight, a joint load and a span load.
Model ScrambledFrame() {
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
  model.loadCases[0].gravity = {0, 0.0f, -1.0f, 0.0f};
  model.loadCases[0].nodalLoads = {{12, 0, -10.0f, 0, 0, 0, 0}, {7, 2.0f, 0, 0, 0, 0, 0}};
  model.loadCases[0].spanLoads = {{9, 2, 'Y', -0.5f, -0.5f, 0.0f, 1.0f}, {4, 1, 'Z', 3.0f, 0.0f, 0.25f, 0.0f}};
  return model;
}

TEST(KvverifyRenumbering, ScrambledFrameWithLinkAnalysesAsBeforeInANarrowerBand) {
  ScratchDirectory dir;
  Save(ScrambledFrame());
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

TEST(KvverifyRenumbering, CapacityModelKeepsTheBandTheSolverTakes) {
  ScratchDirectory dir;
  {
    test_support::QuietUnits quiet;
    capacity_model::WriteCapacityModel(quiet.units);
  }
  // The entry order gives 178, the widest band the solver takes: whatever
  // the check does, it must not widen it.
  ASSERT_EQ(RunBuiltProgram("KVVERIFY").status, 0);
  const Assembled renumbered = RunStiffnessStage();
  EXPECT_LE(renumbered.counts.NBAND, capacity_model::kBand);
  EXPECT_EQ(renumbered.counts.NEQ, capacity_model::kFreeEquations);
}

TEST(KvverifyRenumbering, WholeAnalysisReportsTheSameResultsInEntryOrder) {
  for (const char* example : {"scrambled", "spaceframe", "portal", "cantilever"}) {
    ScratchDirectory dir;
    if (std::string(example) == "scrambled") {
      Save(ScrambledFrame());
    } else {
      CopyExample(example);
    }
    const std::string before = RunAnalysis();
    ASSERT_EQ(RunBuiltProgram("KVVERIFY").status, 0) << example;
    const std::string after = RunAnalysis();
    SCOPED_TRACE(example);
    ExpectSameReport(before, after);
  }
}

}  // namespace
}  // namespace frame::verify
