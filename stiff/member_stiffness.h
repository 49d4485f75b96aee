// Stiffness of one member in global axes at the joint centres, with its local axes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace frame::stiff {

using Matrix12 = std::array<std::array<float, 12>, 12>;
using Matrix6 = std::array<std::array<float, 6>, 6>;
// Rows: the 12 member end forces in global axes; columns: the 6 basic forces.
using Matrix12x6 = std::array<std::array<float, 6>, 12>;

// One member as the stiffness stage holds it: co-ordinates of its joints
// (X, Y, Z; Y vertical), end codes and zones, and its section and material.
struct MemberData {
  std::array<float, 3> end1{};
  std::array<float, 3> end2{};
  std::array<float, 3> zAxisJoint{};
  std::int32_t IPIN1 = 0;
  std::int32_t IPIN2 = 0;
  float RLEN1 = 0.0f;
  float RLEN2 = 0.0f;
  float E = 0.0f;
  float G = 0.0f;
  float AREA = 0.0f;
  float IX = 0.0f;  // torsion constant
  float IY = 0.0f;  // bending about local y
  float IZ = 0.0f;  // bending about local z
};

// Why a member's stiffness could not be formed. The first three would
// divide by zero, the last would trap on an overflow; the stage stops with a
// line naming the member before it writes any record.
enum class MemberStiffnessStatus {
  Formed,
  ZAxisJointAtEnd1,        // the Z-axis joint coincides with end 1
  ZAxisJointOnMemberLine,  // the Z-axis joint lies on the member's line
  NoFlexibleLength,        // the rigid zones cover the whole member or more
  TermsOutOfRange,         // a term does not fit a 32-bit float (the stage finds this)
};

// A short description of a status for the stage's stop line.
std::string_view MemberStiffnessStatusText(MemberStiffnessStatus status);

struct FormedMemberStiffness {
  MemberStiffnessStatus status = MemberStiffnessStatus::Formed;
  bool zeroLength = false;  // a ZeroLengthElement: a spring in global axes
  double XL = 0.0;          // joint-centre length
  // R11, R12, R13, R21, ..., R33: rows local x, y, z in global components;
  // zeros for a spring or when the status is not Formed.
  std::array<float, 9> R{};
  // The MemberStiffness: end-1 DOFs 1-6, then end-2 DOFs 1-6; zeros when the
  // status is not Formed.
  Matrix12 K{};
};

// Geometry, local axes and MemberStiffness of a member that is not a rigid
// link. A zero-length member needs no Z-axis joint and no flexible length.
FormedMemberStiffness FormMemberStiffness(const MemberData& member);

// KB relating the basic deformations to the basic forces (N, M1z, M2z, M1y,
// M2y, Mx) of a flexible length L', with the releases of IPIN1 and IPIN2.
Matrix6 BasicStiffness(const MemberData& member, double flexibleLength);

// A turning the basic forces into end forces in global axes at the joint
// centres; R is R11..R33, f the flexible fraction, L' = f x XL.
Matrix12x6 EquilibriumMatrix(const std::array<float, 9>& R, float RLEN1, float RLEN2, float f, double flexibleLength);

// The twelve equation numbers of a member from JEQ (index 6(j-1)+d, joint
// indices from 1).
std::array<std::int32_t, 12> ElementLocation(std::int32_t MJA, std::int32_t MJB, std::span<const std::int32_t> JEQ);

// The link flag: true when an end carries a slave equation (NEQ < LM(p) < IR0).
bool LinkFlag(const std::array<std::int32_t, 12>& LM, std::int32_t NEQ, std::int32_t IR0);

}  // namespace frame::stiff
