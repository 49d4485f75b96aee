// Joint loads and the rigid-link load transfer.
#include "loads/joint_loads.h"

#include <array>

#include "shared/model_files.h"

namespace frame::loads {

void NodalLoads(LoadStage& stage, std::int32_t NJL, std::int32_t c) {
  for (std::int32_t n = 0; n < NJL; ++n) {
    NodalLoadRecord record;
    model_records::Read(stage.units, kLoadUnit, record);
    const std::int32_t j = stage.jointIndex(record.NODEID);
    if (j == 0) RefuseLoad(c, "NODAL LOAD AT JOINT", record.NODEID, "THE JOINT IS NOT IN KVMOD.NOD");
    const std::array<float, 6> values{record.FX, record.FY, record.FZ, record.MX, record.MY, record.MZ};
    for (std::int32_t d = 1; d <= 6; ++d) stage.load(j, d) += values[static_cast<std::size_t>(d - 1)];
  }
}

void RigidLinkLoads(LoadStage& stage) {
  for (std::int32_t m = 1; m <= stage.NM; ++m) {
    const MemberGeometryRecord& link = stage.member(m);
    if (link.MSEC != kRigidLinkSection) continue;
    const JointRecord& a = stage.joint(link.MJA);
    const JointRecord& b = stage.joint(link.MJB);
    // The unit matrix with the lever arms of the slave's forces about the
    // master in its lower-left block: (rB - rA) x F joins the moments.
    std::array<std::array<float, 6>, 6> T{};
    for (std::size_t i = 0; i < 6; ++i) T[i][i] = 1.0f;
    T[3][1] = a.Z - b.Z;
    T[3][2] = b.Y - a.Y;
    T[4][0] = b.Z - a.Z;
    T[4][2] = a.X - b.X;
    T[5][0] = a.Y - b.Y;
    T[5][1] = b.X - a.X;
    std::array<float, 6> FB{};
    for (std::int32_t d = 1; d <= 6; ++d) FB[static_cast<std::size_t>(d - 1)] = stage.load(link.MJB, d);
    for (std::size_t i = 0; i < 6; ++i) {
      float FA = 0.0f;
      for (std::size_t j = 0; j < 6; ++j) FA = static_cast<float>(FA + static_cast<double>(T[i][j]) * FB[j]);
      stage.load(link.MJA, static_cast<std::int32_t>(i + 1)) += FA;
    }
  }
}

}  // namespace frame::loads
