// Equation numbering and band profile on small models worked out by hand.
#include "shared/equation_numbering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace frame {
namespace {

using Span = std::pair<std::int32_t, std::int32_t>;  // (member, span)
using Ints = std::vector<std::int32_t>;

// Everything the five steps deliver for one model.
struct Scheme {
  EquationNumbering numbering;
  std::vector<LinkSlaveCount> links;
  std::vector<Span> spans;
  std::int32_t NBAND = 0;
  Ints raised;  // RowBandWidth after MemberBandWidths
  Ints rows;    // widths delivered by RowProfile, rows 1 to NEQ
  float DENS = -1.0f;
};

Scheme RunScheme(std::int32_t NJ, const std::vector<RestraintInput>& restraints,
                 const std::vector<MemberInput>& members, std::int32_t N99) {
  Scheme s;
  std::vector<DofState> status(static_cast<std::size_t>(6 * NJ), DofState::Free);
  const std::int32_t NRDOF = MarkRestrainedDofs(restraints, status);
  s.links = MarkSlaveDofs(members, status);
  s.numbering = NumberEquations(std::move(status), NJ, N99, NRDOF);
  BandProfile profile = MemberBandWidths(members, s.numbering.JEQ, s.numbering.IS0, s.numbering.NEQ,
                                         [&](std::int32_t m, std::int32_t w) { s.spans.emplace_back(m, w); });
  s.NBAND = profile.NBAND;
  s.raised = profile.RowBandWidth;
  std::int32_t expectedRow = 1;
  s.DENS = RowProfile(profile.RowBandWidth, s.numbering.NEQ, [&](std::int32_t row, std::int32_t w) {
    EXPECT_EQ(row, expectedRow++);
    s.rows.push_back(w);
  });
  return s;
}

// Equation numbers of DOFs 1 to 6 of one joint.
Ints JointEquations(const EquationNumbering& n, std::int32_t joint) {
  Ints out;
  for (std::int32_t d = 1; d <= 6; ++d) out.push_back(n.JEQ[DofIndex(joint, d) - 1]);
  return out;
}

// Status of DOFs 1 to 6 of one joint as letters F, R, S.
std::string JointStatus(const EquationNumbering& n, std::int32_t joint) {
  std::string out;
  for (std::int32_t d = 1; d <= 6; ++d) out += "FRS"[static_cast<int>(n.DofStatus[DofIndex(joint, d) - 1])];
  return out;
}

Ints Iota(std::int32_t from, std::int32_t to) {
  Ints out(static_cast<std::size_t>(to - from + 1));
  std::iota(out.begin(), out.end(), from);
  return out;
}

// Floating-point traps on, as the programs run.
class TrapGuard {
 public:
  TrapGuard() { feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW); }
  ~TrapGuard() { fedisableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW); }
};

