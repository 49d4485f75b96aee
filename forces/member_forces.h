// The arithmetic of one member in one load case: its end forces in member
// axes from its stiffness rows, end displacements and fixed-end forces, the
// axial end forces of its self weight, and the stresses at the four stress
// points of its section with the factor of safety.
#pragma once

#include <array>
#include <cstdint>

#include "shared/loads_records.h"
#include "shared/model_files.h"
#include "shared/stiff_records.h"

namespace frame::forces {

// Twelve end values of a member: end 1 DOFs 1 to 6, then end 2. In global
// axes: forces along X, Y, Z and moments about X, Y, Z; in member axes:
// axial force, shears along local y and z, torque, moments about local y
// and z.
using EndValues = std::array<float, 12>;

// Rows 1 to 12 of a member's stiffness in global axes, as "KVTMP.EST" holds them.
using MemberStiffnessRows = std::array<ElementStiffnessRow, 12>;

// FG = E x UEND, each row summed from 0.0 in column order with every
// partial sum rounded to 32 bits.
EndValues GlobalEndForces(const MemberStiffnessRows& E, const EndValues& UEND);

// The fixed-end forces of the member's self weight along its axis, in the
// member's axial direction at end 1 and end 2.
struct AxialEndForces {
  float end1 = 0.0f;
  float end2 = 0.0f;
};

// The weight component along the member, SX = sum of XL x x(i) x W x g(i)
// over the gravity factors that are not 0, reaches the joints as the load
// stage puts it there: half at each joint, or all of it at end 2 when end 1
// releases the axial force (AxialForceReleasedAtEnd1). The fixed-end forces
// are their negation. Zero for a member without length.
AxialEndForces AxialSelfWeightEndForces(const MemberGeometryRecord& member, float GX, float GY, float GZ);

// FL: FG turned into member axes triple by triple with the rows of R, plus
// the fixed-end forces (the axial ones of the self weight included); each
// value is summed in double and rounded once.
EndValues MemberAxisEndForces(const EndValues& FG, const std::array<float, 9>& R, const FixedEndForceRecord& fixedEnd,
                              const AxialEndForces& axial);

// SIG: 1 axial stress; 2-5 bending stress at stress points 1-4 of end 1;
// 6, 7 its maximum and minimum with the axial stress; 8 its factor of
// safety; 9-12, 13, 14, 15 the same at end 2.
using StressRow = std::array<float, 15>;

// The stresses of a member from its end forces in member axes F. The
// section's AREA, IY and IZ must not be 0. The extremes of each end take
// that end's own axial stress, -F(1) / AREA at end 1 and F(7) / AREA at end
// 2, which are the same value unless a load along the member's axis (its
// self weight) makes the axial force change along it. A factor of safety
// is YIELD over the governing stress, at most 100.0; exactly 100.0 for an
// end without stress.
StressRow MemberStresses(const EndValues& F, const SectionRecord& section, const StressPointRecord& points,
                         float YIELD);

}  // namespace frame::forces
