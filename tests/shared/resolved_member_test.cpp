// Member labels resolved as the model check and the stiffness stage both
// resolve them: a joint label to the last joint that has it, a section or
// material number to the first record that has it.
#include "shared/resolved_member.h"

#include <gtest/gtest.h>

#include <vector>

namespace frame {
namespace {

TEST(ResolvedMember, JointLabelsGoToTheLastJointWithTheLabel) {
  const std::vector<JointRecord> joints = {{5, 0, 0, 0, 1}, {7, 1, 0, 0, 2}, {5, 2, 0, 0, 3}, {9, 3, 0, 0, 4}};
  std::vector<ResolvedMember> members(2);
  static_cast<MemberRecord&>(members[0]) = {.MNO = 1, .JA = 5, .JB = 7, .JZ = 9};
  static_cast<MemberRecord&>(members[1]) = {.MNO = 2, .JA = 9, .JB = 42, .JZ = 99};
  ResolveJointLabels(members, joints);
  EXPECT_EQ(members[0].MJA, 3);  // the second joint labelled 5
  EXPECT_EQ(members[0].MJB, 2);
  EXPECT_EQ(members[0].MJZ, 4);
  EXPECT_EQ(members[1].MJA, 4);
  EXPECT_EQ(members[1].MJB, 0);  // no joint has the label
  EXPECT_EQ(members[1].MJZ, 0);
}

TEST(ResolvedMember, SectionAndMaterialGoToTheFirstRecordWithTheNumber) {
  const std::vector<SectionRecord> sections = {{3, 1, 1, 1, 1}, {8, 2, 2, 2, 2}, {3, 4, 4, 4, 4}};
  const std::vector<MaterialRecord> materials = {{10, 1, 1, 0, 0, 1}, {20, 2, 2, 0, 0, 2}, {20, 3, 3, 0, 0, 3}};
  struct Case {
    std::int32_t MSEC, MMAT, section, material;
  };
  for (const Case c : {Case{3, 20, 0, 1}, Case{8, 10, 1, 0}, Case{4, 30, -1, -1}, Case{99, 20, -1, 1}}) {
    ResolvedMember m;
    m.MSEC = c.MSEC;
    m.MMAT = c.MMAT;
    ResolveSectionAndMaterial(m, sections, materials);
    EXPECT_EQ(m.section, c.section) << c.MSEC;
    EXPECT_EQ(m.material, c.material) << c.MMAT;
  }
}

}  // namespace
}  // namespace frame
