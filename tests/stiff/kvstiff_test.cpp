// The stiffness stage run end to end on the example models: its scratch files
// against a stiffness formed independently here from closed-form beam
// matrices, and the counts, profile and screen line of the space frame.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

#include "shared/model_files.h"
#include "tests/support/scratch_support.h"
#include "tests/support/test_support.h"
#include "tests/support/vector_support.h"

namespace frame::stiff {
namespace {

using test_support::CopyExample;
using test_support::FileBytes;
using test_support::ReadScratchRecords;
using test_support::RunBuiltProgram;
using test_support::ScratchDirectory;
using test_support::Vec3;

using Matrix = std::vector<std::vector<double>>;

Matrix Zeros(std::size_t n, std::size_t m) { return Matrix(n, std::vector<double>(m, 0.0)); }

Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix c = Zeros(a.size(), b[0].size());
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t k = 0; k < b.size(); ++k)
      for (std::size_t j = 0; j < b[0].size(); ++j) c[i][j] += a[i][k] * b[k][j];
  return c;
}

Matrix Transpose(const Matrix& a) {
  Matrix t = Zeros(a[0].size(), a.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < a[0].size(); ++j) t[j][i] = a[i][j];
  return t;
}

// Local stiffness of a prismatic Euler-Bernoulli member of length L, local
// DOFs u, v, w, rx, ry, rz at each end.
Matrix LocalBeam(double EA, double GJ, double EIy, double EIz, double L) {
  Matrix k = Zeros(12, 12);
  auto pair = [&](int i, int j, double v) {
    k[i][j] += v;
    if (i != j) k[j][i] += v;
  };
  pair(0, 0, EA / L), pair(6, 6, EA / L), pair(0, 6, -EA / L);
  pair(3, 3, GJ / L), pair(9, 9, GJ / L), pair(3, 9, -GJ / L);
  // Bending in the local x-y plane (v, rz) with EIz.
  const double a = 12 * EIz / (L * L * L), b = 6 * EIz / (L * L), c = 4 * EIz / L, d = 2 * EIz / L;
  pair(1, 1, a), pair(7, 7, a), pair(1, 7, -a);
  pair(1, 5, b), pair(1, 11, b), pair(7, 5, -b), pair(7, 11, -b);
  pair(5, 5, c), pair(11, 11, c), pair(5, 11, d);
  // Bending in the local x-z plane (w, ry) with EIy.
  const double e = 12 * EIy / (L * L * L), f = 6 * EIy / (L * L), g = 4 * EIy / L, h = 2 * EIy / L;
  pair(2, 2, e), pair(8, 8, e), pair(2, 8, -e);
  pair(2, 4, -f), pair(2, 10, -f), pair(8, 4, f), pair(8, 10, f);
  pair(4, 4, g), pair(10, 10, g), pair(4, 10, h);
  return k;
}

// Removes a released end force by static condensation of its DOF.
void Condense(Matrix& k, int c) {
  const double kcc = k[c][c];
  if (kcc == 0.0) return;
  Matrix out = k;
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 12; ++j) out[i][j] = k[i][j] - k[i][c] * k[c][j] / kcc;
  k = out;
}

