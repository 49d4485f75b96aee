// Release cases from the pin codes, and the axes handed out in their order.
#include <gtest/gtest.h>

#include "loads/member_loads.h"

namespace frame::loads {
namespace {

TEST(MemberReleaseAndAxes, ReleaseCasesFromThePinCodes) {
  struct Case {
    std::int32_t IPIN1, IPIN2, T, U;
  };
  const Case cases[] = {
      {0, 0, kBothEndsHeld, kBothEndsHeld},     {1, 0, kBothEndsHeld, kEnd1Released},
      {0, 1, kBothEndsHeld, kEnd2Released},     {10, 0, kEnd1Released, kBothEndsHeld},
      {0, 10, kEnd2Released, kBothEndsHeld},    {11, 11, kBothEndsReleased, kBothEndsReleased},
      {111, 0, kEnd1Released, kEnd1Released},  // the hundreds digit plays no part
      {100, 100, kBothEndsHeld, kBothEndsHeld}, {0, 110, kEnd2Released, kBothEndsHeld},
      {-11, -1, kBothEndsHeld, kBothEndsHeld},  // a negative code releases nothing
      {12, 2, kEnd1Released, kBothEndsHeld},    // a units step of 2 is no release
  };
  for (const Case& c : cases) {
    MemberGeometryRecord m;
    m.IPIN1 = c.IPIN1;
    m.IPIN2 = c.IPIN2;
    const MemberReleases r = MemberReleaseAndAxes(m);
    EXPECT_EQ(r.ReleaseCaseT, c.T) << c.IPIN1 << " " << c.IPIN2;
    EXPECT_EQ(r.ReleaseCaseU, c.U) << c.IPIN1 << " " << c.IPIN2;
  }
}

TEST(MemberReleaseAndAxes, AxesComeFromTheRowsOfTheRotation) {
  MemberGeometryRecord m;
  m.R = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const MemberAxes axes = MemberReleaseAndAxes(m).axes;
  EXPECT_EQ(axes.x, (std::array<float, 3>{1, 2, 3}));
  EXPECT_EQ(axes.y, (std::array<float, 3>{4, 5, 6}));
  EXPECT_EQ(axes.z, (std::array<float, 3>{7, 8, 9}));
}

}  // namespace
}  // namespace frame::loads
