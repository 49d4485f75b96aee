// The band optimiser: set-aside joints, the compact joint list, breadth-first
// numbering from every start, and the rewrite of the joint file.
#include "verify/band_optimizer.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "shared/capacities.h"
#include "shared/program_stop.h"
#include "verify/model_check.h"

namespace frame::verify {

namespace {

namespace mr = model_records;
constexpr IntegerWidth k16 = IntegerWidth::Bits16;
// The joint file stays open on the model unit for the rewrite; the member
// and restraint files are read on the unit beside it.
constexpr int kSecondUnit = kLoadUnit;

std::int32_t Count(std::size_t n) { return static_cast<std::int32_t>(n); }
std::size_t Slot(std::int32_t oneBased) { return static_cast<std::size_t>(oneBased - 1); }

// Refuses counts that the optimiser's tables cannot hold, before anything
// is read or written: the joint file stays as it is.
void RefuseCountsBeyondTables(FileUnit& units, const ProblemSize& size) {
  auto refuse = [&](const char* what, std::int32_t count, std::int32_t capacity) {
    if (count >= 0 && count <= capacity) return;
    const std::string line =
        RefusalLine("THE MODEL HAS %d %s: THE BAND OPTIMISER TAKES 0 TO %d", count, what, capacity);
    AppendToErrorList(units, line);
    throw ModelRejected(line);
  };
  refuse("JOINTS", size.NJ, capacity::kOptimizerJoints);
  refuse("MEMBERS", size.NM, capacity::kOptimizerMembers);
}

}  // namespace

void BandOptimizer::setAside(std::size_t joint) {
  newOrder[Slot(NKEPT)] = Count(joint);
  joints[joint].setAside = true;
  --NKEPT;
}

std::int64_t BandOptimizer::firstKeptJoint(std::int32_t NODEID) const {
  for (std::size_t j = 0; j < joints.size(); ++j) {
    if (!joints[j].setAside && joints[j].NODEID == NODEID) return static_cast<std::int64_t>(j);
  }
  return -1;
}

void SetAsideLinkSlaves(BandOptimizer& optimizer) {
  for (std::size_t i = 0; i < optimizer.members.size(); ++i) {
    if (optimizer.members[i].MSEC != kRigidLinkSection) continue;
    // The link's ends as they stand now: an earlier link may have moved them.
    const std::int32_t S = optimizer.members[i].end2;
    const std::int32_t M = optimizer.members[i].end1;
    for (MemberEnds& member : optimizer.members) {
      if (member.end1 == S) member.end1 = M;
      if (member.end2 == S) member.end2 = M;
    }
    const std::int64_t slave = optimizer.firstKeptJoint(S);
    if (slave >= 0) optimizer.setAside(static_cast<std::size_t>(slave));
  }
}

void SetAsideFixedJoint(BandOptimizer& optimizer, std::int32_t NODEID) {
  const std::int64_t fixed = optimizer.firstKeptJoint(NODEID);
  if (fixed < 0) return;
  optimizer.setAside(static_cast<std::size_t>(fixed));
  const std::int32_t R = NODEID;
  for (MemberEnds& member : optimizer.members) {
    if (member.end1 == R) member.end1 = member.end2;
    if (member.end2 == R) member.end2 = member.end1;
    if (member.end1 == R && member.end2 == R) member.end1 = kNoJoint;
  }
}

void CompactJointList(BandOptimizer& optimizer) {
  const std::size_t NM = optimizer.members.size();
  std::vector<std::int32_t> end1(NM, kNoJoint), end2(NM, kNoJoint);
  optimizer.compactJoint.clear();
  optimizer.memberCount.clear();
  for (std::size_t j = 0; j < optimizer.joints.size(); ++j) {
    const OptimizerJoint& joint = optimizer.joints[j];
    if (joint.setAside) continue;
    const std::int32_t n = Count(optimizer.compactJoint.size() + 1);
    std::int32_t count = 0;
    // An end takes the first kept joint in file order that has its number.
    for (std::size_t i = 0; i < NM; ++i) {
      const MemberEnds& member = optimizer.members[i];
      if (end1[i] == kNoJoint && member.end1 == joint.NODEID) {
        end1[i] = n;
        ++count;
      }
      if (end2[i] == kNoJoint && member.end2 == joint.NODEID) {
        end2[i] = n;
        if (end1[i] != n) ++count;
      }
    }
    optimizer.compactJoint.push_back(Count(j));
    optimizer.memberCount.push_back(count);
  }
  optimizer.NKEPT = Count(optimizer.compactJoint.size());

  optimizer.neighbourMembers.assign(optimizer.compactJoint.size(), {});
  for (std::size_t i = 0; i < NM; ++i) {
    MemberEnds& member = optimizer.members[i];
    member.end1 = end1[i];
    member.end2 = end2[i];
    if (member.end1 == kNoJoint || member.end2 == kNoJoint || member.end1 == member.end2) continue;
    optimizer.neighbourMembers[Slot(member.end1)].push_back(Count(i));
    optimizer.neighbourMembers[Slot(member.end2)].push_back(Count(i));
  }
}

void NumberFromStartJoint(BandOptimizer& optimizer, std::int32_t start) {
  const std::int32_t NKEPT = optimizer.NKEPT;
  std::vector<std::int32_t>& newNumber = optimizer.newNumber;
  std::vector<std::int32_t>& numbered = optimizer.numberedJoint;
  std::vector<std::int32_t> key = optimizer.memberCount;
  newNumber.assign(static_cast<std::size_t>(NKEPT), 0);
  numbered.clear();
  auto give = [&](std::int32_t joint) {
    numbered.push_back(joint);
    newNumber[Slot(joint)] = Count(numbered.size());
  };

  if (start >= 1 && start <= NKEPT) {
    give(start);
    key[Slot(start)] = 0;
  }
  struct Candidate {
    std::int32_t joint, key, appended;
  };
  std::vector<Candidate> candidates;
  // Only joints reached so far are visited: the numbering ends when no
  // numbered joint has a neighbour left.
  for (std::size_t q = 0; q < numbered.size() && Count(numbered.size()) < NKEPT; ++q) {
    const std::int32_t cur = numbered[q];
    candidates.clear();
    auto append = [&](std::int32_t joint) {
      std::int32_t& working = key[Slot(joint)];
      if (working == 0) return;
      candidates.push_back({joint, working, Count(candidates.size())});
      working = 0;
    };
    for (const std::int32_t i : optimizer.neighbourMembers[Slot(cur)]) {
      const MemberEnds& member = optimizer.members[static_cast<std::size_t>(i)];
      if (member.end1 == cur) append(member.end2);
      if (member.end2 == cur) append(member.end1);
    }
    // Fewest members first; among equal counts the one appended last.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
      return a.key != b.key ? a.key < b.key : a.appended > b.appended;
    });
    for (const Candidate& candidate : candidates) give(candidate.joint);
  }

  // Kept joints that the numbering did not reach (no members, or a part of
  // the structure apart from the start's) follow in file order.
  for (std::int32_t n = 1; n <= NKEPT; ++n) {
    if (newNumber[Slot(n)] == 0) give(n);
  }
}