// Member stiffness in global axes at the joint centres, formed from the beam
// matrix, static condensation of the releases, rigid offsets and rotation.
Matrix IndependentMemberStiffness(const Model& model, const MemberRecord& m, std::array<Vec3, 3>* axes) {
  auto joint = [&](int label) {
    const JointRecord* found = nullptr;
    for (const JointRecord& j : model.joints)
      if (j.NODEID == label) found = &j;
    return Vec3{found->X, found->Y, found->Z};
  };
  const SectionRecord* s = nullptr;
  for (const SectionRecord& x : model.sections)
    if (x.SECNO == m.MSEC && s == nullptr) s = &x;
  const MaterialRecord& t = model.materials.front();
  const Vec3 a = joint(m.JA), b = joint(m.JB);
  const double L = test_support::Length(test_support::Minus(b, a));
  Matrix K = Zeros(12, 12);
  if (L == 0.0) {
    for (int d = 0; d < 6; ++d) {
      const double k = d < 3 ? double(t.E) * s->AREA : double(t.G) * s->IX;
      K[d][d] = K[d + 6][d + 6] = k;
      K[d][d + 6] = K[d + 6][d] = -k;
    }
    return K;
  }
  const auto [x, y, z] = test_support::AxesFromDefinition(a, b, joint(m.JZ));
  if (axes != nullptr) *axes = {x, y, z};

  const double f = 1.0 - double(m.RLEN1) - double(m.RLEN2);
  const double Lf = f * L;
  Matrix k = LocalBeam(double(t.E) * s->AREA, double(t.G) * s->IX, double(t.E) * s->IY, double(t.E) * s->IZ, Lf);
  const int h1 = m.IPIN1 / 100, t1 = m.IPIN1 / 10 % 10, u1 = m.IPIN1 % 10;
  const int h2 = m.IPIN2 / 100, t2 = m.IPIN2 / 10 % 10, u2 = m.IPIN2 % 10;
  if (h1) Condense(k, 0);
  if (t1) Condense(k, 4);
  if (u1) Condense(k, 5);
  if (h2) Condense(k, 9);
  if (t2) Condense(k, 10);
  if (u2) Condense(k, 11);
  // Flexible ends move with the joints through the rigid zones.
  Matrix offset = Zeros(12, 12);
  for (int i = 0; i < 12; ++i) offset[i][i] = 1.0;
  const double e1 = double(m.RLEN1) * L, e2 = double(m.RLEN2) * L;
  offset[1][5] = e1, offset[2][4] = -e1;
  offset[7][11] = -e2, offset[8][10] = e2;
  k = Multiply(Transpose(offset), Multiply(k, offset));
  Matrix rotation = Zeros(12, 12);
  for (int block = 0; block < 4; ++block)
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) rotation[3 * block + r][3 * block + c] = (r == 0 ? x : r == 1 ? y : z)[c];
  return Multiply(Transpose(rotation), Multiply(k, rotation));
}

struct IndependentSystem {
  std::vector<std::int32_t> JEQ;  // by DOF index - 1
  std::int32_t NEQ = 0, IS0 = 0, IR0 = 0;
  Matrix K;                     // by DOF index, slaves condensed onto masters
  std::vector<Matrix> members;  // per non-link member, global, before links
  std::vector<std::array<Vec3, 3>> axes;
};

IndependentSystem FormIndependently(const Model& model) {
  const std::size_t NJ = model.joints.size(), NTOT = 6 * NJ;
  auto index = [&](int label) {
    std::size_t found = 0;
    for (std::size_t k = 0; k < NJ; ++k)
      if (model.joints[k].NODEID == label) found = k;
    return found;
  };
  // Classes: restrained from the codes, slaves from the links.
  std::vector<int> cls(NTOT, 0);
  for (const RestraintRecord& r : model.restraints)
    for (int d : r.IREST)
      if (d != 0) cls[6 * index(r.NODEID) + d - 1] = 1;
  std::map<std::size_t, std::size_t> masterOf;
  for (const MemberRecord& m : model.members) {
    if (m.MSEC != kRigidLinkSection) continue;
    masterOf[index(m.JB)] = index(m.JA);
    for (int d = 0; d < 6; ++d) cls[6 * index(m.JB) + d] = 2;
  }
  IndependentSystem sys;
  sys.JEQ.resize(NTOT);
  std::int32_t next[3] = {1, 0, 0};
  const auto free = std::count(cls.begin(), cls.end(), 0), slave = std::count(cls.begin(), cls.end(), 2);
  sys.NEQ = static_cast<std::int32_t>(free);
  sys.IS0 = sys.NEQ + 1;
  sys.IR0 = sys.NEQ + static_cast<std::int32_t>(slave) + 1;
  next[2] = sys.IS0;
  next[1] = sys.IR0;
  for (std::size_t k = 0; k < NTOT; ++k) sys.JEQ[k] = next[cls[k]]++;

  // Slave DOFs expressed in master DOFs: u_s = u_m + r_m x d, r_s = r_m.
  Matrix C = Zeros(NTOT, NTOT);
  for (std::size_t k = 0; k < NTOT; ++k)
    if (cls[k] != 2) C[k][k] = 1.0;
  for (const auto& [s, m] : masterOf) {
    const JointRecord& js = model.joints[s];
    const JointRecord& jm = model.joints[m];
    const double dx = double(js.X) - jm.X, dy = double(js.Y) - jm.Y, dz = double(js.Z) - jm.Z;
    for (int d = 0; d < 6; ++d) C[6 * s + d][6 * m + d] = 1.0;
    C[6 * s + 0][6 * m + 4] = dz, C[6 * s + 0][6 * m + 5] = -dy;
    C[6 * s + 1][6 * m + 5] = dx, C[6 * s + 1][6 * m + 3] = -dz;
    C[6 * s + 2][6 * m + 3] = dy, C[6 * s + 2][6 * m + 4] = -dx;
  }
  Matrix K = Zeros(NTOT, NTOT);
  for (const MemberRecord& m : model.members) {
    if (m.MSEC == kRigidLinkSection) continue;
    std::array<Vec3, 3> axes{};
    const Matrix k = IndependentMemberStiffness(model, m, &axes);
    sys.members.push_back(k);
    sys.axes.push_back(axes);
    const std::size_t ends[2] = {index(m.JA), index(m.JB)};
    for (int p = 0; p < 12; ++p)
      for (int q = 0; q < 12; ++q) K[6 * ends[p / 6] + p % 6][6 * ends[q / 6] + q % 6] += k[p][q];
  }
  sys.K = Multiply(Transpose(C), Multiply(K, C));
  return sys;
}

