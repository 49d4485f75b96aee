// Equation numbering and band profile: the five steps, run in order on one
// model by both the model check and the stiffness stage.
#include "shared/equation_numbering.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "shared/model_files.h"

namespace frame {
namespace {

std::int64_t JointCount(std::size_t dofEntries) { return static_cast<std::int64_t>(dofEntries / 6); }

bool IsJoint(std::int32_t joint, std::int64_t jointCount) { return joint >= 1 && joint <= jointCount; }

std::size_t DofSlot(std::int32_t joint, std::int32_t dof) { return static_cast<std::size_t>(DofIndex(joint, dof) - 1); }

}  // namespace

std::int32_t MarkRestrainedDofs(std::span<const RestraintInput> restraints, std::span<DofState> DofStatus) {
  const std::int64_t jointCount = JointCount(DofStatus.size());
  std::int32_t NRDOF = 0;
  for (const RestraintInput& record : restraints) {
    const bool known = IsJoint(record.joint, jointCount);
    for (std::int32_t entry : record.IREST) {
      if (entry == 0) continue;
      // Every non-zero entry counts, even one that can mark nothing.
      ++NRDOF;
      if (known && entry >= 1 && entry <= 6) {
        DofStatus[DofSlot(record.joint, entry)] = DofState::Restrained;
      }
    }
  }
  return NRDOF;
}

std::vector<LinkSlaveCount> MarkSlaveDofs(std::span<const MemberInput> members, std::span<DofState> DofStatus) {
  const std::int64_t jointCount = JointCount(DofStatus.size());
  std::vector<LinkSlaveCount> counts;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const MemberInput& member = members[i];
    if (member.MSEC != kRigidLinkSection) continue;
    LinkSlaveCount count{static_cast<std::int32_t>(i + 1), 0};
    if (IsJoint(member.MJA, jointCount) && IsJoint(member.MJB, jointCount)) {
      for (std::int32_t dof = 1; dof <= 6; ++dof) {
        DofState& status = DofStatus[DofSlot(member.MJB, dof)];
        if (status == DofState::Restrained) ++count.restrained;
        // The slave status replaces the restrained one; NRDOF keeps it.
        status = DofState::Slave;
      }
    }
    counts.push_back(count);
  }
  return counts;
}

std::int32_t CountRigidLinks(std::span<const MemberInput> members, std::int32_t NREG) {
  std::int32_t N99 = 0;
  for (std::size_t i = 0; i < members.size() && static_cast<std::int32_t>(i) < NREG; ++i) {
    if (members[i].MSEC == kRigidLinkSection) ++N99;
  }
  return N99;
}

EquationNumbering NumberEquations(std::vector<DofState> DofStatus, std::int32_t NJ, std::int32_t N99,
                                  std::int32_t NRDOF) {
  const std::int64_t total = 6 * static_cast<std::int64_t>(std::max<std::int32_t>(NJ, 0));
  EquationNumbering numbering;
  numbering.DofStatus = std::move(DofStatus);
  numbering.DofStatus.resize(static_cast<std::size_t>(total), DofState::Free);
  numbering.NRDOF = NRDOF;
  numbering.N99 = N99;
  numbering.NEQ = 6 * (NJ - N99) - NRDOF;
  numbering.IS0 = numbering.NEQ + 1;
  numbering.IR0 = numbering.NEQ + 6 * N99 + 1;

  // The counts are not compared with the numbers handed out: an
  // inconsistent model gets overlapping or gapped ranges, as it would in
  // either program.
  std::int32_t nextFree = 1;
  std::int32_t nextSlave = numbering.IS0;
  std::int32_t nextRestrained = numbering.IR0;
  numbering.JEQ.resize(numbering.DofStatus.size());
  for (std::size_t k = 0; k < numbering.DofStatus.size(); ++k) {
    switch (numbering.DofStatus[k]) {
      case DofState::Restrained: numbering.JEQ[k] = nextRestrained++; break;
      case DofState::Slave: numbering.JEQ[k] = nextSlave++; break;
      case DofState::Free: numbering.JEQ[k] = nextFree++; break;
    }
  }
  return numbering;
}

