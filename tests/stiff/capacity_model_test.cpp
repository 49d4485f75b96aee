// The full-capacity benchmark model as written to disk: its counts, its
// geometry rules, its band worked out here independently, and a complete
// stiffness stage run on it.
#include "models/capacity_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shared/model_files.h"
#include "tests/support/scratch_support.h"
#include "tests/support/test_support.h"
#include "tests/support/vector_support.h"

namespace frame::stiff {
namespace {

using test_support::FileBytes;
using test_support::RunBuiltProgram;
using test_support::ScratchDirectory;

// The hand derivation of the figures below. Joints: 16 tower and 36 podium
// bases, 2 spring feet; floor 1 holds 9 podium lines of 4 joints and a
// mid-span joint each, then the 29 tower joints (16 columns, 12 mid-span
// joints, 1 core joint); floors 2 to 16 the 29 tower joints; the roof those
// and a slave and a tip for each of 4 canopies:
// 54 + 74 + 15 x 29 + 37 = 600. Members per tower storey: 16 columns, 24
// beams in X, 6 end-frame beams, 2 core beams: 17 x 48 = 816; podium 9 x 12
// = 108; braces 11 x 6 = 66; 2 springs, 4 links, 4 canopies: 1000.
// Restrained: 52 fixed bases x 6 + 17 core joints x 2 = 346; slaves 4 x 6 =
// 24; free 3600 - 24 - 346 = 3230. A column joins position p of one floor to
// position p of the next: 30 joints of 6 free equations, less the 2
// restrained ones of the core joint between them: 178.
constexpr std::int32_t kJoints = 600, kMembers = 1000, kRigidEnd = 12, kRestrained = 346, kSlaveEquations = 24,
                       kFree = 3230, kBand = 178;

Model WrittenModel() {
  std::ostringstream screen;
  std::istringstream keys;
  ConsoleUnit console(screen, keys);
  FileUnit units(console);
  capacity_model::WriteCapacityModel(units);
  return ReadModel(units);
}

using Point = test_support::Vec3;
using test_support::Cross;
using test_support::Length;
using test_support::Minus;

Point At(const JointRecord& j) { return {j.X, j.Y, j.Z}; }

// The band of a model with its joints in file order, computed from the
// rules alone: free equations numbered in DOF order, each member spanning
// the free numbers of its two joints, a rigid link pairing its master with
// the far joint of every other member at its slave (a far joint that is a
// slave standing for its own master).
struct IndependentBand {
  std::int32_t restrained = 0, slave = 0, free = 0, band = 0;
};

IndependentBand BandOf(const Model& model) {
  std::map<std::int32_t, std::size_t> position;
  for (std::size_t k = 0; k < model.joints.size(); ++k) position[model.joints[k].NODEID] = k;
  enum Status { Free, Restrained, Slave };
  std::vector<Status> status(6 * model.joints.size(), Free);
  IndependentBand result;
  for (const RestraintRecord& r : model.restraints) {
    for (std::int32_t d : r.IREST) {
      if (d == 0) continue;
      status[6 * position.at(r.NODEID) + static_cast<std::size_t>(d - 1)] = Restrained;
      ++result.restrained;
    }
  }
  std::map<std::size_t, std::size_t> masterOf;
  for (const MemberRecord& m : model.members) {
    if (m.MSEC != kRigidLinkSection) continue;
    masterOf[position.at(m.JB)] = position.at(m.JA);
    for (std::size_t d = 0; d < 6; ++d) status[6 * position.at(m.JB) + d] = Slave;
    result.slave += 6;
  }
  std::vector<std::int32_t> number(status.size(), 0);
  for (std::size_t k = 0; k < status.size(); ++k) {
    if (status[k] == Free) number[k] = ++result.free;
  }
  auto span = [&](std::size_t a, std::size_t b) {
    std::int32_t low = 0, high = 0;
    for (std::size_t j : {a, b}) {
      for (std::size_t d = 0; d < 6; ++d) {
        const std::int32_t e = number[6 * j + d];
        if (e == 0) continue;
        low = low == 0 ? e : std::min(low, e);
        high = std::max(high, e);
      }
    }
    if (low > 0) result.band = std::max(result.band, high - low + 1);
  };
  for (const MemberRecord& m : model.members) {
    const std::size_t a = position.at(m.JA), b = position.at(m.JB);
    if (m.MSEC != kRigidLinkSection) {
      span(a, b);
      continue;
    }
    for (const MemberRecord& other : model.members) {
      const std::size_t oa = position.at(other.JA), ob = position.at(other.JB);
      if (&other == &m || (oa == a && ob == b)) continue;
      if (oa != b && ob != b) continue;
      std::size_t far = oa == b ? ob : oa;
      if (masterOf.count(far)) far = masterOf[far];
      span(a, far);
    }
  }
  return result;
}

TEST(CapacityModel, CountsAndNumbersAsWritten) {
  ScratchDirectory dir;
  const Model model = WrittenModel();
  EXPECT_EQ(model.size.NJ, kJoints);
  EXPECT_EQ(model.size.NM, kMembers);
  EXPECT_EQ(model.size.NRIG, kRigidEnd);
  EXPECT_LE(model.size.NSEC, 100);
  EXPECT_LE(model.size.NMAT, 10);
  EXPECT_EQ(model.loadCases.size(), 3u);
  ASSERT_EQ(model.joints.size(), static_cast<std::size_t>(kJoints));
  ASSERT_EQ(model.members.size(), static_cast<std::size_t>(kMembers));

  std::set<std::int32_t> labels, sequence, numbers;
  for (const JointRecord& j : model.joints) {
    labels.insert(j.NODEID);
    sequence.insert(j.JSEQ);
  }
  EXPECT_EQ(labels.size(), model.joints.size());
  EXPECT_EQ(sequence.size(), model.joints.size());
  EXPECT_EQ(*sequence.begin(), 1);
  EXPECT_EQ(*sequence.rbegin(), kJoints);
  for (const MemberRecord& m : model.members) numbers.insert(m.MNO);
  EXPECT_EQ(numbers.size(), model.members.size());

  // The last NRIG records are rigid-end members with zones; no other has any.
  for (std::size_t i = 0; i < model.members.size(); ++i) {
    const MemberRecord& m = model.members[i];
    const bool rigidEnd = i >= static_cast<std::size_t>(kMembers - kRigidEnd);
    EXPECT_EQ(m.RLEN1 > 0.0f && m.RLEN2 > 0.0f && m.RLEN1 + m.RLEN2 < 1.0f, rigidEnd) << "member " << m.MNO;
    if (rigidEnd) {
      EXPECT_NE(m.MSEC, kRigidLinkSection) << "member " << m.MNO;
    }
  }
  // Every span load names a member that is not a rigid link.
  std::set<std::int32_t> links;
  for (const MemberRecord& m : model.members) {
    if (m.MSEC == kRigidLinkSection) links.insert(m.MNO);
  }
  for (const LoadCase& lc : model.loadCases) {
    for (const SpanLoadRecord& s : lc.spanLoads) {
      EXPECT_TRUE(numbers.count(s.MNO) && !links.count(s.MNO)) << "span load on member " << s.MNO;
    }
  }
}

// The geometry rules: a Z-axis joint exists and lies off the member's line,
// except on a zero-length spring, which carries the mark 99; a link's slave
// is unrestrained and the slave of that link only.
TEST(CapacityModel, AxisJointsSpringsAndLinks) {
  ScratchDirectory dir;
  const Model model = WrittenModel();
  std::map<std::int32_t, JointRecord> joint;
  for (const JointRecord& j : model.joints) joint[j.NODEID] = j;
  int springs = 0;
  for (const MemberRecord& m : model.members) {
    ASSERT_TRUE(joint.count(m.JA) && joint.count(m.JB)) << "member " << m.MNO;
    const Point a = At(joint[m.JA]), b = At(joint[m.JB]);
    if (a == b) {
      ++springs;
      EXPECT_EQ(m.JZ, kZeroLengthMark) << "member " << m.MNO;
      EXPECT_NE(m.MSEC, kRigidLinkSection) << "member " << m.MNO;
      continue;
    }
    ASSERT_TRUE(joint.count(m.JZ)) << "member " << m.MNO << " Z-axis joint " << m.JZ;
    const Point along = Minus(b, a), toZ = Minus(At(joint[m.JZ]), a);
    // The sine of the angle between the member and the line to its Z-axis joint.
    EXPECT_GT(Length(Cross(along, toZ)), 0.1 * Length(along) * Length(toZ)) << "member " << m.MNO;
  }
  EXPECT_EQ(springs, 2);

  std::set<std::int32_t> restrained;
  for (const RestraintRecord& r : model.restraints) restrained.insert(r.NODEID);
  std::multiset<std::int32_t> slaves;
  for (const MemberRecord& m : model.members) {
    if (m.MSEC == kRigidLinkSection) slaves.insert(m.JB);
  }
  EXPECT_EQ(slaves.size(), 4u);
  for (std::int32_t s : slaves) {
    EXPECT_EQ(slaves.count(s), 1u) << "slave " << s;
    EXPECT_FALSE(restrained.count(s)) << "slave " << s;
  }
}

// Every value of the joint and member files is shorter than its field, so a
// blank separates neighbouring fields for a reader that splits at blanks.
TEST(CapacityModel, EveryFieldKeepsItsLeadingBlank) {
  ScratchDirectory dir;
  WrittenModel();
  auto check = [](const char* file, const std::vector<std::vector<std::size_t>>& starts) {
    std::istringstream lines(FileBytes(file));
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // A record's field starts by its length; the list end of "KVMOD.NOD" is one I5.
      const std::vector<std::size_t>* fields = nullptr;
      for (const auto& s : starts) {
        if (line.size() == s.back()) fields = &s;
      }
      ASSERT_NE(fields, nullptr) << file << " line " << count + 1 << ": " << line;
      for (std::size_t i = 0; i + 1 < fields->size(); ++i) {
        EXPECT_EQ(line[(*fields)[i]], ' ') << file << " line " << count + 1 << ": " << line;
      }
      ++count;
    }
    EXPECT_GT(count, 0) << file;
  };
  // Field starts, then the record length.
  check(kJointFile, {{0, 5, 15, 25, 35, 40}, {0, 5}});
  check(kMemberFile, {{0, 5, 10, 15, 20, 25, 30, 35, 40}, {0, 5, 10, 15, 20, 25, 30, 40, 50}});
}

TEST(CapacityModel, BandWorkedOutIndependently) {
  ScratchDirectory dir;
  const IndependentBand b = BandOf(WrittenModel());
  EXPECT_EQ(b.restrained, kRestrained);
  EXPECT_EQ(b.slave, kSlaveEquations);
  EXPECT_EQ(b.free, kFree);
  EXPECT_EQ(b.band, kBand);
}

TEST(CapacityModel, StiffnessStageCompletes) {
  ScratchDirectory dir;
  WrittenModel();
  const test_support::ProgramRun run = RunBuiltProgram("KVSTIFF");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("       178 PROBLEM NBAND"), std::string::npos) << run.out;
  // NTOT, NSTIFF = NBAND x NEQ, NBAND, IR0 = NEQ + 24 + 1, NLC, NEQ, IFLAG0 = 0
  // (a settlement is prescribed), ISOLVE = 1 (a band above 126), IS0 = NEQ + 1,
  // N99 = 4 links, NZL = 2 springs.
  const std::vector<std::int32_t> expected = {
      kJoints * 6, kBand * kFree, kBand, kFree + kSlaveEquations + 1, 3, kFree, 0, 1, kFree + 1, 4, 2};
  EXPECT_EQ(test_support::StageCounts(), expected);
  EXPECT_EQ(FileBytes("KVTMP.FSM").size(), 4u * kBand * kFree);
}

}  // namespace
}  // namespace frame::stiff
