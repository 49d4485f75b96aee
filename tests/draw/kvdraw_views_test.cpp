// KVDRAW's views: sections cut at a joint, the key prompt, the keyboard
// answers with "Redo from start", the rotation of the joints against
// rotation matrices, and the axis triad's lines and letters.
#include <gtest/gtest.h>

#include <cmath>

#include "draw/plot.h"
#include "tests/support/draw_support.h"
#include "tests/support/test_support.h"

namespace frame::draw {
namespace {

using frame::test_support::ScratchDirectory;
using platform::PixelPoint;
using test_support::PixelsOfColour;
using test_support::PlotRun;
using test_support::RowText;
using test_support::WorldPixel;
using test_support::WriteModel;

TEST(PlotAnswers, TextAnswersByTheFreeFormatRules) {
  struct Case {
    const char* line;
    std::optional<std::string> answer;
  };
  const Case cases[] = {
      {"12X", "12X"},
      {"  -12x  ", "-12x"},
      {"", ""},
      {"   ", ""},
      {"\"12, Y\"", "12, Y"},
      {"\"12Z\"  ", "12Z"},
      {"12,X", std::nullopt},
      {"12X,", std::nullopt},
      {"\"12\"X", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(TextAnswer(c.line), c.answer) << c.line;
}

TEST(PlotAnswers, NumberAnswers) {
  struct Case {
    const char* line;
    std::optional<float> answer;
  };
  const Case cases[] = {
      {"30", 30.0f},          {" -12.5 ", -12.5f},    {"", 0.0f},
      {"  ", 0.0f},           {"1E1", 10.0f},         {"30DEG", std::nullopt},
      {"30 5", std::nullopt}, {"30,", std::nullopt},  {"X", std::nullopt},
      {"-", std::nullopt},    {"1E50", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberAnswer(c.line), c.answer) << c.line;
}

TEST(PlotAnswers, NumericValueAndTheConsoleNumberForm) {
  EXPECT_EQ(NumericValue("12X"), 12);
  EXPECT_EQ(NumericValue("-12x"), -12);
  EXPECT_EQ(NumericValue("X"), 0);
  EXPECT_EQ(NumericValue("0Z"), 0);
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {30, " 30 "},
      {-12.5f, "-12.5 "},
      {0, " 0 "},
      {0.5f, " .5 "},
      {-0.25f, "-.25 "},
      {1234567, " 1234567 "},
      {12345678, " 1.234568E+07 "},
      {359.99997f, " 360 "},
  };
  for (const Case& c : cases) EXPECT_EQ(ConsoleNumber(c.value), c.text) << c.value;
}

TEST(PlotAnswers, TableEntriesRoundHalvesToEven) {
  EXPECT_EQ(JointEntry(2.5f), 2);
  EXPECT_EQ(JointEntry(3.5f), 4);
  EXPECT_EQ(JointEntry(12.4f), 12);
  EXPECT_EQ(JointEntry(-0.4f), 0);
  EXPECT_EQ(JointEntry(1000.5f), 1000);
  EXPECT_EQ(JointEntry(1000.6f), std::nullopt);
  EXPECT_EQ(JointEntry(-1), std::nullopt);
  EXPECT_EQ(JointEntry(3e38f), std::nullopt);
}

// The section model: joint 12 at the origin; the member 1-2 at x = 4
// (z = 4, y 0 to 4), the member 3-4 at x = -4 (z = -4), the member 12-5 in
// the plane x = 0 (z = 0), and the member 3-1 crossing it (y = 0). The
// centre is (0, 2, 0), the largest distance 6, the scale 280 / 6.
constexpr double kScale = 280.0 / 6;
void WriteSectionModel() {
  WriteModel({{12, 0, 0, 0}, {1, 4, 0, 4}, {2, 4, 4, 4}, {3, -4, 0, -4}, {4, -4, 4, -4}, {5, 0, 4, 0}},
             {{1, 2}, {3, 4}, {12, 5}, {3, 1}});
}

// The pixels of a vertical member at z (seen along X: z across, y up).
std::vector<PixelPoint> VerticalAt(double z) {
  const PixelPoint top = WorldPixel(z * kScale + 400, 2 * kScale + 320);
  const PixelPoint bottom = WorldPixel(z * kScale + 400, -2 * kScale + 320);
  std::vector<PixelPoint> pixels;
  for (int y = top.y; y <= bottom.y; ++y) pixels.push_back({top.x, y});
  return pixels;
}

std::vector<PixelPoint> Merged(std::vector<PixelPoint> a, const std::vector<PixelPoint>& b) {
  a.insert(a.end(), b.begin(), b.end());
  std::sort(a.begin(), a.end(),
            [](const PixelPoint& p, const PixelPoint& q) { return p.y != q.y ? p.y < q.y : p.x < q.x; });
  return a;
}

TEST(PlotSections, EachSideOfTheCutAndTheMembersInIt) {
  ScratchDirectory scratch;
  WriteSectionModel();
  PlotRun run("412X\r-12x\r\r6");
  run.run();
  const auto drawings = run.display->drawings();
  ASSERT_EQ(drawings.size(), 2u);
  // The larger-X side: 1-2 and, in the cut plane, 12-5; never 3-1.
  EXPECT_EQ(PixelsOfColour(*drawings[0], 14, 30), Merged(VerticalAt(0), VerticalAt(4)));
  EXPECT_EQ(PixelsOfColour(*drawings[1], 14, 30), Merged(VerticalAt(-4), VerticalAt(0)));
  // The first question at column 25 of the empty screen, the next at 1.
  const platform::GraphicsScreen& first = run.display->screens.front();
  EXPECT_EQ(RowText(first, 30, 25, 59), "* ENTER NODE & VIEW DIRECTION ---> ");
  EXPECT_EQ(first.cell(30, 25).colour, 3);
  EXPECT_EQ(RowText(*drawings[0], 30, 1, 35), "* ENTER NODE & VIEW DIRECTION ---> ");
  EXPECT_EQ(run.display->textSwitches, 2);
}

TEST(PlotSections, TheOtherDirections) {
  ScratchDirectory scratch;
  WriteSectionModel();
  // Along Y at joint 5 (y = 4, centred 2): no member has both ends at
  // y >= 2; every member has both at y <= 2. Seen with X across and Z up,
  // 1-2, 3-4 and 12-5 are points on the diagonal of 3-1.
  PlotRun run("45Y\r-5y\r\r6");
  run.run();
  ASSERT_EQ(run.display->screens.size(), 8u);
  const platform::GraphicsScreen& upper = run.display->screens.at(3);
  EXPECT_TRUE(PixelsOfColour(upper, 14, 30).empty());
  const auto drawings = run.display->drawings();
  ASSERT_EQ(drawings.size(), 1u);
  const PixelPoint from = WorldPixel(-4 * kScale + 400, -4 * kScale + 320);
  const PixelPoint to = WorldPixel(4 * kScale + 400, 4 * kScale + 320);
  const std::vector<PixelPoint> lit = PixelsOfColour(*drawings[0], 14, 30);
  ASSERT_FALSE(lit.empty());
  EXPECT_EQ(lit.front(), (PixelPoint{to.x, to.y}));
  EXPECT_EQ(lit.back(), (PixelPoint{from.x, from.y}));
}

TEST(PlotSections, AnswersThatAreAskedAgainAndAnswersThatEnd) {
  ScratchDirectory scratch;
  WriteSectionModel();
  struct Case {
    const char* keys;
    std::size_t sections;
  };
  const Case cases[] = {
      {"412\r12X\r\r6", 1},  // no letter: asked again at once
      {"4X\r6", 0},          // accepted, of value 0: the end
      {"40Z\r6", 0},
      {"4 12Z \r\r6", 1},
  };
  for (const Case& c : cases) {
    PlotRun run(c.keys);
    run.run();
    EXPECT_EQ(run.display->drawings().size(), c.sections) << c.keys;
    EXPECT_EQ(run.display->textSwitches, 2) << c.keys;
  }
  PlotRun again("412\r\r6");
  again.run();
  // After "12" the question stands again at column 25, its answer blanked.
  const platform::GraphicsScreen& asked = again.display->screens.at(3);
  EXPECT_EQ(RowText(asked, 30, 25, 62), "* ENTER NODE & VIEW DIRECTION ---> 12 ");
  EXPECT_EQ(asked.cursorColumn(), 60);
}

TEST(PlotSections, ACommaInTheAnswerIsRedoFromStart) {
  ScratchDirectory scratch;
  WriteSectionModel();
  PlotRun run("412,X\r\r6");
  run.run();
  const platform::GraphicsScreen& redo = run.display->screens.at(5);
  EXPECT_EQ(RowText(redo, 28, 25, 63), "* ENTER NODE & VIEW DIRECTION ---> 12,X");
  EXPECT_EQ(RowText(redo, 29, 1, 16), "Redo from start ");
  EXPECT_EQ(RowText(redo, 30, 1, 35), "* ENTER NODE & VIEW DIRECTION ---> ");
  EXPECT_EQ(redo.cursorColumn(), 36);
}

TEST(PlotSections, TwentySectionsThenAnEmptyAnswer) {
  ScratchDirectory scratch;
  WriteSectionModel();
  std::string keys = "4";
  for (int i = 0; i < 20; ++i) keys += i % 2 == 0 ? "12X\r" : "-12z\r";
  PlotRun run(keys + "\r6");
  run.run();
  EXPECT_EQ(run.display->drawings().size(), 20u);
  EXPECT_EQ(run.display->textSwitches, 2);
}

TEST(PlotSections, AJointOutsideTheTableCutsThroughTheCentre) {
  ScratchDirectory scratch;
  WriteSectionModel();
  // The centre's x is 0, like joint 12's.
  PlotRun outside("45000X\r\r6");
  outside.run();
  PlotRun inside("412X\r\r6");
  inside.run();
  ASSERT_EQ(outside.display->drawings().size(), 1u);
  EXPECT_EQ(PixelsOfColour(*outside.display->drawings()[0], 14, 30),
            PixelsOfColour(*inside.display->drawings()[0], 14, 30));
}

TEST(PlotKeyPrompt, OnlyEnterQAndPLeaveIt) {
  ScratchDirectory scratch;
  WriteSectionModel();
  PlotRun run("1ax\x1b[Az\rQ6");
  run.run();
  // Five keys at the prompt did nothing; Enter asked theta X at column 1.
  ASSERT_GE(run.display->screens.size(), 6u);
  for (std::size_t i = 1; i < 5; ++i) {
    EXPECT_EQ(run.display->screens.at(i).pixels(), run.display->screens.at(0).pixels()) << i;
  }
  const platform::GraphicsScreen& asked = run.display->screens.at(5);
  EXPECT_EQ(RowText(asked, 30, 1, 23), "* ENTER THETA X -----> ");
  EXPECT_EQ(asked.cell(30, 1).colour, 3);
}

// The rotation as matrices: about y from z towards x, then about x from y
// towards z, then about z from x towards y.
void RotatedByMatrices(double X, double Y, double Z, double tx, double ty, double tz, double& u, double& v) {
  const double d = std::acos(-1.0) / 180;
  const double x1 = X * std::cos(ty * d) + Z * std::sin(ty * d), z1 = -X * std::sin(ty * d) + Z * std::cos(ty * d);
  const double y2 = Y * std::cos(tx * d) - z1 * std::sin(tx * d);
  u = x1 * std::cos(tz * d) - y2 * std::sin(tz * d);
  v = x1 * std::sin(tz * d) + y2 * std::cos(tz * d);
}

TEST(PlotRotation, JointsTurnAsTheRotationMatricesTurnThem) {
  platform::TextScreen text(std::cout);
  struct Case {
    float tx, ty, tz;
    Joint joint;
    double u, v;
  };
  const Case cases[] = {
      {0, 90, 0, {0, 0, 1}, 1, 0},    // the model's z goes to the screen's x
      {0, 0, 90, {1, 0, 0}, 0, 1},    // a quarter turn anticlockwise
      {90, 0, 0, {0, 0, 1}, 0, -1},   // y towards z: z goes down
      {0, 0, 0, {1, 2, 3}, 1, 2},     //
      {180, 0, 0, {0, 1, 0}, 0, -1},  //
      {0, 0, -90, {-2, 0, 0}, 0, 2},  //
      {30, 45, 60, {1, 2, 3}, 0, 0},  // by the matrices
      {-20, 200, 10, {-3, 1, 2}, 0, 0}, {0, 30, 0, {-1, 0, 0}, 0, 0}, {0, 0, 0, {-1, -1, 0}, -1, -1},
  };
  for (const Case& c : cases) {
    PlotRun run("");
    PlotState& state = *run.state;
    state.JointTable[7] = c.joint;
    state.JointOrder = {7};
    RotateJoints(state, c.tx / DEG, c.ty / DEG, c.tz / DEG);
    double u = 0, v = 0;
    RotatedByMatrices(c.joint.X, c.joint.Y, c.joint.Z, c.tx, c.ty, c.tz, u, v);
    EXPECT_NEAR(state.u[7], u, 2e-5) << c.tx << " " << c.ty << " " << c.tz;
    EXPECT_NEAR(state.v[7], v, 2e-5) << c.tx << " " << c.ty << " " << c.tz;
    if (c.u != 0 || c.v != 0) {
      EXPECT_NEAR(u, c.u, 1e-12);
      EXPECT_NEAR(v, c.v, 1e-12);
    }
  }
}

TEST(PlotRotation, QuadrantFixGivesTheFullCircle) {
  struct Case {
    float p, q;
    bool fullTurn;
    double angle;
  };
  const double pi = PI;
  const Case cases[] = {
      {1, 1, false, pi / 4},
      {-1, 1, false, 3 * pi / 4},
      {-1, -1, false, 5 * pi / 4},
      {1, -1, false, 7 * pi / 4},
      {1, 0, false, 0},
      {1, 0, true, 2 * pi},
      {-1, 0, true, pi},
      {0, 2, false, pi / 2},
      {0, -2, true, -pi / 2},
      {0, 0, true, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(VectorAngle(c.p, c.q, c.fullTurn), c.angle, 1e-6) << c.p << "," << c.q;
}

// The text cell of a world point: row 31 - y / 12, column x / 8 + 1.
std::pair<int, int> CellOf(double x, double y) {
  return {static_cast<int>(std::nearbyint(31 - y / 12)), static_cast<int>(std::nearbyint(x / 8 + 1))};
}

TEST(PlotRotation, NoRotationIsThePlaneViewWithTheTriad) {
  ScratchDirectory scratch;
  WriteModel(test_support::BoxJoints(), {{1, 5}, {2, 6}, {1, 2}, {5, 6}});
  PlotRun run("1q50\r0\r0\rq6");
  run.run();
  const auto drawings = run.display->drawings();
  ASSERT_EQ(drawings.size(), 2u);
  const platform::GraphicsScreen& plane = *drawings[0];
  const platform::GraphicsScreen& rotated = *drawings[1];
  EXPECT_EQ(PixelsOfColour(rotated, 14, 26), PixelsOfColour(plane, 14, 26));
  // The triad: y up to (30, 50), x and z to the right to (50, 30); the
  // letter z over the letter x.
  EXPECT_EQ(CellOf(50, 30), std::make_pair(28, 7));
  EXPECT_EQ(CellOf(30, 50), std::make_pair(27, 5));
  EXPECT_EQ(rotated.cell(28, 7).character, 'z');
  EXPECT_EQ(rotated.cell(28, 7).colour, 7);
  EXPECT_EQ(rotated.cell(27, 5).character, 'y');
  const PixelPoint origin = WorldPixel(30, 30), up = WorldPixel(30, 50), right = WorldPixel(50, 30);
  for (int y = up.y; y <= origin.y; ++y) {
    // Outside the y's cell.
    if ((y / 16) + 1 != 27) {
      EXPECT_EQ(rotated.pixel(origin.x, y), 2) << y;
    }
  }
  for (int x = origin.x; x <= right.x; ++x) {
    // Outside the z's cell.
    if (x / 8 + 1 != 7) {
      EXPECT_EQ(rotated.pixel(x, origin.y), 2) << x;
    }
  }
  EXPECT_EQ(RowText(rotated, 30, 1, 35), "<CR> = CONT: Q = END: P = PLOT --> ");
  // The angles were shown at column 25 while the joints turned.
  const platform::GraphicsScreen& lastQuestion = run.display->screens.at(run.display->screens.size() - 3);
  EXPECT_EQ(RowText(lastQuestion, 30, 25, 47), "* ENTER THETA Z -----> ");
}

TEST(PlotRotation, TheTriadFollowsTheAngles) {
  struct Case {
    float tx, ty, tz;
    std::pair<int, int> x, y, z;
  };
  const Case cases[] = {
      // theta z = 90: x and z up to (30, 50), y to the left to (10, 30).
      {0, 0, 90, CellOf(30, 50), CellOf(10, 30), CellOf(30, 50)},
      // theta x = 180: y down to (30, 10), its letter in row 30; z lies
      // along the view, and the sign of its tiny projection sends it down
      // too, over the y.
      {180, 0, 0, CellOf(50, 30), CellOf(30, 10), CellOf(30, 10)},
      // theta y = 90: z to the right, x along the view.
      {0, 90, 0, CellOf(50, 30), CellOf(30, 50), CellOf(50, 30)},
  };
  for (const Case& c : cases) {
    PlotRun run("");
    PlotState& state = *run.state;
    SetPlotScreen(state);
    DrawAxisTriad(state, c.tx / DEG, c.ty / DEG, c.tz / DEG);
    const platform::GraphicsScreen& drawn = state.screen;
    // The letters go x, y, z: a later one covers an earlier one.
    if (c.x != c.z && c.x != c.y) {
      EXPECT_EQ(drawn.cell(c.x.first, c.x.second).character, 'x') << c.tx << c.tz;
    }
    if (c.y != c.z) {
      EXPECT_EQ(drawn.cell(c.y.first, c.y.second).character, 'y') << c.tx << c.tz;
    }
    EXPECT_EQ(drawn.cell(c.z.first, c.z.second).character, 'z') << c.tx << c.tz;
    EXPECT_EQ(drawn.cell(c.z.first, c.z.second).colour, 7);
    // The y axis's line, from the origin to its end.
    const PixelPoint yEnd = WorldPixel(c.y == CellOf(10, 30) ? 10 : 30, c.y == CellOf(30, 10)   ? 10
                                                                        : c.y == CellOf(30, 50) ? 50
                                                                                                : 30);
    EXPECT_EQ(drawn.pixel(yEnd.x, yEnd.y) != 0, true) << c.tx << c.tz;
    // Nothing scrolled: the origin is where it was, the colour 2 again.
    const PixelPoint origin = WorldPixel(30, 30);
    EXPECT_EQ(drawn.pixel(origin.x, origin.y), 2);
    EXPECT_EQ(drawn.colour(), 2);
  }
  EXPECT_EQ(CellOf(30, 10).first, 30);
}

TEST(PlotRotation, AnglesAreAbsolute) {
  ScratchDirectory scratch;
  WriteModel(test_support::BoxJoints(), {{1, 5}, {2, 6}, {1, 3}, {4, 8}});
  PlotRun run("530\r\r\r\r30\r\r\rq6");
  run.run();
  const auto drawings = run.display->drawings();
  ASSERT_EQ(drawings.size(), 2u);
  EXPECT_EQ(drawings[0]->pixels(), drawings[1]->pixels());
}

TEST(PlotRotation, ARefusedAngleIsAskedAgainAndTheAnglesShown) {
  ScratchDirectory scratch;
  WriteModel(test_support::BoxJoints(), {{1, 5}});
  PlotRun run("5abc\r30\r-12.5\r\rq6");
  run.run();
  // After "abc": the question moved up, "Redo from start", the question again.
  const platform::GraphicsScreen& redo = run.display->screens.at(4);
  EXPECT_EQ(RowText(redo, 28, 25, 50), "* ENTER THETA X -----> abc");
  EXPECT_EQ(RowText(redo, 29, 1, 15), "Redo from start");
  EXPECT_EQ(RowText(redo, 30, 1, 23), "* ENTER THETA X -----> ");
  // The shown angles before the drawing: "ROTX =  30   ROTY = -12.5 ...".
  PlotRun shown("530\r-12.5\r\r");
  shown.run();
  EXPECT_EQ(RowText(shown.state->screen, 2, 1, 60), std::string(60, ' '));
  EXPECT_EQ(RowText(*shown.display->drawings().at(0), 30, 1, 35), "<CR> = CONT: Q = END: P = PLOT --> ");
}

TEST(PlotRotation, TriadDirectionsOfThePlaneViews) {
  const float quarter = 90 / DEG;
  struct Case {
    float ax, ay, az;
    double x, y, z;  // degrees
  };
  const Case cases[] = {
      {0, 0, 0, 360, 0, 0},          // X-Y
      {0, quarter, 0, 360, 0, 360},  // Z-Y: z to the right
      {-quarter, 0, 0, 360, 0, 90},  // X-Z: z up
      {0, 0, quarter, 450, 90, 90},  // theta z = 90
      {PI, 0, 0, 360, 180, 90},      // theta x = PI: y down; z along the view
  };
  for (const Case& c : cases) {
    const AxisDirections psi = TriadDirections(c.ax, c.ay, c.az);
    EXPECT_NEAR(psi[0] * DEG, c.x, 1e-3);
    EXPECT_NEAR(psi[1] * DEG, c.y, 1e-3);
    EXPECT_NEAR(psi[2] * DEG, c.z, 1e-3);
  }
}

}  // namespace
}  // namespace frame::draw
