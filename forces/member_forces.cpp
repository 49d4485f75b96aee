// End forces and stresses of one member.
#include "forces/member_forces.h"

#include <algorithm>
#include <cmath>

namespace frame::forces {

// Carries one member from end displacements to stresses: stiffness rows times displacements give
// global end forces, which are rotated into member axes, joined with the fixed-end terms and
// turned into stresses. The functions share no state and pass twelve values, end 1 before end 2,
// forces before moments.
EndValues GlobalEndForces(const MemberStiffnessRows& E, const EndValues& UEND) {
  EndValues FG{};
  for (std::size_t p = 0; p < 12; ++p) {
    float sum = 0.0f;
    for (std::size_t q = 0; q < 12; ++q) {
      // The sum is rounded to float after each term, so a double accumulator or another order
      // could change the last digits.
      sum = static_cast<float>(static_cast<double>(sum) + static_cast<double>(E[p][q]) * UEND[q]);
    }
    FG[p] = sum;
  }
  return FG;
}

// Projects the weight on the member's x axis, the first row of R, and reverses it. With XL = 10, W
// = 2, R[0] = 1 and GX = -1 alone, SX is -20: each end gets 10, or end 2 takes 20 when end 1 is
// released.
AxialEndForces AxialSelfWeightEndForces(const MemberGeometryRecord& member, float GX, float GY, float GZ) {
  if (member.XL == 0.0f) return {};
  const float g[3] = {GX, GY, GZ};
  float SX = 0.0f;
  for (std::size_t i = 0; i < 3; ++i) {
    if (g[i] == 0.0f) continue;
    SX = static_cast<float>(SX + static_cast<double>(member.XL) * member.R[i] * member.W * g[i]);
  }
  if (AxialForceReleasedAtEnd1(member.IPIN1)) return {0.0f, -SX};
  const float half = static_cast<float>(-static_cast<double>(SX) / 2.0);
  return {half, half};
}

EndValues MemberAxisEndForces(const EndValues& FG, const std::array<float, 9>& R, const FixedEndForceRecord& fixedEnd,
                              const AxialEndForces& axial) {
  // The fixed-end term of each member-axis value, in FL order.
  const double fixed[12] = {axial.end1, fixedEnd.FY1, fixedEnd.FZ1, 0.0, fixedEnd.MY1, fixedEnd.MZ1,
                            axial.end2, fixedEnd.FY2, fixedEnd.FZ2, 0.0, fixedEnd.MY2, fixedEnd.MZ2};
  EndValues FL{};
  // Each t is one triple, forces or moments of one end; t = 2, row = 1 gives k = 7, the Y shear at
  // end 2, with FY2 added.
  for (std::size_t t = 0; t < 4; ++t) {
    for (std::size_t row = 0; row < 3; ++row) {
      const std::size_t k = 3 * t + row;
      const double rotated = static_cast<double>(R[3 * row]) * FG[3 * t] +
                             static_cast<double>(R[3 * row + 1]) * FG[3 * t + 1] +
                             static_cast<double>(R[3 * row + 2]) * FG[3 * t + 2];
      FL[k] = static_cast<float>(rotated + fixed[k]);
    }
  }
  return FL;
}

StressRow MemberStresses(const EndValues& F, const SectionRecord& section, const StressPointRecord& points,
                         float YIELD) {
  StressRow SIG{};
  const double AREA = section.AREA;
  // The sign is reversed at end 1 only, so a pull of F[0] = -50 and F[6] = 50 on an area of 10
  // gives 5 at both ends.
  SIG[0] = static_cast<float>(-static_cast<double>(F[0]) / AREA);
  const float axialEnd2 = static_cast<float>(static_cast<double>(F[6]) / AREA);
  for (std::size_t k = 0; k < 4; ++k) {
    const float a = static_cast<float>(static_cast<double>(points.ZY[2 * k]) / section.IY);
    const float b = static_cast<float>(static_cast<double>(points.ZY[2 * k + 1]) / section.IZ);
    // Point stresses hold bending alone; the axial part joins in the extremes.
    SIG[1 + k] = static_cast<float>(static_cast<double>(F[5]) * b - static_cast<double>(F[4]) * a);
    SIG[8 + k] = static_cast<float>(static_cast<double>(F[10]) * a - static_cast<double>(F[11]) * b);
  }
  // Extremes of one end, its governing stress and its factor of safety.
  auto end = [&](std::size_t first, float axial, std::size_t out) {
    const auto [low, high] = std::minmax_element(SIG.begin() + first, SIG.begin() + first + 4);
    SIG[out] = static_cast<float>(static_cast<double>(*high) + axial);
    SIG[out + 1] = static_cast<float>(static_cast<double>(*low) + axial);
    const float governing = std::max(std::fabs(SIG[out]), std::fabs(SIG[out + 1]));
    // The factor is capped at 100, which also covers zero stress. A YIELD of 36 gives 3 for a
    // stress of 12, but 100 for 0.2.
    SIG[out + 2] = 100.0f;
    if (governing > 0.0f && YIELD < 100.0 * governing) {
      SIG[out + 2] = static_cast<float>(static_cast<double>(YIELD) / governing);
    }
  };
  end(1, SIG[0], 5);
  end(8, axialEnd2, 12);
  return SIG;
}

}  // namespace frame::forces