// Members 1-2 and 2-3 without supports: equations 1-12 and 7-18.
TEST(EquationNumbering, ThreeJointsWithoutSupports) {
  const Scheme s = RunScheme(3, {}, {{1, 1, 2}, {1, 2, 3}}, 0);
  EXPECT_EQ(s.numbering.NRDOF, 0);
  EXPECT_EQ(s.numbering.NEQ, 18);
  EXPECT_EQ(s.numbering.IS0, 19);
  EXPECT_EQ(s.numbering.IR0, 19);
  EXPECT_EQ(s.numbering.JEQ, Iota(1, 18));
  EXPECT_TRUE(s.links.empty());
  EXPECT_EQ(s.spans, (std::vector<Span>{{1, 12}, {2, 12}}));
  EXPECT_EQ(s.NBAND, 12);
  EXPECT_EQ(s.raised, Ints(18, 12));  // every row takes the whole span
  EXPECT_EQ(s.rows, (Ints{12, 12, 12, 12, 12, 12, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
  // Sum 150 of the triangle 171.
  EXPECT_FLOAT_EQ(s.DENS, 21.0f / 171.0f);
}

// Restraint records on joint 5 of a 5-joint model without members. Joints 1
// to 4 take 1 to 24 whatever the record; joint 5 is numbered from 25 (free)
// and IR0 (restrained).
TEST(EquationNumbering, RestraintEntries) {
  struct Case {
    const char* name;
    std::vector<RestraintInput> records;
    std::int32_t NRDOF;
    std::string status;
    Ints joint5;
  };
  const std::vector<Case> cases = {
      {"1,2,3", {{5, {1, 2, 3, 0, 0, 0}}}, 3, "RRRFFF", {28, 29, 30, 25, 26, 27}},
      // The entry names the DOF: three entries 1 restrain X-T alone, three
      // times counted; the free numbers then run past NEQ.
      {"1,1,1", {{5, {1, 1, 1, 0, 0, 0}}}, 3, "RFFFFF", {28, 25, 26, 27, 28, 29}},
      {"3 first", {{5, {3, 0, 0, 0, 0, 0}}}, 1, "FFRFFF", {25, 26, 30, 27, 28, 29}},
      {"3 last", {{5, {0, 0, 0, 0, 0, 3}}}, 1, "FFRFFF", {25, 26, 30, 27, 28, 29}},
      // Free numbers run to NEQ + 1 = IR0, the restrained number of Z-T.
      {"3,3", {{5, {3, 3, 0, 0, 0, 0}}}, 2, "FFRFFF", {25, 26, 29, 27, 28, 29}},
      {"same DOF in two records",
       {{5, {1, 0, 0, 0, 0, 0}}, {5, {1, 0, 0, 0, 0, 0}}},
       2,
       "RFFFFF",
       {29, 25, 26, 27, 28, 29}},
      {"all six in any order", {{5, {6, 4, 2, 1, 3, 5}}}, 6, "RRRRRR", {25, 26, 27, 28, 29, 30}},
      {"entries outside 1..6", {{5, {7, -1, 0, 0, 0, 2}}}, 3, "FRFFFF", {25, 28, 26, 27, 28, 29}},
      {"unknown joint", {{0, {1, 2, 3, 4, 5, 6}}}, 6, "FFFFFF", {25, 26, 27, 28, 29, 30}},
      {"joint beyond NJ", {{6, {1, 0, 0, 0, 0, 0}}}, 1, "FFFFFF", {25, 26, 27, 28, 29, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Scheme s = RunScheme(5, c.records, {}, 0);
    const EquationNumbering& n = s.numbering;
    EXPECT_EQ(n.NRDOF, c.NRDOF);
    EXPECT_EQ(n.NEQ, 30 - c.NRDOF);
    EXPECT_EQ(n.IS0, 31 - c.NRDOF);
    EXPECT_EQ(n.IR0, 31 - c.NRDOF);
    EXPECT_EQ(Ints(n.JEQ.begin(), n.JEQ.begin() + 24), Iota(1, 24));
    EXPECT_EQ(JointStatus(n, 5), c.status);
    EXPECT_EQ(JointEquations(n, 5), c.joint5);
    // No member: no span, every row of width 0, nothing summed.
    EXPECT_EQ(s.NBAND, 0);
    EXPECT_EQ(s.rows, Ints(static_cast<std::size_t>(n.NEQ), 0));
    EXPECT_EQ(s.DENS, 1.0f);
  }
}

// Joint 1 keeps X-T..X-R free (1-4), joint 2 likewise (5-8), joint 3 is
// fixed; member 2-3 holds free numbers 5 to 8 only.
std::vector<RestraintInput> FiveToEightSupports() {
  return {{1, {5, 6, 0, 0, 0, 0}}, {2, {5, 6, 0, 0, 0, 0}}, {3, {1, 2, 3, 4, 5, 6}}};
}

TEST(BandProfile, SpanOfFreeNumbersFiveToEightReachesColumnEleven) {
  // Joint 4 has no member and takes 9 to 14.
  const Scheme s = RunScheme(4, FiveToEightSupports(), {{1, 2, 3}}, 0);
  EXPECT_EQ(s.numbering.NEQ, 14);
  EXPECT_EQ(JointEquations(s.numbering, 2), (Ints{5, 6, 7, 8, 17, 18}));
  EXPECT_EQ(JointEquations(s.numbering, 4), Iota(9, 14));
  EXPECT_EQ(s.spans, (std::vector<Span>{{1, 4}}));
  EXPECT_EQ(s.NBAND, 4);
  EXPECT_EQ(Ints(s.raised.begin(), s.raised.begin() + 14), (Ints{0, 0, 0, 0, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0}));
  // Row 8 ends at column 11; rows 9 to 11 are pulled out to it; rows of
  // joints without members that no row reaches stay 0.
  EXPECT_EQ(s.rows, (Ints{0, 0, 0, 0, 4, 4, 4, 4, 3, 2, 1, 0, 0, 0}));
  EXPECT_FLOAT_EQ(s.DENS, 83.0f / 105.0f);  // sum 22 of 105
}

TEST(BandProfile, SpanOfFreeNumbersFiveToEightCappedAtNEQ) {
  const Scheme s = RunScheme(3, FiveToEightSupports(), {{1, 2, 3}}, 0);
  EXPECT_EQ(s.numbering.NEQ, 8);
  EXPECT_EQ(s.spans, (std::vector<Span>{{1, 4}}));
  // The restrained numbers of the member (11-12 of joint 2, 13-18 of joint
  // 3) are raised too; those of joint 1 (9-10) are not.
  EXPECT_EQ(s.raised, (Ints{0, 0, 0, 0, 4, 4, 4, 4, 0, 0, 4, 4, 4, 4, 4, 4, 4, 4}));
  EXPECT_EQ(s.rows, (Ints{0, 0, 0, 0, 4, 3, 2, 1}));
  EXPECT_FLOAT_EQ(s.DENS, 26.0f / 36.0f);  // sum 10 of 36
}

TEST(RigidLink, SlaveWithoutOtherMemberGivesNoSpan) {
  const Scheme s = RunScheme(3, {}, {{1, 1, 2}, {99, 1, 3}}, 1);
  EXPECT_EQ(s.numbering.NEQ, 12);
  EXPECT_EQ(s.numbering.IS0, 13);
  EXPECT_EQ(s.numbering.IR0, 19);
  EXPECT_EQ(JointStatus(s.numbering, 3), "SSSSSS");
  EXPECT_EQ(JointEquations(s.numbering, 3), Iota(13, 18));
  ASSERT_EQ(s.links.size(), 1u);
  EXPECT_EQ(s.links[0].member, 2);
  EXPECT_EQ(s.links[0].restrained, 0);
  EXPECT_EQ(s.spans, (std::vector<Span>{{1, 12}}));
}

// Link 1 -> 2 with members 2-3 and 4-2: joint 1 takes 1-6, joint 3 7-12,
// joint 4 13-18, slave joint 2 19-24.
TEST(RigidLink, CouplesMasterToFarJointsOfMembersAtSlave) {
  const Scheme s = RunScheme(4, {}, {{99, 1, 2}, {1, 2, 3}, {1, 4, 2}}, 1);
  EXPECT_EQ(s.numbering.NEQ, 18);
  EXPECT_EQ(s.numbering.IS0, 19);
  EXPECT_EQ(s.numbering.IR0, 25);
  EXPECT_EQ(JointEquations(s.numbering, 2), Iota(19, 24));
  // Link: (1,3) and (1,4); the members themselves only from their far joint.
  EXPECT_EQ(s.spans, (std::vector<Span>{{1, 12}, {1, 18}, {2, 6}, {3, 6}}));
  EXPECT_EQ(s.NBAND, 18);
  Ints raised(6, 18);
  raised.insert(raised.end(), 6, 12);
  raised.insert(raised.end(), 6, 18);
  raised.insert(raised.end(), 6, 6);
  EXPECT_EQ(s.raised, raised);
  // Row 1 reaches the last equation: the full triangle, density 0.
  Ints full = Iota(1, 18);
  std::reverse(full.begin(), full.end());
  EXPECT_EQ(s.rows, full);
  EXPECT_EQ(s.DENS, 0.0f);
}

// Links 1 -> 2 and 3 -> 4 with member 2-4: each link's far joint is the
// other's slave and stands for its master. Joints 1 and 3 take 1-6 and 7-12.
TEST(RigidLink, FarJointThatIsSlaveStandsForItsMaster) {
  const Scheme s = RunScheme(4, {}, {{99, 1, 2}, {99, 3, 4}, {1, 2, 4}}, 2);
  EXPECT_EQ(s.numbering.NEQ, 12);
  EXPECT_EQ(JointEquations(s.numbering, 3), Iota(7, 12));
  EXPECT_EQ(JointEquations(s.numbering, 2), Iota(13, 18));
  EXPECT_EQ(JointEquations(s.numbering, 4), Iota(19, 24));
  // (1,3) for link 1, (3,1) for link 2; member 2-4 holds only slave numbers.
  EXPECT_EQ(s.spans, (std::vector<Span>{{1, 12}, {2, 12}}));
}

// The only member of the model is a link whose slave was restrained in X-T
// and Y-T: the link counts 2, NRDOF stays 2, and the free numbers 5 and 6 of
// joint 1 overlap the slave numbers, which start at IS0 = 5.
TEST(RigidLink, RestrainedSlaveOfTheOnlyMember) {
  const Scheme s = RunScheme(2, {{2, {1, 2, 0, 0, 0, 0}}}, {{99, 1, 2}}, 1);
  ASSERT_EQ(s.links.size(), 1u);
  EXPECT_EQ(s.links[0].member, 1);
  EXPECT_EQ(s.links[0].restrained, 2);
  EXPECT_EQ(JointStatus(s.numbering, 2), "SSSSSS");
  EXPECT_EQ(s.numbering.NRDOF, 2);
  EXPECT_EQ(s.numbering.NEQ, 4);
  EXPECT_EQ(s.numbering.IS0, 5);
  EXPECT_EQ(s.numbering.IR0, 11);
  EXPECT_EQ(s.numbering.JEQ, (Ints{1, 2, 3, 4, 5, 6, 5, 6, 7, 8, 9, 10}));
  // One location from its two ends, free numbers 1 to 4.
  EXPECT_EQ(s.spans, (std::vector<Span>{{1, 4}}));
  EXPECT_EQ(s.rows, (Ints{4, 3, 2, 1}));
  EXPECT_EQ(s.DENS, 0.0f);
}

// A link written as a rigid-end record is not in N99, yet marks its slave:
// the slave numbers 13-18 run past NTOT = 12 and must still be raised.
TEST(RigidLink, SlaveNumbersPastNTOT) {
  const Scheme s = RunScheme(2, {}, {{99, 1, 2}}, 0);
  EXPECT_EQ(s.numbering.NEQ, 12);
  EXPECT_EQ(JointEquations(s.numbering, 2), Iota(13, 18));
  EXPECT_EQ(s.spans, (std::vector<Span>{{1, 6}}));
  ASSERT_EQ(s.raised.size(), 18u);
  EXPECT_EQ(s.raised, (Ints{6, 6, 6, 6, 6, 6, 0, 0, 0, 0, 0, 0, 6, 6, 6, 6, 6, 6}));
  // Equations 7 to 12 are never handed out; row 6 still reaches into them.
  EXPECT_EQ(s.rows, (Ints{6, 6, 6, 6, 6, 6, 5, 4, 3, 2, 1, 0}));
  EXPECT_FLOAT_EQ(s.DENS, 27.0f / 78.0f);  // sum 51 of 78
}

// Ends that name no joint (0, or beyond NJ) index nothing: such a member
// forms no location, a link with such an end marks nothing, and a member
// whose far joint at a slave is unknown gives that link nothing.
TEST(RigidLink, UnknownEndsIndexNothing) {
  const std::vector<MemberInput> members = {
      {1, 1, 2},   // 1: the one span
      {1, 0, 2},   // 2: unknown end 1
      {1, 2, 9},   // 3: end 2 beyond NJ
      {99, 1, 0},  // 4: link with unknown slave (member 2 starts at "its slave")
      {99, 0, 3},  // 5: link with unknown master
      {99, 2, 3},  // 6: link whose members at joint 3 have unknown far joints
      {1, 3, 0},   // 7: unknown end 2, at the slave of link 6
  };
  // N99 given as 1: only link 6 has two known ends.
  const Scheme s = RunScheme(3, {}, members, 1);
  EXPECT_EQ(JointStatus(s.numbering, 1), "FFFFFF");
  EXPECT_EQ(JointStatus(s.numbering, 2), "FFFFFF");
  EXPECT_EQ(JointStatus(s.numbering, 3), "SSSSSS");
  ASSERT_EQ(s.links.size(), 3u);
  EXPECT_EQ(s.links[0].member, 4);
  EXPECT_EQ(s.links[1].member, 5);
  EXPECT_EQ(s.links[2].member, 6);
  EXPECT_EQ(s.spans, (std::vector<Span>{{1, 12}}));
  EXPECT_EQ(s.NBAND, 12);
}

TEST(BandProfile, NoFreeEquationUnderTraps) {
  TrapGuard traps;
  {
    SCOPED_TRACE("NEQ 0: joint 1 fixed, joint 2 its slave");
    const Scheme s = RunScheme(2, {{1, {1, 2, 3, 4, 5, 6}}}, {{99, 1, 2}}, 1);
    EXPECT_EQ(s.numbering.NEQ, 0);
    EXPECT_EQ(s.numbering.IS0, 1);
    EXPECT_EQ(s.numbering.IR0, 7);
    EXPECT_EQ(s.numbering.JEQ, (Ints{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(s.spans.empty());
    EXPECT_EQ(s.NBAND, 0);
    EXPECT_TRUE(s.rows.empty());
    EXPECT_EQ(s.DENS, 0.0f);
  }
  {
    // The triangle formula would divide 0 by -0 here.
    SCOPED_TRACE("NEQ -1: seven entries on one joint");
    const Scheme s = RunScheme(1, {{1, {1, 2, 3, 4, 5, 6}}, {1, {1, 0, 0, 0, 0, 0}}}, {{1, 1, 1}}, 0);
    EXPECT_EQ(s.numbering.NEQ, -1);
    EXPECT_EQ(s.numbering.JEQ, Iota(0, 5));
    EXPECT_TRUE(s.spans.empty());
    EXPECT_TRUE(s.rows.empty());
    EXPECT_EQ(s.DENS, 0.0f);
  }
  {
    // (-6 + 1.0) x -6 / 2.0 = 15, no row: 1 - 0 / 15.
    SCOPED_TRACE("NEQ -6: one joint fixed twice");
    const Scheme s = RunScheme(1, {{1, {1, 2, 3, 4, 5, 6}}, {1, {1, 2, 3, 4, 5, 6}}}, {}, 0);
    EXPECT_EQ(s.numbering.NEQ, -6);
    EXPECT_TRUE(s.rows.empty());
    EXPECT_EQ(s.DENS, 1.0f);
  }
}

// The envelope closed row by row as defined: each row reached raises every
// row after it up to its own last column, each raised row capped at the
// last free equation.
std::pair<Ints, Ints> CloseRowByRow(Ints widths, std::int32_t NEQ) {
  if (NEQ > 0 && widths.size() < static_cast<std::size_t>(NEQ)) widths.resize(static_cast<std::size_t>(NEQ), 0);
  const auto size = static_cast<std::int64_t>(widths.size());
  Ints delivered;
  for (std::int64_t i = 1; i <= NEQ; ++i) {
    const std::int64_t width = widths[static_cast<std::size_t>(i - 1)];
    for (std::int64_t r = i + 1; r <= std::min(i + width - 1, size); ++r) {
      std::int64_t raised = std::max<std::int64_t>(widths[static_cast<std::size_t>(r - 1)], width - (r - i));
      if (r + raised - 1 > NEQ) raised = NEQ - r + 1;
      widths[static_cast<std::size_t>(r - 1)] = static_cast<std::int32_t>(raised);
    }
    delivered.push_back(widths[static_cast<std::size_t>(i - 1)]);
  }
  return {widths, delivered};
}

TEST(BandProfile, ClosedEnvelopeMatchesRowByRowRaising) {
  // Tables longer and shorter than NEQ, widths past the last equation,
  // zero and negative widths, from a fixed pseudo-random sequence.
  std::uint32_t seed = 12345;
  auto next = [&seed](std::int32_t n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::int32_t>((seed >> 8) % static_cast<std::uint32_t>(n));
  };
  for (int trial = 0; trial < 300; ++trial) {
    const std::int32_t NEQ = next(40) - 2;
    Ints widths(static_cast<std::size_t>(next(50)));
    for (std::int32_t& w : widths) w = next(10) == 0 ? -next(5) : next(std::max(2, NEQ + 5));
    const auto [closed, rows] = CloseRowByRow(widths, NEQ);
    Ints delivered;
    RowProfile(widths, NEQ, [&](std::int32_t, std::int32_t w) { delivered.push_back(w); });
    ASSERT_EQ(widths, closed) << "trial " << trial;
    ASSERT_EQ(delivered, rows) << "trial " << trial;
  }
}

}  // namespace
}  // namespace frame