class KvstiffExample : public testing::TestWithParam<const char*> {};

// Every coefficient of "KVTMP.FSM", "KVTMP.SMR", "KVTMP.EST", "KVTMP.RPD" and
// the geometry of "KVTMP.MEB" against the independent stiffness.
TEST_P(KvstiffExample, ScratchFilesMatchTheIndependentStiffness) {
  ScratchDirectory dir;
  CopyExample(GetParam());
  test_support::QuietUnits quiet;
  const Model model = ReadModel(quiet.units);
  const IndependentSystem sys = FormIndependently(model);

  const test_support::ProgramRun run = RunBuiltProgram("KVSTIFF");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.err, "");

  const std::size_t NTOT = 6 * model.joints.size();
  const AnalysisCountsRecord g2 = test_support::ReadAnalysisCounts();
  const std::int32_t NBAND = g2.NBAND;
  EXPECT_EQ(g2.NTOT, static_cast<std::int32_t>(NTOT));
  EXPECT_EQ(g2.NSTIFF, NBAND * sys.NEQ);
  EXPECT_EQ(g2.IR0, sys.IR0);
  EXPECT_EQ(g2.NLC, static_cast<std::int32_t>(model.loadCases.size()));
  EXPECT_EQ(g2.NEQ, sys.NEQ);
  EXPECT_EQ(g2.IS0, sys.IS0);

  const auto jn = ReadScratchRecords<EquationNumberRecord>("KVTMP.JN");
  ASSERT_EQ(jn.size(), NTOT);
  std::vector<std::size_t> dofOf(NTOT + 1);
  for (std::size_t k = 0; k < NTOT; ++k) {
    EXPECT_EQ(jn[k], sys.JEQ[k]) << "DOF index " << k + 1;
    dofOf[static_cast<std::size_t>(sys.JEQ[k])] = k;
  }
  auto Kq = [&](std::int32_t e1, std::int32_t e2) { return sys.K[dofOf[e1]][dofOf[e2]]; };
  auto tolerance = [&](std::int32_t e1, std::int32_t e2) {
    return 2e-5 * std::sqrt(std::abs(Kq(e1, e1) * Kq(e2, e2))) + 1e-6;
  };

  // Band file: column j holds rows j - NBAND + 1 .. j; outside the band the
  // structure has no coupling.
  const std::vector<float> fsm = test_support::ReadDirectFloats("KVTMP.FSM");
  ASSERT_EQ(fsm.size(), static_cast<std::size_t>(NBAND * sys.NEQ));
  for (std::int32_t j = 1; j <= sys.NEQ; ++j) {
    for (std::int32_t i = 1; i <= j; ++i) {
      if (j - i >= NBAND) {
        EXPECT_NEAR(Kq(i, j), 0.0, tolerance(i, j)) << "coupling outside the band " << i << "," << j;
        continue;
      }
      const float stored = fsm[static_cast<std::size_t>(i + (NBAND - 1) * j - 1)];
      EXPECT_NEAR(stored, Kq(i, j), tolerance(i, j)) << "K(" << i << "," << j << ")";
    }
  }

  // Support-coupling file: every column of every restrained row.
  const std::int32_t NRDOF = static_cast<std::int32_t>(NTOT) - sys.IR0 + 1;
  const std::vector<float> smr = test_support::ReadDirectFloats("KVTMP.SMR");
  ASSERT_EQ(smr.size(), NTOT * static_cast<std::size_t>(NRDOF));
  const auto rmp = ReadScratchRecords<std::int32_t>("KVTMP.RMP");
  ASSERT_EQ(rmp.size(), 2u * static_cast<std::size_t>(NRDOF));
  for (std::int32_t r = 1; r <= NRDOF; ++r) {
    const std::int32_t e = sys.IR0 + r - 1;
    const std::int32_t lo = rmp[2 * (r - 1)], hi = rmp[2 * r - 1];
    for (std::int32_t q = 1; q <= static_cast<std::int32_t>(NTOT); ++q) {
      const float stored = smr[static_cast<std::size_t>(q + NTOT * (r - 1) - 1)];
      EXPECT_NEAR(stored, Kq(e, q), tolerance(e, q)) << "K(" << e << "," << q << ")";
      if (q <= sys.NEQ && (q < lo || q > hi)) {
        EXPECT_EQ(stored, 0.0f) << "outside the range of " << e;
      }
    }
  }

  // Element rows: the member stiffness at its own joints, before any link.
  const auto est = ReadScratchRecords<ElementStiffnessRow>("KVTMP.EST");
  ASSERT_EQ(est.size(), 12 * sys.members.size());
  for (std::size_t m = 0; m < sys.members.size(); ++m) {
    const Matrix& k = sys.members[m];
    for (int p = 0; p < 12; ++p) {
      for (int q = 0; q < 12; ++q) {
        const double scale = 2e-5 * std::sqrt(std::abs(k[p][p] * k[q][q])) + 1e-6;
        EXPECT_NEAR(est[12 * m + p][q], k[p][q], scale) << "member " << m + 1 << " K" << p << q;
      }
    }
  }

  // Member geometry records.
  const auto meb = ReadScratchRecords<MemberGeometryRecord>("KVTMP.MEB");
  ASSERT_EQ(meb.size(), model.members.size());
  std::size_t formed = 0;
  for (std::size_t i = 0; i < model.members.size(); ++i) {
    const MemberRecord& m = model.members[i];
    EXPECT_EQ(meb[i].MNO, m.MNO);
    EXPECT_EQ(meb[i].MSEC, m.MSEC);
    EXPECT_EQ(meb[i].RLEN1, m.RLEN1);
    EXPECT_EQ(meb[i].RLEN2, m.RLEN2);
    if (m.MSEC == kRigidLinkSection) {
      EXPECT_EQ(meb[i].W, 0.0f);
      continue;
    }
    const std::array<Vec3, 3>& axes = sys.axes[formed++];
    if (meb[i].XL == 0.0f) continue;  // a spring has no axes
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(meb[i].R[static_cast<std::size_t>(3 * r + c)], axes[r][c], 1e-6);
  }

  // Support-displacement loads, when a settlement is prescribed.
  std::vector<double> pval(static_cast<std::size_t>(NRDOF), 0.0);
  bool settled = false;
  for (const RestraintRecord& r : model.restraints) {
    std::size_t j = 0;
    for (std::size_t k = 0; k < model.joints.size(); ++k)
      if (model.joints[k].NODEID == r.NODEID) {
        j = k;
        break;
      }
    for (int d : r.IREST)
      if (d != 0) {
        pval[static_cast<std::size_t>(sys.JEQ[6 * j + d - 1] - sys.IR0)] = r.VAL[d - 1];
        settled = settled || r.VAL[d - 1] != 0.0f;
      }
  }
  EXPECT_EQ(g2.IFLAG0, settled ? 0 : 1);
  EXPECT_EQ(FileUnit::exists("KVTMP.RPD"), settled);
  if (settled) {
    const auto rpd = ReadScratchRecords<SupportLoadRecord>("KVTMP.RPD");
    ASSERT_EQ(rpd.size(), NTOT);
    for (std::int32_t i = 1; i <= static_cast<std::int32_t>(NTOT); ++i) {
      double expected = 0.0, scale = 1e-6;
      for (std::int32_t r = 1; r <= NRDOF; ++r) {
        expected -= Kq(sys.IR0 + r - 1, i) * pval[static_cast<std::size_t>(r - 1)];
        scale += 2e-5 * std::abs(Kq(sys.IR0 + r - 1, i) * pval[static_cast<std::size_t>(r - 1)]);
      }
      EXPECT_NEAR(rpd[static_cast<std::size_t>(i - 1)], expected, scale) << "equation " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, KvstiffExample, testing::Values("cantilever", "portal", "spaceframe"));

// The counts, profile and screen line of the space frame, worked out by hand:
// joints 2, 3, 5, 8 free (equations 1-24), joint 7 the link's slave (25-30),
// joints 1, 4, 6 fixed (31-48); the link pairs joint 2 with joint 5, span 18.
TEST(Kvstiff, SpaceFrameCountsProfileAndScreenLine) {
  ScratchDirectory dir;
  CopyExample("spaceframe");
  const test_support::ProgramRun run = RunBuiltProgram("KVSTIFF");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "\x1b[44;37;1m\r\n\r\n            18 PROBLEM NBAND       .0900 PROBLEM DENSITY\r\n"
            "Stop - Program terminated.\r\n\r\n");
  //                                      NTOT NSTIFF NBAND IR0 NLC NEQ IFLAG0 ISOLVE IS0 N99 NZL
  const std::vector<std::int32_t> counts = {48, 18 * 24, 18, 31, 2, 24, 0, -1, 25, 1, 1};
  EXPECT_EQ(test_support::StageCounts(), counts);
  EXPECT_FLOAT_EQ(test_support::ReadAnalysisCounts().DENS, 0.09f);
  const auto map = ReadScratchRecords<RowBandWidthRecord>("KVTMP.MAP");
  const std::int32_t widths[24] = {18, 18, 18, 18, 18, 18, 17, 16, 15, 14, 13, 12,
                                   12, 11, 10, 9,  8,  7,  6,  5,  4,  3,  2,  1};
  ASSERT_EQ(map.size(), 24u);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(map[i], widths[i]) << "row " << i + 1;
  // Sizes of every file: 6 bytes per 4-byte record, 50 per element row, 78 per geometry record.
  const std::pair<const char*, std::size_t> sizes[] = {
      {"KVTMP.EST", 96 * 50 + 2}, {"KVTMP.FSM", 432 * 4},    {"KVTMP.MEB", 9 * 78 + 2}, {"KVTMP.SMR", 48 * 18 * 4},
      {"KVTMP.MAP", 24 * 6 + 2},  {"KVTMP.RDS", 18 * 6 + 2}, {"KVTMP.RMP", 36 * 6 + 2}, {"KVTMP.JN", 48 * 6 + 2},
      {"KVTMP.RPD", 48 * 6 + 2},  {"KVTMP.G2", 52}};
  for (const auto& [name, size] : sizes) EXPECT_EQ(FileBytes(name).size(), size) << name;
  // The settlement of joint 6 along Y is restrained index 14.
  const auto rds = ReadScratchRecords<PrescribedValueRecord>("KVTMP.RDS");
  ASSERT_EQ(rds.size(), 18u);
  for (int r = 0; r < 18; ++r) EXPECT_EQ(rds[r], r == 13 ? -0.01f : 0.0f);
}

}  // namespace
}  // namespace frame::stiff
