// KVDRAW's driver and geometry: the problem size, the loading and centring
// of the joints, the scale, member colours, the plane views' pixels, the
// refusals of models it cannot draw, and its error halts.
#include <gtest/gtest.h>

#include <cmath>

#include "draw/plot.h"
#include "tests/support/draw_support.h"
#include "tests/support/test_support.h"

namespace frame::draw {
namespace {

using frame::test_support::ScratchDirectory;
using frame::test_support::WriteFile;
using test_support::BoxJoints;
using test_support::PixelsOfColour;
using test_support::PlotRun;
using test_support::RowText;
using test_support::WorldPixel;
using test_support::WriteModel;

using platform::PixelPoint;

// Four edges and one Z edge of the box: along X at y 0 and 4 (z 0), along
// Y at x -10 and 10 (z 0), and one along Z at x -10, y 0.
const std::vector<test_support::TestMember> kBoxMembers = {{1, 5}, {2, 6}, {1, 2}, {5, 6}, {1, 4}};

// The box's centre is (0, 2, 2), its largest distance sqrt(10^2 + 2^2 +
// 2^2) = sqrt(108), so the scale is 280 / sqrt(108) = 26.943.
const double kBoxScale = 280 / std::sqrt(108.0);

// The pixels of the X-Y view of kBoxMembers: the rectangle from x -10 to 10
// and y 0 to 4 (centred -2 to 2); the Z edge falls on its corner.
std::vector<PixelPoint> BoxOutline() {
  const PixelPoint lowLeft = WorldPixel(-10 * kBoxScale + 400, -2 * kBoxScale + 320);
  const PixelPoint highRight = WorldPixel(10 * kBoxScale + 400, 2 * kBoxScale + 320);
  std::vector<PixelPoint> outline;
  for (int y = highRight.y; y <= lowLeft.y; ++y) {
    for (int x = lowLeft.x; x <= highRight.x; ++x) {
      if (y == highRight.y || y == lowLeft.y || x == lowLeft.x || x == highRight.x) outline.push_back({x, y});
    }
  }
  return outline;
}

TEST(PlotGeometry, TheBoxIsCentredAndScaled) {
  ScratchDirectory scratch;
  WriteModel(BoxJoints(), kBoxMembers);
  PlotRun run("1q6");
  run.run();
  const PlotState& state = *run.state;
  EXPECT_EQ(state.NJ, 8);
  EXPECT_EQ(state.NM, 5);
  EXPECT_FLOAT_EQ(state.centre.X, 0);
  EXPECT_FLOAT_EQ(state.centre.Y, 2);
  EXPECT_FLOAT_EQ(state.centre.Z, 2);
  EXPECT_NEAR(state.PlotScale, 26.943, 0.0005);
  EXPECT_FLOAT_EQ(state.PlotScale, static_cast<float>(kBoxScale));
  EXPECT_FLOAT_EQ(state.JointTable[7].X, 10);
  EXPECT_FLOAT_EQ(state.JointTable[7].Y, 2);
  EXPECT_FLOAT_EQ(state.JointTable[1].Z, -2);
  EXPECT_EQ(state.JointOrder, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(PlotGeometry, TheXYViewDrawsTheOutlineInYellow) {
  ScratchDirectory scratch;
  WriteModel(BoxJoints(), kBoxMembers);
  PlotRun run("1q6");
  run.run();
  ASSERT_EQ(run.display->drawings().size(), 1u);
  const platform::GraphicsScreen& screen = *run.display->drawings()[0];
  EXPECT_EQ(PixelsOfColour(screen, 14, 30), BoxOutline());
  EXPECT_EQ(RowText(screen, 30, 1, 35), "<CR> = CONT: Q = END: P = PLOT --> ");
  EXPECT_EQ(screen.cell(30, 1).colour, 2);
  EXPECT_EQ(run.display->textSwitches, 2);  // the menu twice
}

TEST(PlotGeometry, AMemberAlongTheViewAxisIsOnePoint) {
  ScratchDirectory scratch;
  WriteModel(BoxJoints(), {{1, 4}});  // along Z, seen in the X-Y plane
  PlotRun run("1q6");
  run.run();
  const std::vector<PixelPoint> expected = {WorldPixel(-10 * kBoxScale + 400, -2 * kBoxScale + 320)};
  EXPECT_EQ(PixelsOfColour(*run.display->drawings()[0], 14, 30), expected);
}

TEST(PlotGeometry, ThePlaneViewsTakeTheirAxes) {
  ScratchDirectory scratch;
  // One member along Z from the box's corner 1 to 4: a horizontal line in
  // the Z-Y view (z across), a vertical one in the X-Z view (z up).
  WriteModel(BoxJoints(), {{1, 4}});
  PlotRun run("2q3q6");
  run.run();
  ASSERT_EQ(run.display->drawings().size(), 2u);
  const PixelPoint zy1 = WorldPixel(-2 * kBoxScale + 400, -2 * kBoxScale + 320);
  const PixelPoint zy2 = WorldPixel(2 * kBoxScale + 400, -2 * kBoxScale + 320);
  std::vector<PixelPoint> across;
  for (int x = zy1.x; x <= zy2.x; ++x) across.push_back({x, zy1.y});
  EXPECT_EQ(PixelsOfColour(*run.display->drawings()[0], 14, 30), across);
  const PixelPoint xz1 = WorldPixel(-10 * kBoxScale + 400, 2 * kBoxScale + 320);
  const PixelPoint xz2 = WorldPixel(-10 * kBoxScale + 400, -2 * kBoxScale + 320);
  std::vector<PixelPoint> up;
  for (int y = xz1.y; y <= xz2.y; ++y) up.push_back({xz1.x, y});
  EXPECT_EQ(PixelsOfColour(*run.display->drawings()[1], 14, 30), up);
}

TEST(PlotGeometry, JointsOutOfOrderDrawTheSameAndAViewTwiceIsTheSame) {
  ScratchDirectory scratch;
  WriteModel(BoxJoints(), kBoxMembers);
  PlotRun inOrder("1q1q6");
  inOrder.run();
  std::vector<test_support::TestJoint> shuffled = BoxJoints();
  std::swap(shuffled[0], shuffled[7]);
  std::swap(shuffled[2], shuffled[5]);
  WriteModel(shuffled, kBoxMembers);
  PlotRun outOfOrder("1q6");
  outOfOrder.run();
  const auto drawings = inOrder.display->drawings();
  ASSERT_EQ(drawings.size(), 2u);
  EXPECT_EQ(drawings[0]->pixels(), drawings[1]->pixels());
  EXPECT_EQ(outOfOrder.display->drawings()[0]->pixels(), drawings[0]->pixels());
}

TEST(PlotGeometry, AJointNumberTwiceKeepsItsLaterRecordCentredOnce) {
  ScratchDirectory scratch;
  // Joint 3 first at (5, 5, 5), then again at (2, 0, 0).
  WriteModel({{1, -4, 0, 0}, {3, 5, 5, 5}, {2, 4, 2, 0}, {3, 2, 0, 0}}, {{1, 3}});
  PlotRun run("1q6");
  run.run();
  const PlotState& state = *run.state;
  // The box runs from (-4, 0, 0) to (5, 5, 5): the centre is (0.5, 2.5, 2.5).
  EXPECT_FLOAT_EQ(state.JointTable[3].X, 1.5f);
  EXPECT_FLOAT_EQ(state.JointTable[3].Y, -2.5f);
  EXPECT_FLOAT_EQ(state.JointTable[3].Z, -2.5f);
  EXPECT_EQ(state.JointOrder, (std::vector<int>{1, 3, 2, 3}));
}

TEST(PlotGeometry, AMemberEndWithoutItsJointIsAtTheCentre) {
  ScratchDirectory scratch;
  WriteModel(BoxJoints(), {{5, 99}});
  PlotRun run("1q6");
  run.run();
  const PlotState& state = *run.state;
  EXPECT_EQ(state.JointTable[99].X, 0);
  // From joint 5 at (10, -2) to the centre (0, 0): pixels from the centre's
  // column to joint 5's, through both ends.
  const std::vector<PixelPoint> lit = PixelsOfColour(*run.display->drawings()[0], 14, 30);
  ASSERT_FALSE(lit.empty());
  const PixelPoint centre = WorldPixel(400, 320), end = WorldPixel(10 * kBoxScale + 400, -2 * kBoxScale + 320);
  EXPECT_NE(std::find(lit.begin(), lit.end(), centre), lit.end());
  EXPECT_NE(std::find(lit.begin(), lit.end(), end), lit.end());
  EXPECT_EQ(static_cast<int>(lit.size()), end.x - centre.x + 1);
}

TEST(PlotGeometry, RigidEndMembersAreLightBlue) {
  ScratchDirectory scratch;
  struct Case {
    int rigid;
    std::vector<int> colours;
  };
  const Case cases[] = {{0, {14, 14, 14}}, {1, {14, 14, 9}}, {3, {9, 9, 9}}};
  for (const Case& c : cases) {
    WriteModel(BoxJoints(), {{1, 5}, {2, 6}, {1, 2}}, c.rigid);
    PlotRun run("1q6");
    run.run();
    std::vector<int> colours;
    for (const PlotMember& m : run.state->MemberTable) colours.push_back(m.colour);
    EXPECT_EQ(colours, c.colours) << c.rigid;
    EXPECT_EQ(PixelsOfColour(*run.display->drawings()[0], 9, 30).empty(), c.rigid == 0);
  }
}

TEST(PlotGeometry, AFieldThatFillsItsColumnsRunsIntoTheNumberBeforeIt) {
  ScratchDirectory scratch;
  WriteModel({{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 10, 0, 0}}, {{1, 2}});
  // Joint 2's X of -12345.678 fills its ten columns and touches the 2.
  WriteFile("KVMOD.NOD",
            "    1      .000      .000      .000    1\r\n"
            "    2-12345.678     4.000      .000    2\r\n"
            "    3    10.000      .000     3.000    3\r\n"
            "    0\r\n");
  PlotRun run("1q6");
  run.run();
  const PlotState& state = *run.state;
  // Joint "2" takes 4, 0 and 2 (the JSEQ) as X, Y and Z and the next
  // record's 3 as its JSEQ; the third joint is then number 10 at (0, 3, 3).
  EXPECT_EQ(state.JointOrder, (std::vector<int>{1, 2, 10}));
  // The box (0, 0, 0) to (4, 0, 3): centre (2, 0, 1.5).
  EXPECT_FLOAT_EQ(state.JointTable[2].X, 2);
  EXPECT_FLOAT_EQ(state.JointTable[2].Z, 0.5f);
  EXPECT_FLOAT_EQ(state.JointTable[10].X, -2);
  EXPECT_FLOAT_EQ(state.JointTable[10].Z, 1.5f);
  EXPECT_EQ(state.JointTable[3].X, 0);
}

TEST(PlotRefusals, AModelItCannotDrawGetsAMessageAndTheMenu) {
  ScratchDirectory scratch;
  struct Case {
    std::vector<test_support::TestJoint> joints;
    std::vector<test_support::TestMember> members;
    const char* message;
  };
  const Case cases[] = {
      {{{1, 0, 0, 0}, {1200, 5, 0, 0}}, {{1, 1200}}, "* CANNOT DRAW: JOINT NUMBER 1200 IS OUTSIDE 0 TO 1000"},
      {{{-3, 0, 0, 0}, {2, 5, 0, 0}}, {{2, 2}}, "* CANNOT DRAW: JOINT NUMBER -3 IS OUTSIDE 0 TO 1000"},
      {{{1, 0, 0, 0}, {2, 5, 0, 0}}, {{1, 1500}}, "* CANNOT DRAW: MEMBER 1 NAMES JOINT 1500, OUTSIDE 0 TO 1000"},
      {{{1, 3, 3, 3}, {2, 3, 3, 3}}, {{1, 2}}, "* CANNOT DRAW: THE MODEL HAS NO EXTENT"},
      {{{1, 3, 3, 3}}, {}, "* CANNOT DRAW: THE MODEL HAS NO EXTENT"},
      {{}, {}, "* CANNOT DRAW: THE MODEL HAS NO EXTENT"},
  };
  for (const Case& c : cases) {
    WriteModel(c.joints, c.members);
    PlotRun run("1x5x6");  // each view refused, one key each, then exit
    run.run();
    ASSERT_EQ(run.display->screens.size(), 2u) << c.message;
    EXPECT_EQ(RowText(run.display->screens.at(0), 30).rfind(c.message, 0), 0u)
        << RowText(run.display->screens.at(0), 30);
    EXPECT_EQ(run.display->textSwitches, 3);
    EXPECT_TRUE(run.display->drawings().empty());
  }
}

TEST(PlotRefusals, ScalesBeyondTheFloatRangeAreRefused) {
  ScratchDirectory scratch;
  struct Case {
    const char* joints;
    const char* message;
  };
  const Case cases[] = {
      // The largest distance, sqrt(2) x 3E38, is no float.
      {"    1  -3.0E38  -3.0E38 0 1\r\n    2 3.0E38 3.0E38 0 2\r\n", "* CANNOT DRAW: CO-ORDINATES TOO LARGE TO DRAW"},
      // 280 / 0.5E-40 is no float.
      {"    1  0 0 0 1\r\n    2 1E-40 0 0 2\r\n", "* CANNOT DRAW: THE MODEL HAS NO EXTENT"},
  };
  for (const Case& c : cases) {
    WriteModel({{1, 0, 0, 0}, {2, 0, 0, 0}}, {{1, 2}});
    WriteFile("KVMOD.NOD", std::string(c.joints) + "    0\r\n");
    PlotRun run("1x6");
    run.run();
    EXPECT_EQ(RowText(run.display->screens.at(0), 30).rfind(c.message, 0), 0u)
        << RowText(run.display->screens.at(0), 30);
  }
}

TEST(PlotErrors, AMissingFileHaltsWithItsText) {
  ScratchDirectory scratch;
  // Without "KVMOD.GEN" the halt comes on the text screen, to the frame.
  PlotRun first("6");
  EXPECT_RUN_TIME_ERROR(first.run(), code::kFileMissing);

  // Without "KVMOD.MEM" it comes on the plot screen.
  WriteModel(BoxJoints(), kBoxMembers);
  std::filesystem::remove("KVMOD.MEM");
  PlotRun second("16");
  second.run();
  EXPECT_NE(second.out.str().find("\r\nFile not found in module KVDRAW   at address "), std::string::npos);
  EXPECT_NE(RowText(second.state->screen, 2).find("File not found in module KVDRAW   at address "), std::string::npos);
}

TEST(PlotErrors, AShortJointFileIsAReadPastItsEnd) {
  ScratchDirectory scratch;
  WriteModel(BoxJoints(), kBoxMembers);
  WriteFile("KVMOD.NOD", "    1      .000      .000      .000    1\r\n    2      .000\r\n");
  PlotRun run("16");
  run.run();
  EXPECT_NE(run.out.str().find("Input past end of file in module KVDRAW   at address "), std::string::npos);
}

TEST(PlotErrors, TheEndOfTheKeysAtAPromptHalts) {
  ScratchDirectory scratch;
  WriteModel(BoxJoints(), kBoxMembers);
  PlotRun run("1");
  run.run();
  EXPECT_NE(run.out.str().find("Input past end of file in module KVDRAW"), std::string::npos);
  EXPECT_FALSE(run.state->jointFile.has_value());
}

}  // namespace
}  // namespace frame::draw
