// The transfer of loads from rigid-link slaves to their masters, on stage
// tables set up by hand: equation numbers equal to the DOF indices.
#include <gtest/gtest.h>

#include "loads/joint_loads.h"
#include "tests/support/test_support.h"

namespace frame::loads {
namespace {

struct Tables {
  frame::test_support::QuietUnits quiet;
  LoadStage stage{quiet.units};

  // Joints at the given points; links (master, slave) in member order.
  Tables(const std::vector<std::array<float, 3>>& points, const std::vector<std::pair<int, int>>& links) {
    for (std::size_t j = 0; j < points.size(); ++j) {
      stage.joints.push_back({static_cast<std::int32_t>(j + 1), points[j][0], points[j][1], points[j][2], 0});
    }
    for (const auto& [master, slave] : links) {
      MemberGeometryRecord m;
      m.MJA = master;
      m.MJB = slave;
      m.MSEC = kRigidLinkSection;
      stage.members.push_back(m);
    }
    stage.NJ = static_cast<std::int32_t>(points.size());
    stage.NM = static_cast<std::int32_t>(links.size());
    stage.counts.NTOT = 6 * stage.NJ;
    for (std::int32_t e = 1; e <= stage.counts.NTOT; ++e) stage.JEQ.push_back(e);
    stage.P.assign(static_cast<std::size_t>(stage.counts.NTOT), 0.0f);
  }
  std::array<float, 6> at(std::int32_t j) {
    std::array<float, 6> six{};
    for (std::int32_t d = 1; d <= 6; ++d) six[static_cast<std::size_t>(d - 1)] = stage.load(j, d);
    return six;
  }
};

TEST(RigidLinkLoads, SlaveAtTheMastersPlaceMovesItsLoadsUnchanged) {
  Tables t({{1, 2, 3}, {1, 2, 3}}, {{1, 2}});
  for (std::int32_t d = 1; d <= 6; ++d) t.stage.load(2, d) = static_cast<float>(d);
  RigidLinkLoads(t.stage);
  EXPECT_EQ(t.at(1), (std::array<float, 6>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(t.at(2), (std::array<float, 6>{1, 2, 3, 4, 5, 6}));
}

TEST(RigidLinkLoads, ForcesAtTheSlaveAddTheirMomentsAboutTheMaster) {
  // Slave 2 along X, 3 along Y, -1 along Z from its master: r = (2, 3, -1).
  Tables t({{1, 1, 1}, {3, 4, 0}}, {{1, 2}});
  t.stage.load(1, 6) = 10;
  const std::array<float, 6> slave{1, -2, 4, 0.5f, 0, 0};
  for (std::int32_t d = 1; d <= 6; ++d) t.stage.load(2, d) = slave[static_cast<std::size_t>(d - 1)];
  RigidLinkLoads(t.stage);
  // r x F = (3*4 - (-1)(-2), (-1)(1) - 2*4, 2*(-2) - 3*1) = (10, -9, -7).
  EXPECT_EQ(t.at(1), (std::array<float, 6>{1, -2, 4, 10.5f, -9, 10 - 7}));
  EXPECT_EQ(t.at(2), slave);
}

// Links in member order: loads go on through a later link whose slave is
// this link's master, and stay where an earlier link has already passed.
TEST(RigidLinkLoads, LinksAreTakenInMemberOrder) {
  const std::vector<std::array<float, 3>> points{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  Tables onward(points, {{2, 3}, {1, 2}});
  onward.stage.load(3, 2) = 1;
  RigidLinkLoads(onward.stage);
  EXPECT_EQ(onward.at(2), (std::array<float, 6>{0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(onward.at(1), (std::array<float, 6>{0, 1, 0, 0, 0, 2}));

  Tables stays(points, {{1, 2}, {2, 3}});
  stays.stage.load(3, 2) = 1;
  RigidLinkLoads(stays.stage);
  EXPECT_EQ(stays.at(2), (std::array<float, 6>{0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(stays.at(1), (std::array<float, 6>{}));
}

}  // namespace
}  // namespace frame::loads