std::int32_t NumberingBandWidth(const BandOptimizer& optimizer) {
  std::int32_t measure = 0;
  for (const MemberEnds& member : optimizer.members) {
    if (member.end1 == kNoJoint || member.end2 == kNoJoint) continue;
    const std::int32_t d = std::abs(optimizer.newNumber[Slot(member.end1)] - optimizer.newNumber[Slot(member.end2)]);
    measure = std::max(measure, 6 * (d + 1));
  }
  return measure;
}

std::int32_t BestStartJoint(BandOptimizer& optimizer) {
  std::int32_t bestMeasure = kMeasureLimit;
  std::int32_t bestStart = 0;
  for (std::int32_t start = 1; start <= optimizer.NKEPT; ++start) {
    NumberFromStartJoint(optimizer, start);
    const std::int32_t measure = NumberingBandWidth(optimizer);
    // Strictly smaller: among equal measures the first start wins.
    if (measure < bestMeasure) {
      bestMeasure = measure;
      bestStart = start;
    }
  }
  return bestStart;
}

void ChooseNumbering(BandOptimizer& optimizer) {
  NumberFromStartJoint(optimizer, 0);
  const std::int32_t currentMeasure = NumberingBandWidth(optimizer);
  const std::int32_t start = BestStartJoint(optimizer);
  NumberFromStartJoint(optimizer, start);
  // A renumbering is meant to narrow the band: when the best start would
  // widen it, the kept joints stay in their current order.
  if (start != 0 && NumberingBandWidth(optimizer) > currentMeasure) NumberFromStartJoint(optimizer, 0);
}

