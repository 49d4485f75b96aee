// A member of "KVMOD.MEM" resolved against the other model files, as the
// model check and the stiffness stage both keep it, and the lookups that
// resolve it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "shared/equation_numbering.h"
#include "shared/model_files.h"

namespace frame {

// The record as read; the joint indices of its end and Z-axis joints (the
// last joint with the label; 0 when no joint has it); and, once they are
// looked up, the 0-based positions of its section and material (the first
// record with the number; -1 when none has it, and before the lookup).
struct ResolvedMember : MemberRecord {
  std::int32_t MJA = 0, MJB = 0, MJZ = 0;
  std::int32_t section = -1, material = -1;

  bool isRigidLink() const { return MSEC == kRigidLinkSection; }
};

// Gives every member the joint indices of its three labels.
void ResolveJointLabels(std::span<ResolvedMember> members, std::span<const JointRecord> joints);

// Gives the member the positions of its section and material.
void ResolveSectionAndMaterial(ResolvedMember& member, std::span<const SectionRecord> sections,
                               std::span<const MaterialRecord> materials);

// The members as the equation numbering takes them.
std::vector<MemberInput> NumberingMembers(std::span<const ResolvedMember> members);

}  // namespace frame
