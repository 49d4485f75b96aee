// Member stiffness: local axes, basic stiffness with releases, equilibrium
// matrix with rigid end zones, and their product in global axes.
#include "stiff/member_stiffness.h"

#include <cmath>
#include <cstddef>

#include "shared/vector_kernels.h"

namespace frame::stiff {
namespace {

// Every stored value is rounded to a 32-bit float at the point it is stored.
float Round32(double value) { return static_cast<float>(value); }

// Sign source convention: zero counts as positive.
double SignOf(float value) { return value >= 0.0f ? 1.0 : -1.0; }

double Clamp1(double c) {
  if (std::fabs(c) > 1.0) return c > 0.0 ? 1.0 : -1.0;
  return c;
}

// The rotation matrix R11..R33 from the member direction and the vector P
// from end 1 to the Z-axis joint. Reports the Z-axis joint positions that
// leave the roll angle undefined before anything is divided by zero.
MemberStiffnessStatus LocalAxes(double DX, double DY, double DZ, double XL, const std::array<double, 3>& P,
                                std::array<float, 9>& R) {
  const double CX = DX / XL;
  const double CY = DY / XL;
  const double CZ = DZ / XL;
  const float Lxz = Round32(std::sqrt(DX * DX + DZ * DZ));

  const double PL = std::sqrt(P[0] * P[0] + P[1] * P[1] + P[2] * P[2]);
  if (PL == 0.0) return MemberStiffnessStatus::ZAxisJointAtEnd1;
  // A Z-axis joint exactly on the member's line, tested on the co-ordinate
  // differences so that rounding of the unit vectors below cannot hide it.
  if (DY * P[2] - DZ * P[1] == 0.0 && DZ * P[0] - DX * P[2] == 0.0 && DX * P[1] - DY * P[0] == 0.0)
    return MemberStiffnessStatus::ZAxisJointOnMemberLine;
  const double vx = P[0] / PL;
  const double vy = P[1] / PL;
  const double vz = P[2] / PL;

  const bool vertical = DX == 0.0 && DZ == 0.0;
  double c = 0.0;
  double s = 0.0;
  if (!vertical) {
    // y: direction of v cross local x.
    double y1 = CZ * vy - CY * vz;
    double y2 = CX * vz - CZ * vx;
    double y3 = vx * CY - CX * vy;
    const double yl = std::sqrt(y1 * y1 + y2 * y2 + y3 * y3);
    if (yl == 0.0) return MemberStiffnessStatus::ZAxisJointOnMemberLine;
    y1 /= yl;
    y2 /= yl;
    y3 /= yl;
    // Horizontal (qx, 0, qz) perpendicular to the member; the reference y
    // axis at roll angle 0 is local x cross it.
    const double n = std::sqrt(CZ * CZ + CX * CX);
    const double qx = CZ / n;
    const double qz = -CX / n;
    const double y01 = qz * CY;
    const double y02 = qx * CZ - qz * CX;
    const double y03 = -(qx * CY);
    const float sp = Round32(qx * y1 + qz * y3);
    c = Clamp1(y1 * y01 + y2 * y02 + y3 * y03);
    s = -SignOf(sp) * std::sqrt(1.0 - c * c);
  } else {
    // Horizontal direction of v cross local x.
    double yx = -(CY * vz);
    double yz = CY * vx;
    const double yl = std::sqrt(yx * yx + yz * yz);
    if (yl == 0.0) return MemberStiffnessStatus::ZAxisJointOnMemberLine;
    yx /= yl;
    yz /= yl;
    float sp = 0.0f;
    if (CY == -1.0) {
      c = yx;
      sp = Round32(-(CY * yz));
    } else {
      c = -yx;
      sp = Round32(CY * yz);
    }
    c = Clamp1(c);
    s = std::sqrt(1.0 - c * c) * SignOf(sp);
  }

  const float CY32 = Round32(CY);
  const double h = Lxz / XL;
  const double cb = vertical ? 1.0 : DX / Lxz;
  const double sb = vertical ? 0.0 : DZ / Lxz;
  const float R11 = Round32(cb * h);
  const float R12 = CY32;
  const float R13 = Round32(sb * h);
  const float R21 = Round32(-(CY32 * c * cb) - s * sb);
  const float R22 = Round32(c * h);
  const float R23 = Round32(-(CY32 * c * sb) + s * cb);
  const float R31 = Round32(CY32 * s * cb - c * sb);
  const float R32 = Round32(-(s * h));
  const float R33 = Round32(CY32 * s * sb + c * cb);
  R = {R11, R12, R13, R21, R22, R23, R31, R32, R33};
  return MemberStiffnessStatus::Formed;
}

// An uncoupled spring between the two ends, in global axes: E x AREA on the
// translations, G x IX on the rotations.
Matrix12 ZeroLengthElement(const MemberData& member) {
  const float ka = Round32(static_cast<double>(member.E) * member.AREA);
  const float kr = Round32(static_cast<double>(member.G) * member.IX);
  Matrix12 K{};
  for (int d = 0; d < 6; ++d) {
    const float k = d < 3 ? ka : kr;
    K[d][d] = k;
    K[6 + d][6 + d] = k;
    K[d][6 + d] = -k;
    K[6 + d][d] = -k;
  }
  return K;
}

// The three release steps of one pin code: hundreds, tens, rest. Codes other
// than digits 0 and 1 are read by the same steps, so 2 acts like 1 and a
// negative code releases the last step only.
struct PinReleases {
  bool hundreds = false;
  bool tens = false;
  bool rest = false;
};

PinReleases DecodePinCode(std::int32_t P) {
  PinReleases releases;
  if (P == 0) return releases;
  if (P >= 100) {
    releases.hundreds = true;
    P -= 100;
  }
  if (P >= 10) {
    releases.tens = true;
    P -= 10;
  }
  releases.rest = P != 0;
  return releases;
}

// Releases one end moment of a bending plane: the released end's row and
// column go to zero, the other end keeps 3EI/L' in place of 4EI/L'.
void ReleaseMoment(Matrix6& KB, int released, int other) {
  KB[released][released] = 0.0f;
  KB[released][other] = 0.0f;
  KB[other][released] = 0.0f;
  KB[other][other] = Round32(0.75 * KB[other][other]);
}

using Row12 = std::array<float, 12>;
using Matrix6x12 = std::array<Row12, 6>;

// out[r][q] = the sum over k of a[r][k] x m[k][q], for rows r of a (a
// multiple of three) and the 12 columns q, each sum rounded to 32 bits per
// term, the terms in the order of k.
void RowsTimesMatrix(const std::array<float, 6>* a, std::size_t rows, const Matrix6x12& m, Row12* out) {
  static_assert(sizeof(std::array<float, 6>) == 6 * sizeof(float) && sizeof(Row12) == 12 * sizeof(float));
  kernels::Kernels().memberProduct(a->data(), rows, m[0].data(), out->data());
}

// K = A x KB x A^T in two products: Q = KB x A^T, then K = A x Q.
void TripleProduct(const Matrix12x6& A, const Matrix6& KB, Matrix12& K) {
  Matrix6x12 At;  // A^T
  for (std::size_t q = 0; q < 12; ++q) {
    for (std::size_t k = 0; k < 6; ++k) At[k][q] = A[q][k];
  }
  Matrix6x12 Q;
  RowsTimesMatrix(KB.data(), KB.size(), At, Q.data());
  RowsTimesMatrix(A.data(), A.size(), Q, K.data());
}

}  // namespace

std::string_view MemberStiffnessStatusText(MemberStiffnessStatus status) {
  switch (status) {
    case MemberStiffnessStatus::Formed: return "STIFFNESS FORMED";
    case MemberStiffnessStatus::ZAxisJointAtEnd1: return "Z-AXIS JOINT COINCIDES WITH END 1";
    case MemberStiffnessStatus::ZAxisJointOnMemberLine: return "Z-AXIS JOINT LIES ON THE MEMBER'S LINE";
    case MemberStiffnessStatus::NoFlexibleLength: return "RIGID END ZONES LEAVE NO FLEXIBLE LENGTH";
    case MemberStiffnessStatus::TermsOutOfRange: return "STIFFNESS TERMS EXCEED THE 32-BIT REAL RANGE";
  }
  return "";
}

Matrix6 BasicStiffness(const MemberData& member, double flexibleLength) {
  const double Lp = flexibleLength;
  const float EA = Round32(static_cast<double>(member.E) * member.AREA / Lp);
  const float EIz = Round32(static_cast<double>(member.E) * member.IZ / Lp);
  const float EIy = Round32(static_cast<double>(member.E) * member.IY / Lp);
  const float GJ = Round32(static_cast<double>(member.G) * member.IX / Lp);

  // Basic forces: 0 N, 1 M1z, 2 M2z, 3 M1y, 4 M2y, 5 Mx.
  Matrix6 KB{};
  KB[0][0] = EA;
  KB[1][1] = KB[2][2] = Round32(4.0 * EIz);
  KB[1][2] = KB[2][1] = Round32(2.0 * EIz);
  KB[3][3] = KB[4][4] = Round32(4.0 * EIy);
  KB[3][4] = KB[4][3] = Round32(2.0 * EIy);
  KB[5][5] = GJ;

  // The hundreds digit releases the axial force at end 1 but the torque at
  // end 2; the tens digit the moment about local y, the rest that about z.
  const PinReleases end1 = DecodePinCode(member.IPIN1);
  if (end1.hundreds) KB[0][0] = 0.0f;
  if (end1.tens) ReleaseMoment(KB, 3, 4);
  if (end1.rest) ReleaseMoment(KB, 1, 2);
  const PinReleases end2 = DecodePinCode(member.IPIN2);
  if (end2.hundreds) KB[5][5] = 0.0f;
  if (end2.tens) ReleaseMoment(KB, 4, 3);
  if (end2.rest) ReleaseMoment(KB, 2, 1);
  return KB;
}

Matrix12x6 EquilibriumMatrix(const std::array<float, 9>& R, float RLEN1, float RLEN2, float f, double flexibleLength) {
  const double Lp = flexibleLength;
  // Zone factors: the joint moments carry the shear times the zone length.
  const double a = static_cast<double>(RLEN1) / f;
  const double b = static_cast<double>(RLEN2) / f;
  Matrix12x6 A{};
  for (int c = 0; c < 3; ++c) {
    const double R1c = R[c];
    const double R2c = R[3 + c];
    const double R3c = R[6 + c];
    // End-1 forces.
    A[c] = {Round32(-R1c), Round32(R2c / Lp), Round32(R2c / Lp), Round32(-R3c / Lp), Round32(-R3c / Lp), 0.0f};
    // End-1 moments.
    A[3 + c] = {0.0f,
                Round32((a + 1.0) * R3c),
                Round32(R3c * RLEN1 / f),
                Round32((a + 1.0) * R2c),
                Round32(R2c * RLEN1 / f),
                Round32(R1c)};
    // End-2 forces.
    A[6 + c] = {Round32(R1c), Round32(-R2c / Lp), Round32(-R2c / Lp), Round32(R3c / Lp), Round32(R3c / Lp), 0.0f};
    // End-2 moments.
    A[9 + c] = {0.0f,
                Round32(R3c * RLEN2 / f),
                Round32((b + 1.0) * R3c),
                Round32(R2c * RLEN2 / f),
                Round32((b + 1.0) * R2c),
                Round32(-R1c)};
  }
  return A;
}

FormedMemberStiffness FormMemberStiffness(const MemberData& member) {
  FormedMemberStiffness out;
  const double DX = static_cast<double>(member.end2[0]) - member.end1[0];
  const double DY = static_cast<double>(member.end2[1]) - member.end1[1];
  const double DZ = static_cast<double>(member.end2[2]) - member.end1[2];
  out.XL = std::sqrt(DX * DX + DY * DY + DZ * DZ);
  const float f = Round32(1.0 - (static_cast<double>(member.RLEN1) + member.RLEN2));

  // Two joints with identical co-ordinates: a spring, no axes, no zones.
  if (out.XL == 0.0) {
    out.zeroLength = true;
    out.K = ZeroLengthElement(member);
    return out;
  }

  const std::array<double, 3> P = {static_cast<double>(member.zAxisJoint[0]) - member.end1[0],
                                   static_cast<double>(member.zAxisJoint[1]) - member.end1[1],
                                   static_cast<double>(member.zAxisJoint[2]) - member.end1[2]};
  std::array<float, 9> R{};
  out.status = LocalAxes(DX, DY, DZ, out.XL, P, R);
  if (out.status != MemberStiffnessStatus::Formed) return out;
  if (!(f > 0.0f)) {
    out.status = MemberStiffnessStatus::NoFlexibleLength;
    return out;
  }
  out.R = R;

  const double Lp = static_cast<double>(f) * out.XL;
  const Matrix6 KB = BasicStiffness(member, Lp);
  const Matrix12x6 A = EquilibriumMatrix(R, member.RLEN1, member.RLEN2, f, Lp);

  TripleProduct(A, KB, out.K);
  return out;
}

std::array<std::int32_t, 12> ElementLocation(std::int32_t MJA, std::int32_t MJB, std::span<const std::int32_t> JEQ) {
  std::array<std::int32_t, 12> LM{};
  for (int d = 0; d < 6; ++d) {
    LM[d] = JEQ[6 * (MJA - 1) + d];
    LM[6 + d] = JEQ[6 * (MJB - 1) + d];
  }
  return LM;
}

bool LinkFlag(const std::array<std::int32_t, 12>& LM, std::int32_t NEQ, std::int32_t IR0) {
  for (std::int32_t equation : LM) {
    if (equation > NEQ && equation < IR0) return true;
  }
  return false;
}

}  // namespace frame::stiff