void OrderKeptJoints(BandOptimizer& optimizer) {
  for (std::size_t k = 0; k < optimizer.numberedJoint.size(); ++k) {
    optimizer.newOrder[k] = optimizer.compactJoint[Slot(optimizer.numberedJoint[k])];
  }
}

void WriteRenumberedJoints(BandOptimizer& optimizer) {
  static const RecordLayout jointLayout("(I5,3F10.3,I5)");
  FileUnit& units = optimizer.units;
  OrderKeptJoints(optimizer);
  // Every joint goes with its own number, co-ordinates and entry position.
  for (const std::int32_t j : optimizer.newOrder) {
    const OptimizerJoint& joint = optimizer.joints[static_cast<std::size_t>(j)];
    mr::Write(units, kModelUnit, JointRecord{joint.NODEID, joint.X, joint.Y, joint.Z, joint.JSEQ});
  }
  // The joint list end, IRENUM = 1: columns 1 to 5 of the joint layout.
  mr::WriteWith(units, kModelUnit, jointLayout, JointListEnd{1});
}

void OptimizeBand(FileUnit& units) {
  static const RecordLayout countLayout("(7I5)");
  BandOptimizer optimizer(units);

  units.open(kModelUnit, kGeneralFile, OpenStatus::Old);
  const std::int32_t NTITLE = mr::Read<TitleCountRecord>(units, kModelUnit, k16).NTITLE;
  for (std::int32_t i = 1; i <= NTITLE; ++i) mr::ReadTitle(units, kModelUnit);
  mr::Read(units, kModelUnit, optimizer.size, k16);
  units.close(kModelUnit);
  const ProblemSize& size = optimizer.size;
  RefuseCountsBeyondTables(units, size);
  optimizer.NKEPT = size.NJ;

  // Every input is read before the joint file is written: it is either
  // rewritten whole or left as it is.
  units.open(kModelUnit, kJointFile);
  optimizer.joints.resize(static_cast<std::size_t>(size.NJ));
  for (OptimizerJoint& joint : optimizer.joints) {
    JointRecord record;
    mr::Read(units, kModelUnit, record, k16);
    joint = {record.NODEID, record.X, record.Y, record.Z, record.JSEQ, false};
  }
  mr::ReadWith<JointListEnd>(units, kModelUnit, countLayout, k16);
  units.rewind(kModelUnit);
  optimizer.newOrder.assign(optimizer.joints.size(), -1);

  units.open(kSecondUnit, kMemberFile, OpenStatus::Old);
  optimizer.members.resize(static_cast<std::size_t>(size.NM));
  for (MemberEnds& ends : optimizer.members) {
    MemberRecord member;
    mr::ReadMemberTopology(units, kSecondUnit, member, k16);
    ends = {member.JA, member.JB, member.MSEC};
  }
  units.close(kSecondUnit);

  SetAsideLinkSlaves(optimizer);

  // The restraint file stays open to the end of the program.
  units.open(kSecondUnit, kRestraintFile, OpenStatus::Old);
  for (std::int32_t i = 1; i <= size.NRJ; ++i) {
    RestraintRecord record;
    mr::ReadRestraintCode(units, kSecondUnit, record, k16);
    if (EntrySum(record.IREST) == kFullyFixed) SetAsideFixedJoint(optimizer, record.NODEID);
  }

  CompactJointList(optimizer);
  ChooseNumbering(optimizer);
  WriteRenumberedJoints(optimizer);
}

}  // namespace frame::verify
