// The band optimiser in process on small frames worked out by hand: the
// measures of single starts, the tie rule, the joints it sets aside, the
// joints that no numbering reaches, and the rewritten joint file.
#include "verify/band_optimizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "tests/support/verify_support.h"
#include "verify/model_check.h"

namespace frame::verify {
namespace {

using Numbers = std::vector<std::int32_t>;

struct Member {
  std::int32_t JA, JB, MSEC = 1;
};

struct Frame {
  Numbers joints;  // joint numbers in file order
  std::vector<Member> members;
  std::vector<RestraintRecord> restraints;
};

class Optimizer : public testing::Test {
 protected:
  test_support::QuietUnits quiet;
  BandOptimizer optimizer{quiet.units};

  // The steps of the run up to the compact joint list.
  void Load(const Frame& frame) {
    for (std::size_t j = 0; j < frame.joints.size(); ++j) {
      const float x = static_cast<float>(j);
      optimizer.joints.push_back({frame.joints[j], x, 0.0f, 0.0f, static_cast<std::int32_t>(j + 1), false});
    }
    for (const Member& m : frame.members) optimizer.members.push_back({m.JA, m.JB, m.MSEC});
    optimizer.NKEPT = static_cast<std::int32_t>(optimizer.joints.size());
    optimizer.newOrder.assign(optimizer.joints.size(), -1);
    SetAsideLinkSlaves(optimizer);
    for (const RestraintRecord& r : frame.restraints) {
      if (EntrySum(r.IREST) == kFullyFixed) SetAsideFixedJoint(optimizer, r.NODEID);
    }
    CompactJointList(optimizer);
  }

  // The joint numbers of the current numbering, by new number.
  Numbers Numbered() const {
    Numbers out;
    for (const std::int32_t n : optimizer.numberedJoint) {
      out.push_back(optimizer.joints[static_cast<std::size_t>(optimizer.compactJoint[n - 1])].NODEID);
    }
    return out;
  }

