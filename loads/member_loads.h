// Loads that reach the joints through a member: its release cases and axes,
// the joint loads of a span load's end loads, and the self weight.
#pragma once

#include <array>
#include <cstdint>

#include "loads/end_forces.h"
#include "loads/load_stage.h"

namespace frame::loads {

// A member's local axes in global X, Y, Z components.
struct MemberAxes {
  std::array<float, 3> y{}, z{}, x{};
};

struct MemberReleases {
  std::int32_t ReleaseCaseT = kBothEndsHeld;  // tens digits: moments about local y, loads along local z
  std::int32_t ReleaseCaseU = kBothEndsHeld;  // units digits: moments about local z, loads along local y
  MemberAxes axes;
};

// The two release cases from the pin codes (the hundreds digit, the axial
// force at end 1 and the torque at end 2, plays no part in bending) and the
// member's axes from its geometry record.
MemberReleases MemberReleaseAndAxes(const MemberGeometryRecord& member);

// Adds the twelve global joint loads of a span load's end loads to P at the
// equations of the member's joints MJA and MJB: the forces along the load's
// axis, the moments about local z (a load along local y) or about -local y
// (a load along local z).
void MemberLoadVector(LoadStage& stage, const EndLoads& R, char DIR, const MemberAxes& axes, std::int32_t MJA,
                      std::int32_t MJB);

// The self weight of every member in load case c under the gravity factors
// GX, GY, GZ: along the member straight to its joints, across it as
// full-length uniform loads with their fixed-end forces.
void SelfWeightLoads(LoadStage& stage, float GX, float GY, float GZ, std::int32_t c);

}  // namespace frame::loads