BandProfile MemberBandWidths(std::span<const MemberInput> members, std::span<const std::int32_t> JEQ, std::int32_t IS0,
                             std::int32_t NEQ, const SpanSink& deliverSpan) {
  const std::int64_t jointCount = JointCount(JEQ.size());

  // One entry per equation number that can occur: NTOT, NEQ and any slave
  // number that runs past NTOT in an inconsistent model.
  std::int64_t tableSize = std::max<std::int64_t>(static_cast<std::int64_t>(JEQ.size()), NEQ);
  for (std::int32_t number : JEQ) tableSize = std::max<std::int64_t>(tableSize, number);

  BandProfile profile;
  profile.RowBandWidth.assign(static_cast<std::size_t>(tableSize), 0);

  // One element location: DOFs 1 to 6 of the first joint, then of the second.
  auto formLocation = [&](std::int32_t member, std::int32_t first, std::int32_t second) {
    if (!IsJoint(first, jointCount) || !IsJoint(second, jointCount)) return;
    std::array<std::int32_t, 12> location{};
    for (std::int32_t dof = 1; dof <= 6; ++dof) {
      location[static_cast<std::size_t>(dof - 1)] = JEQ[DofSlot(first, dof)];
      location[static_cast<std::size_t>(dof + 5)] = JEQ[DofSlot(second, dof)];
    }
    bool anyFree = false;
    std::int32_t lowest = 0;
    std::int32_t highest = 0;
    for (std::int32_t number : location) {
      if (number >= IS0) continue;
      lowest = anyFree ? std::min(lowest, number) : number;
      highest = anyFree ? std::max(highest, number) : number;
      anyFree = true;
    }
    if (!anyFree) return;
    const auto span = static_cast<std::int32_t>(static_cast<std::int64_t>(highest) - lowest + 1);
    if (deliverSpan) deliverSpan(member, span);
    profile.NBAND = std::max(profile.NBAND, span);
    // Every number of the location, free or not, takes the whole span.
    for (std::int32_t number : location) {
      if (number >= 1 && number <= tableSize) {
        std::int32_t& width = profile.RowBandWidth[static_cast<std::size_t>(number - 1)];
        width = std::max(width, span);
      }
    }
  };

  // A far joint that is itself a slave stands for its master: the first
  // link in member order whose slave it is.
  auto standIn = [&](std::int32_t joint) {
    for (const MemberInput& link : members) {
      if (link.MSEC == kRigidLinkSection && link.MJB == joint) return link.MJA;
    }
    return joint;
  };

  const bool onlyMember = members.size() == 1;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const MemberInput& member = members[i];
    const auto index = static_cast<std::int32_t>(i + 1);
    if (member.MSEC != kRigidLinkSection || onlyMember) {
      formLocation(index, member.MJA, member.MJB);
      continue;
    }
    // A rigid link couples its master to the far joint of every member at
    // its slave; the link itself and a member from master to slave give
    // nothing.
    const std::int32_t master = member.MJA;
    const std::int32_t slave = member.MJB;
    if (!IsJoint(master, jointCount) || !IsJoint(slave, jointCount)) continue;
    for (const MemberInput& other : members) {
      std::int32_t far = 0;
      if (other.MJA == slave) {
        far = other.MJB;
      } else if (other.MJB == slave && other.MJA != master) {
        far = other.MJA;
      } else {
        continue;
      }
      if (!IsJoint(far, jointCount)) continue;
      formLocation(index, master, standIn(far));
    }
  }
  return profile;
}

float RowProfile(std::vector<std::int32_t>& RowBandWidth, std::int32_t NEQ, const RowSink& deliverRow) {
  if (NEQ > 0 && RowBandWidth.size() < static_cast<std::size_t>(NEQ)) {
    RowBandWidth.resize(static_cast<std::size_t>(NEQ), 0);
  }
  const auto tableSize = static_cast<std::int64_t>(RowBandWidth.size());
  auto widthOf = [&](std::int64_t row) -> std::int32_t& { return RowBandWidth[static_cast<std::size_t>(row - 1)]; };

  // Each row, once reached, raises the rows after it up to its last column
  // so that they end no later than it does, capped at the last free
  // equation. A row is therefore raised to the furthest end of the rows
  // before it that reach it, which is the furthest end of all the rows
  // before it whenever that end lies at or after the row: one running end
  // closes the envelope in one pass.
  std::int64_t furthestEnd = 0;
  float sum = 0.0f;
  for (std::int64_t i = 1; i <= NEQ; ++i) {
    std::int64_t width = widthOf(i);
    if (furthestEnd >= i) width = std::min(std::max(width, furthestEnd - i + 1), NEQ - i + 1);
    widthOf(i) = static_cast<std::int32_t>(width);
    furthestEnd = std::max(furthestEnd, i + width - 1);
    // The sum is a 32-bit float rounded after every row.
    sum = sum + static_cast<float>(width);
    if (deliverRow) deliverRow(static_cast<std::int32_t>(i), static_cast<std::int32_t>(width));
  }
  // Rows of the table after the last free equation that a row reaches are
  // capped like the others: at the last free equation.
  for (std::int64_t r = std::max<std::int64_t>(NEQ, 0) + 1; r <= std::min(furthestEnd, tableSize); ++r) {
    widthOf(r) = static_cast<std::int32_t>(NEQ - r + 1);
  }

  // The triangle of a negative count (more restraint entries than degrees
  // of freedom) is positive from NEQ = -2 on: -6 gives 15, and with no row
  // summed a density of 1. NEQ 0 and -1 give no triangle to divide by.
  const double triangle = (NEQ + 1.0) * NEQ / 2.0;
  if (triangle == 0.0) return 0.0f;
  return static_cast<float>(1.0 - static_cast<double>(sum) / triangle);
}

}  // namespace frame
