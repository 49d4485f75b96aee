// Rotated views: the angle questions, the rotation of the joints, the
// drawing and the axis triad.
#include <cmath>

#include "draw/plot.h"

namespace frame::draw {

namespace {
constexpr int kTextRow = 30;
const char* const kAngleQuestions[] = {"* ENTER THETA X -----> ", "* ENTER THETA Y -----> ", "* ENTER THETA Z -----> "};

// Zero gives 0 rather than a sign, which makes VectorAngle return 0 for a vector without length.
float Sign(float value) { return value > 0 ? 1.0f : value < 0 ? -1.0f : 0.0f; }

void BlankFrom(platform::GraphicsScreen& screen, int column) {
  screen.locate(kTextRow, column);
  screen.write(std::string(40, ' '));
}

// The text cell of a world point, rounded halves to even.
int LetterRow(float y) { return static_cast<int>(std::nearbyint(31 - static_cast<double>(y) / 12)); }
// For example, x = 30 gives 4.75 and so column 5, while y = 30 gives 28.5 and so row 28.
int LetterColumn(float x) { return static_cast<int>(std::nearbyint(static_cast<double>(x) / 8 + 1)); }
}  // namespace

// The three questions share one place on the row, so each is blanked with its answer before the
// next is written.
void AskRotationAngles(PlotState& state, int column) {
  platform::GraphicsScreen& screen = state.screen;
  BlankFrom(screen, column);
  float theta[3];
  for (int k = 0; k < 3; ++k) {
    screen.locate(kTextRow, column);
    screen.colour(kQuestionColour);
    theta[k] = AskNumber(state, kAngleQuestions[k]);
    BlankFrom(screen, column);
  }
  screen.locate(kTextRow, column);
  screen.colour(kPlotColour);
  screen.write("ROTX = " + ConsoleNumber(theta[0]) + "  ROTY = " + ConsoleNumber(theta[1]) +
               "  ROTZ = " + ConsoleNumber(theta[2]));
  // The answers are in degrees and everything from here on works in radians: 90 becomes about
  // 1.5708.
  const float ax = theta[0] / DEG, ay = theta[1] / DEG, az = theta[2] / DEG;
  // The rotation fills u and v, which the drawing reads, so it must come first. It starts from the
  // loaded co-ordinates each time, so entering 30 twice still shows 30 degrees, not 60.
  RotateJoints(state, ax, ay, az);
  DrawRotatedStructure(state, ax, ay, az);
}

// Only the size of t is used outside the first quadrant; the signs of p and q choose the quadrant.
// For p = -1, q = 1, t is -PI / 4 and the result PI - PI / 4, about 2.356; for p = 1, q = -1 it is
// 2 PI - PI / 4, about 5.498.
float QuadrantFix(float t, float p, float q, bool fullTurn) {
  const double a = std::fabs(static_cast<double>(t));
  if (q == 0) return p < 0 ? PI : fullTurn ? static_cast<float>(2.0 * PI) : 0.0f;
  if (p > 0 && q > 0) return t;
  if (p < 0 && q > 0) return static_cast<float>(PI - a);
  if (p < 0) return static_cast<float>(PI + a);
  return static_cast<float>(2.0 * PI - a);
}

float VectorAngle(float p, float q, bool fullTurn) {
  // Caught before the division by p. A vector without length gets angle 0, so a joint lying on the
  // rotation axis is handled without a special case.
  if (p == 0) return static_cast<float>(Sign(q) * static_cast<double>(PI) / 2);
  const float t = static_cast<float>(std::atan(static_cast<double>(q) / p));
  return QuadrantFix(t, p, q, fullTurn);
}

// Each turn writes two co-ordinates as a radius and an angle, adds the rotation to the angle and
// takes the components again. The turns run about y, then x, then z, each on the result of the one
// before, so their order matters. JointTable is only read, so a joint listed twice gets the same
// result twice.
void RotateJoints(PlotState& state, float ax, float ay, float az) {
  for (const int j : state.JointOrder) {
    const Joint& joint = state.JointTable[static_cast<std::size_t>(j)];
    const double X = joint.X, Y = joint.Y, Z = joint.Z;
    float& u = state.u[static_cast<std::size_t>(j)];
    float& v = state.v[static_cast<std::size_t>(j)];
    // About the y axis, from z towards x.
    const float r1 = static_cast<float>(std::sqrt(X * X + Z * Z));
    // The angle is measured from z, so Z is the cosine part and X the sine part. A joint at (0, 0,
    // 1) with ay at 90 degrees moves to u = 1 with Z1 near 0.
    const float alpha = static_cast<float>(static_cast<double>(VectorAngle(joint.Z, joint.X, false)) + ay);
    const float Z1 = static_cast<float>(std::cos(static_cast<double>(alpha)) * r1);
    u = static_cast<float>(std::sin(static_cast<double>(alpha)) * r1);
    // About the x axis, from y towards z; the new depth is not kept.
    const float r2 = static_cast<float>(std::sqrt(Y * Y + static_cast<double>(Z1) * Z1));
    // Here Y is the cosine part and the turned depth Z1 the sine part. A joint at (0, 1, 0) with
    // ax at 90 degrees ends with v near 0.
    const float beta = static_cast<float>(static_cast<double>(VectorAngle(joint.Y, Z1, false)) + ax);
    v = static_cast<float>(std::cos(static_cast<double>(beta)) * r2);
    // About the z axis, from x towards y.
    const float r3 = static_cast<float>(std::sqrt(static_cast<double>(u) * u + static_cast<double>(v) * v));
    // The radius and angle must both be taken from the old u and v before the next two lines
    // overwrite them.
    const float gamma = static_cast<float>(static_cast<double>(VectorAngle(u, v, true)) + az);
    u = static_cast<float>(std::cos(static_cast<double>(gamma)) * r3);
    v = static_cast<float>(std::sin(static_cast<double>(gamma)) * r3);
  }
}

// u and v are used without any depth, so the view is a parallel projection. SetPlotScreen clears
// the screen first, and the text row with it.
void DrawRotatedStructure(PlotState& state, float ax, float ay, float az) {
  SetPlotScreen(state);
  auto screenX = [&](int j) {
    return static_cast<float>(static_cast<double>(state.u[static_cast<std::size_t>(j)]) * state.PlotScale + kCentreX);
  };
  auto screenY = [&](int j) {
    return static_cast<float>(static_cast<double>(state.v[static_cast<std::size_t>(j)]) * state.PlotScale + kCentreY);
  };
  for (const PlotMember& member : state.MemberTable) {
    state.screen.line(screenX(member.JA), screenY(member.JA), screenX(member.JB), screenY(member.JB), member.colour);
  }
  DrawAxisTriad(state, ax, ay, az);
}

// Projects an axis of length L along x, y and z through the same turns as RotateJoints: x gives
// (a, f), y gives (0, e) and z gives (c, g). The turn about z then only adds az to each direction.
// Only angles are returned, so a foreshortened axis is still drawn at full length.
AxisDirections TriadDirections(float ax, float ay, float az) {
  const double L = kTriadLength;
  const float a = static_cast<float>(L * std::cos(static_cast<double>(ay)));
  const float c = static_cast<float>(L * std::sin(static_cast<double>(ay)));
  const float e = static_cast<float>(L * std::cos(static_cast<double>(ax)));
  const float f = static_cast<float>(L * std::sin(static_cast<double>(ay)) * std::sin(static_cast<double>(ax)));
  // d is L cos ay for every ay: the z axis keeps its true direction also
  // where ay, as a 32-bit float, is PI / 2.
  const float d = a;
  const float g = static_cast<float>(-static_cast<double>(d) * std::sin(static_cast<double>(ax)));
  AxisDirections psi;
  // The y direction is measured from upright, not from the right as x and z are. It is turned half
  // round when ax tips the axis downwards: ax at 180 degrees and az at 0 give PI.
  psi[1] = e < 0 ? static_cast<float>(static_cast<double>(az) + PI) : az;
  psi[0] = static_cast<float>(static_cast<double>(VectorAngle(a, f, true)) + az);
  psi[2] = static_cast<float>(static_cast<double>(VectorAngle(c, g, true)) + az);
  return psi;
}

void DrawAxisTriad(PlotState& state, float ax, float ay, float az) {
  platform::GraphicsScreen& screen = state.screen;
  const AxisDirections psi = TriadDirections(ax, ay, az);
  const double L = kTriadLength, o = kTriadOrigin;
  struct End {
    float x, y;
    char letter;
  };
  // With the directions at 0, x ends at (50, 30) and y at (30, 50). The y end uses minus sine and
  // cosine because its angle starts from upright.
  const End ends[3] = {
      {static_cast<float>(o + L * std::cos(static_cast<double>(psi[0]))),
       static_cast<float>(o + L * std::sin(static_cast<double>(psi[0]))), 'x'},
      {static_cast<float>(o - L * std::sin(static_cast<double>(psi[1]))),
       static_cast<float>(o + L * std::cos(static_cast<double>(psi[1]))), 'y'},
      {static_cast<float>(o + L * std::cos(static_cast<double>(psi[2]))),
       static_cast<float>(o + L * std::sin(static_cast<double>(psi[2]))), 'z'},
  };
  // The y axis first, then x and z.
  for (const int k : {1, 0, 2}) screen.line(o, o, ends[k].x, ends[k].y, kPlotColour);
  // The letters at the cells of the end points, each without a line end so
  // that nothing scrolls.
  screen.colour(kTriadLetterColour);
  for (const int k : {0, 1, 2}) {
    screen.locate(LetterRow(ends[k].y), LetterColumn(ends[k].x));
    screen.write(std::string(1, ends[k].letter));
  }
  // Puts back the plot colour after the letters, for text written next without a colour of its
  // own.
  screen.colour(kPlotColour);
  // Replaces the directions set by a plane view, so that a copy asked for at the next key prompt
  // is captioned with this rotation.
  state.captionDirections = psi;
}

}  // namespace frame::draw
