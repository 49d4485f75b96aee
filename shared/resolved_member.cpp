// Member labels resolved to joint, section and material positions.
#include "shared/resolved_member.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

namespace frame {

void ResolveJointLabels(std::span<ResolvedMember> members, std::span<const JointRecord> joints) {
  // The joints sorted by label, then by index, so that each label is found
  // without a pass over every joint: the last of its run is the last joint
  // with the label.
  std::vector<std::pair<std::int32_t, std::int32_t>> byLabel;
  byLabel.reserve(joints.size());
  for (std::size_t k = 0; k < joints.size(); ++k)
    byLabel.emplace_back(joints[k].NODEID, static_cast<std::int32_t>(k + 1));
  std::sort(byLabel.begin(), byLabel.end());
  const auto jointOf = [&byLabel](std::int32_t label) {
    const auto after =
        std::upper_bound(byLabel.begin(), byLabel.end(), std::pair(label, std::numeric_limits<std::int32_t>::max()));
    if (after == byLabel.begin() || std::prev(after)->first != label) return 0;
    return std::prev(after)->second;
  };
  for (ResolvedMember& m : members) {
    m.MJA = jointOf(m.JA);
    m.MJB = jointOf(m.JB);
    m.MJZ = jointOf(m.JZ);
  }
}

void ResolveSectionAndMaterial(ResolvedMember& member, std::span<const SectionRecord> sections,
                               std::span<const MaterialRecord> materials) {
  const auto section =
      std::find_if(sections.begin(), sections.end(), [&](const SectionRecord& s) { return s.SECNO == member.MSEC; });
  const auto material =
      std::find_if(materials.begin(), materials.end(), [&](const MaterialRecord& t) { return t.MATNO == member.MMAT; });
  member.section = section == sections.end() ? -1 : static_cast<std::int32_t>(section - sections.begin());
  member.material = material == materials.end() ? -1 : static_cast<std::int32_t>(material - materials.begin());
}

std::vector<MemberInput> NumberingMembers(std::span<const ResolvedMember> members) {
  std::vector<MemberInput> inputs;
  inputs.reserve(members.size());
  for (const ResolvedMember& m : members) inputs.push_back({m.MSEC, m.MJA, m.MJB});
  return inputs;
}

}  // namespace frame
