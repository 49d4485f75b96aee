// Release cases and axes of a member, the joint loads of end loads, and the
// self weight.
#include "loads/member_loads.h"

#include "shared/loads_records.h"

namespace frame::loads {

MemberReleases MemberReleaseAndAxes(const MemberGeometryRecord& member) {
  MemberReleases out;
  std::int32_t t = member.IPIN1;
  if (t >= 100) t -= 100;
  if (t >= 10) {
    out.ReleaseCaseT = kEnd1Released;
    t -= 10;
  }
  if (t == 1) out.ReleaseCaseU = kEnd1Released;
  t = member.IPIN2;
  if (t >= 100) t -= 100;
  if (t >= 10) {
    out.ReleaseCaseT += kEnd2Released;
    t -= 10;
  }
  if (t == 1) out.ReleaseCaseU += kEnd2Released;
  for (std::size_t i = 0; i < 3; ++i) {
    out.axes.x[i] = member.R[i];
    out.axes.y[i] = member.R[3 + i];
    out.axes.z[i] = member.R[6 + i];
  }
  return out;
}

void MemberLoadVector(LoadStage& stage, const EndLoads& R, char DIR, const MemberAxes& axes, std::int32_t MJA,
                      std::int32_t MJB) {
  std::array<float, 12> PM{};
  for (std::size_t i = 0; i < 3; ++i) {
    if (DIR == kLocalZ) {
      PM[i] = axes.z[i] * R.R1;
      PM[3 + i] = -(axes.y[i] * R.R3);
      PM[6 + i] = axes.z[i] * R.R2;
      PM[9 + i] = -(axes.y[i] * R.R4);
    } else {
      PM[i] = axes.y[i] * R.R1;
      PM[3 + i] = axes.z[i] * R.R3;
      PM[6 + i] = axes.y[i] * R.R2;
      PM[9 + i] = axes.z[i] * R.R4;
    }
  }
  for (std::int32_t k = 1; k <= 6; ++k) stage.load(MJA, k) += PM[static_cast<std::size_t>(k - 1)];
  for (std::int32_t k = 1; k <= 6; ++k) stage.load(MJB, k) += PM[static_cast<std::size_t>(5 + k)];
}

namespace {

// P(e) += term, the sum rounded once.
void Add(float& load, double term) { load = static_cast<float>(load + term); }

}  // namespace

void SelfWeightLoads(LoadStage& stage, float GX, float GY, float GZ, std::int32_t c) {
  const std::array<float, 3> g{GX, GY, GZ};
  DirectRecordFile& shr = stage.fixedEndForces();
  for (std::int32_t m = 1; m <= stage.NM; ++m) {
    const MemberGeometryRecord& member = stage.member(m);
    if (member.XL == 0.0f) continue;  // a zero-length spring weighs nothing
    const MemberReleases releases = MemberReleaseAndAxes(member);
    const MemberAxes& a = releases.axes;
    const std::int64_t record = FixedEndForceRecordNumber(c, stage.NM, m);
    const std::int32_t A = member.MJA, B = member.MJB;

    // The weight along the member (a force) and its intensities across it.
    float SX = 0.0f, SY = 0.0f, SZ = 0.0f;
    for (std::size_t i = 0; i < 3; ++i) {
      if (g[i] == 0.0f) continue;
      SX = static_cast<float>(SX + static_cast<double>(member.XL) * a.x[i] * member.W * g[i]);
      SY = static_cast<float>(SY + static_cast<double>(a.y[i]) * member.W * g[i]);
      SZ = static_cast<float>(SZ + static_cast<double>(a.z[i]) * member.W * g[i]);
    }

    if (SX != 0.0f) {
      // The axial weight goes to the joints the member can push against: a
      // member whose end 1 carries no axial force (IPIN1 of 100 or more)
      // hangs its whole axial weight on its end-2 joint; every other member
      // puts half of it on each joint. The results stage adds the matching
      // axial fixed-end forces to the member's end forces by the same rule.
      for (std::int32_t i = 1; i <= 3; ++i) {
        const double x = a.x[static_cast<std::size_t>(i - 1)];
        if (AxialForceReleasedAtEnd1(member.IPIN1)) {
          Add(stage.load(B, i), x * SX);
        } else {
          Add(stage.load(A, i), x * SX / 2.0);
          Add(stage.load(B, i), x * SX / 2.0);
        }
      }
    }
    if ((SY != 0.0f || SZ != 0.0f) && !(FlexibleLength(member.XL, member.RLEN1, member.RLEN2) > 0.0f)) {
      RefuseLoad(c, "SELF WEIGHT OF MEMBER", member.MNO, "RIGID END ZONES LEAVE NO FLEXIBLE LENGTH");
    }
    if (SY != 0.0f) {
      const EndLoads R = DistributedLoadEndForces(shr, record, member.XL, releases.ReleaseCaseU, 'Y', SY, SY, 0.0f,
                                                  1.0f, member.RLEN1, member.RLEN2);
      for (std::int32_t i = 1; i <= 3; ++i) {
        const std::size_t n = static_cast<std::size_t>(i - 1);
        Add(stage.load(A, i), static_cast<double>(a.y[n]) * R.R1);
        Add(stage.load(B, i), static_cast<double>(a.y[n]) * R.R2);
        Add(stage.load(A, 3 + i), static_cast<double>(R.R3) * a.z[n]);
        Add(stage.load(B, 3 + i), static_cast<double>(R.R4) * a.z[n]);
      }
    }
    if (SZ != 0.0f) {
      const EndLoads R = DistributedLoadEndForces(shr, record, member.XL, releases.ReleaseCaseT, kLocalZ, SZ, SZ, 0.0f,
                                                  1.0f, member.RLEN1, member.RLEN2);
      for (std::int32_t i = 1; i <= 3; ++i) {
        const std::size_t n = static_cast<std::size_t>(i - 1);
        Add(stage.load(A, i), static_cast<double>(a.z[n]) * R.R1);
        Add(stage.load(B, i), static_cast<double>(a.z[n]) * R.R2);
        Add(stage.load(A, 3 + i), -(static_cast<double>(R.R3) * a.y[n]));
        Add(stage.load(B, 3 + i), -(static_cast<double>(R.R4) * a.y[n]));
      }
    }
  }
}

}  // namespace frame::loads