  // The joint numbers of the whole new order.
  Numbers NewOrder(const Frame& frame) {
    Load(frame);
    ChooseNumbering(optimizer);
    OrderKeptJoints(optimizer);
    Numbers out;
    for (const std::int32_t j : optimizer.newOrder) {
      out.push_back(j < 0 ? -9999 : optimizer.joints[static_cast<std::size_t>(j)].NODEID);
    }
    return out;
  }
};

TEST_F(Optimizer, ThreeJointChainMeasuresEachStartAndTheFirstOfTheTiedStartsWins) {
  Load({{1, 2, 3}, {{1, 2}, {2, 3}}, {}});
  EXPECT_EQ(optimizer.memberCount, (Numbers{1, 2, 1}));
  NumberFromStartJoint(optimizer, 1);
  EXPECT_EQ(Numbered(), (Numbers{1, 2, 3}));
  EXPECT_EQ(NumberingBandWidth(optimizer), 12);
  // Joint 2's two neighbours have one member each: joint 3, appended last,
  // comes first.
  NumberFromStartJoint(optimizer, 2);
  EXPECT_EQ(Numbered(), (Numbers{2, 3, 1}));
  EXPECT_EQ(NumberingBandWidth(optimizer), 18);
  NumberFromStartJoint(optimizer, 3);
  EXPECT_EQ(Numbered(), (Numbers{3, 2, 1}));
  EXPECT_EQ(NumberingBandWidth(optimizer), 12);
  EXPECT_EQ(BestStartJoint(optimizer), 1);
}

TEST_F(Optimizer, FewerMembersFirstAmongTheNeighbours) {
  // Joint 1's neighbours 2 (three members), 3 (one) and 4 (two).
  Load({{1, 2, 3, 4, 5, 6}, {{1, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 6}, {4, 5}}, {}});
  NumberFromStartJoint(optimizer, 1);
  EXPECT_EQ(Numbered(), (Numbers{1, 3, 4, 2, 5, 6}));
}

struct OrderCase {
  const char* what;
  Frame frame;
  Numbers order;
};

class NewOrders : public Optimizer, public testing::WithParamInterface<OrderCase> {};

TEST_P(NewOrders, HoldEveryJointOnce) {
  const OrderCase& c = GetParam();
  const Numbers order = NewOrder(c.frame);
  EXPECT_EQ(order, c.order);
  Numbers sortedOrder = order, sortedInput = c.frame.joints;
  std::sort(sortedOrder.begin(), sortedOrder.end());
  std::sort(sortedInput.begin(), sortedInput.end());
  EXPECT_EQ(sortedOrder, sortedInput);
}

RestraintRecord Code(std::int32_t NODEID, std::array<std::int32_t, 6> IREST = test_support::kFixed) {
  return {NODEID, IREST, {}};
}

constexpr std::int32_t L = kRigidLinkSection;

const OrderCase kOrderCases[] = {
    {"chain in order", {{1, 2, 3}, {{1, 2}, {2, 3}}, {}}, {1, 2, 3}},
    {"chain out of order", {{1, 3, 2}, {{1, 2}, {2, 3}}, {}}, {1, 2, 3}},
    // Joint 2 is fixed: 1-2 and 2-3 become members of 1 and of 3 alone.
    {"fixed joint with members", {{1, 2, 3, 4}, {{1, 2}, {2, 3}, {3, 4}}, {Code(2)}}, {1, 3, 4, 2}},
    // Link 1-2 with members 2-3 and 2-4: the members run from 1; start 3
    // gives 3, 1, 4 with the measure 12, the file order 18.
    {"rigid-link slave", {{1, 2, 3, 4}, {{1, 2, L}, {2, 3}, {2, 4}}, {}}, {3, 1, 4, 2}},
    {"entries 6 6 6 3 0 0", {{1, 2, 3}, {{1, 2}, {2, 3}}, {Code(1, {6, 6, 6, 3, 0, 0})}}, {2, 3, 1}},
    {"fixed by two records",
     {{1, 2, 3}, {{1, 2}, {2, 3}}, {Code(1, {1, 2, 3, 0, 0, 0}), Code(1, {0, 0, 0, 4, 5, 6})}},
     {1, 2, 3}},
    // Set aside in the order 2, 1, 4: they fill the file from its end.
    {"fixed and slaves in reverse order",
     {{1, 2, 3, 4, 5}, {{3, 2, L}, {2, 5}, {1, 3}, {3, 4}}, {Code(1), Code(4)}},
     {3, 5, 4, 1, 2}},
    // A number set aside twice, and a slave that no joint has, set nothing
    // aside a second time.
    {"fixed twice", {{1, 2, 3}, {{1, 2}, {2, 3}}, {Code(1), Code(1)}}, {2, 3, 1}},
    {"fixed slave", {{1, 2, 3}, {{1, 2, L}, {2, 3}}, {Code(2)}}, {1, 3, 2}},
    {"slave not a joint", {{1, 2, 3}, {{1, 2}, {2, 3}, {3, 7, L}}, {}}, {1, 2, 3}},
    {"fixed joint not a joint", {{1, 2, 3}, {{1, 2}, {2, 3}}, {Code(8)}}, {1, 2, 3}},
    // Two chains 1-2 and 3-4 and a joint without members: the joints that
    // the numbering does not reach follow in file order.
    {"parts apart", {{1, 3, 5, 2, 4}, {{1, 2}, {3, 4}}, {}}, {1, 2, 3, 5, 4}},
    // Starting at the joint without members gives the measure of the file
    // order, 12, as does starting at joint 1: the first start wins.
    {"joint without members first", {{5, 1, 2, 3}, {{1, 2}, {2, 3}}, {}}, {5, 1, 2, 3}},
    {"joint without members last", {{1, 2, 3, 5}, {{1, 2}, {2, 3}}, {}}, {1, 2, 3, 5}},
    // A star of four members with its centre in the middle of the file: every
    // start gives 24, the file order 18, so the file order stays.
    {"every start wider", {{1, 2, 3, 4, 5}, {{3, 2}, {5, 3}, {1, 3}, {3, 4}}, {}}, {1, 2, 3, 4, 5}},
    {"numbers 0 and negative", {{3, 0, -5}, {{0, -5}, {-5, 3}}, {}}, {3, -5, 0}},
    {"member end naming no joint", {{1, 2, 3}, {{1, 2}, {2, 3}, {3, 0}, {-4, 1}}, {}}, {1, 2, 3}},
    {"two joints with one number", {{1, 2, 2, 3}, {{1, 2}, {2, 3}}, {}}, {1, 2, 3, 2}},
    {"no joints", {{}, {}, {}}, {}},
    {"all set aside", {{1, 2}, {{1, 2, L}}, {Code(1)}}, {1, 2}},
};

INSTANTIATE_TEST_SUITE_P(Frames, NewOrders, testing::ValuesIn(kOrderCases),
                         [](const testing::TestParamInfo<OrderCase>& param) {
                           std::string name = param.param.what;
                           std::replace_if(
                               name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                           return name;
                         });

TEST_F(Optimizer, NoStartBelowTheLimitKeepsTheFileOrder) {
  // A star of 200 members: every numbering spreads the centre's neighbours
  // over 200 numbers, a measure of 1200 or more.
  Frame star{{1}, {}, {}};
  for (std::int32_t leaf = 2; leaf <= 201; ++leaf) {
    star.joints.push_back(leaf);
    star.members.push_back({1, leaf});
  }
  Numbers order = NewOrder(star);
  EXPECT_EQ(order, star.joints);
  EXPECT_EQ(BestStartJoint(optimizer), 0);
}

TEST_F(Optimizer, ManyNeighboursAtOneStepAreAllNumbered) {
  // 600 neighbours at the first step, more than a list of 500 would hold.
  Frame star{{1}, {}, {}};
  for (std::int32_t leaf = 2; leaf <= 601; ++leaf) {
    star.joints.push_back(leaf);
    star.members.push_back({1, leaf});
  }
  Load(star);
  NumberFromStartJoint(optimizer, 1);
  EXPECT_EQ(optimizer.numberedJoint.size(), 601u);
  // Equal keys: the neighbour appended last comes first.
  EXPECT_EQ(Numbered()[1], 601);
  EXPECT_EQ(Numbered()[600], 2);
}

TEST(BandOptimizerFile, RewriteKeepsEveryJointsOwnNumberCoordinatesAndEntryPosition) {
  test_support::ScratchDirectory dir;
  using namespace check_support;
  Model model = EmptyModel("TWO JOINTS NUMBERED 2");
  // The member from 1 to 2 takes the first joint 2 of the file; the second
  // one, without members, follows it.
  model.joints = {{1, 0, 0, 0, 0}, {2, 20, 0, 0, 0}, {2, 10, 0, 0, 0}, {3, 0, 0, 10, 0}};
  model.members = {Beam(1, 1, 2, 3)};
  model.restraints = {Restraint(3)};
  model.joints[0].X = 1234.5f;
  model.joints[1].Y = -987.654f;
  Save(model);
  ASSERT_EQ(test_support::RunBuiltProgram("KVVERIFY").status, 0);
  EXPECT_EQ(test_support::FileBytes("KVMOD.NOD"),
            Lines({"    1  1234.500      .000      .000    1", "    2    20.000  -987.654      .000    2",
                   "    2    10.000      .000      .000    3", "    3      .000      .000    10.000    4", "    1"}));
}

}  // namespace
}  // namespace frame::verify
