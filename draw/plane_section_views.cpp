// Plane views, sections cut at a joint, the member line and the key prompt.
#include <cmath>

#include "draw/plot.h"

namespace frame::draw {

namespace {
// The prompt and the section question are both written on this row.
constexpr int kTextRow = 30;
constexpr std::string_view kKeyPrompt = "<CR> = CONT: Q = END: P = PLOT --> ";
constexpr std::string_view kSectionQuestion = "* ENTER NODE & VIEW DIRECTION ---> ";

// The rotation whose drawing is the plane view of an item: its axis
// directions are the caption of the view's printer copy.
AxisDirections PlaneDirections(int item) {
  // A quarter turn in radians, 90 / 57.29578 = about 1.5708.
  const float quarter = 90 / DEG;
  switch (item) {
    // A quarter turn about y brings the z axis to the right and leaves y upright, as the Z-Y view
    // draws them. The negative quarter turn about x in item 3 brings z upright and leaves x to the
    // right.
    case 2: return TriadDirections(0, quarter, 0);
    case 3: return TriadDirections(-quarter, 0, 0);
    default: return TriadDirections(0, 0, 0);
  }
}

bool IsDirection(char c) { return c == 'X' || c == 'x' || c == 'Y' || c == 'y' || c == 'Z' || c == 'z'; }
}  // namespace

void PlaneView(PlotState& state, int item) {
  // H and V are the co-ordinates drawn across and up: Z and Y for item 2, X and Z for item 3, X
  // and Y otherwise. They must agree with PlaneDirections.
  const int H = item == 2 ? 3 : 1;
  const int V = item == 3 ? 3 : 2;
  // Set before the drawing, because DrawPlaneView runs the key prompt itself and P asks for the
  // printer copy from there.
  state.captionDirections = PlaneDirections(item);
  DrawPlaneView(state, H, V);
}

void DrawPlaneView(PlotState& state, int H, int V) {
  SetPlotScreen(state);
  for (std::size_t i = 1; i <= state.MemberTable.size(); ++i) DrawMember(state, static_cast<int>(i), H, V);
  PlotKeyPrompt(state);
}

// i counts members from 1. JA and JB index the joint table directly; LoadModelGeometry has already
// refused numbers outside it.
void DrawMember(PlotState& state, int i, int H, int V) {
  const PlotMember& member = state.MemberTable[static_cast<std::size_t>(i - 1)];
  const Joint& a = state.JointTable[static_cast<std::size_t>(member.JA)];
  const Joint& b = state.JointTable[static_cast<std::size_t>(member.JB)];
  auto screenX = [&](const Joint& joint) {
    // PlotScale puts the farthest joint 280 units from the centre, so x stays within 120 to 680
    // and y within 40 to 600 of the 800 by 600 window.
    return static_cast<float>(static_cast<double>(Coordinate(joint, H)) * state.PlotScale + kCentreX);
  };
  auto screenY = [&](const Joint& joint) {
    return static_cast<float>(static_cast<double>(Coordinate(joint, V)) * state.PlotScale + kCentreY);
  };
  state.screen.line(screenX(a), screenY(a), screenX(b), screenY(b), member.colour);
}

void PlotKeyPrompt(PlotState& state) {
  platform::GraphicsScreen& screen = state.screen;
  for (;;) {
    screen.colour(kPlotColour);
    screen.locate(kTextRow, 1);
    screen.write(kKeyPrompt);
    for (;;) {
      const platform::KeyEvent key = state.display.readKey(screen);
      // A key whose text is not exactly one character becomes the null character and matches none
      // of the choices below. The inner loop then reads on without writing the prompt again.
      const char c = key.text.size() == 1 ? key.text[0] : '\0';
      if (c == platform::key::kEnter) {
        screen.locate(kTextRow, 1);
        screen.write(std::string(40, ' '));
        AskRotationAngles(state, 1);
        break;  // the rotated view's own key prompt
      }
      if (c == 'Q' || c == 'q') return;
      if (c == 'P' || c == 'p') {
        RequestHardCopy(state);
        return;
      }
    }
  }
}

std::string AskNodeAndDirection(PlotState& state, int column) {
  platform::GraphicsScreen& screen = state.screen;
  for (;;) {
    screen.locate(kTextRow, column);
    screen.colour(kQuestionColour);
    const std::string answer = AskText(state, kSectionQuestion);
    // An empty answer is passed on because it ends the series. Any other answer must end in an
    // axis letter, or the question is put again at the same column.
    if (answer.empty() || IsDirection(answer.back())) return answer;
  }
}

void SectionView(PlotState& state) {
  int column = 25;
  while (DrawSection(state, AskNodeAndDirection(state, column))) column = 1;
}

bool DrawSection(PlotState& state, const std::string& answer) {
  // This test must come before answer.back(), which needs a non-empty text. "X" and "0X" also end
  // the series here.
  if (NumericValue(answer) == 0) return false;
  SetPlotScreen(state);
  const char direction = answer.back();
  // K is the axis across which the cut is made, and H and V are the other two. For "12Y" K is 2
  // and the section shows X across and Z up.
  const int K = direction == 'X' || direction == 'x' ? 1 : direction == 'Y' || direction == 'y' ? 2 : 3;
  const int H = K == 1 ? 3 : 1;
  const int V = K == 2 ? 3 : 2;
  // The direction letter is dropped, and the sign only chooses the side: "-12X" cuts at joint 12
  // and keeps the members at or below its X.
  float number = NumericValue(std::string_view(answer).substr(0, answer.size() - 1));
  const bool negativeSide = number < 0;
  number = std::fabs(number);
  // A joint number outside the table names no joint of the model, like one
  // that is not in the joint file: the cut passes through the centre.
  const std::optional<int> joint = JointEntry(number);
  const float cut = joint ? Coordinate(state.JointTable[static_cast<std::size_t>(*joint)], K) : 0.0f;
  for (std::size_t i = 1; i <= state.MemberTable.size(); ++i) {
    const PlotMember& member = state.MemberTable[i - 1];
    const float a = Coordinate(state.JointTable[static_cast<std::size_t>(member.JA)], K);
    const float b = Coordinate(state.JointTable[static_cast<std::size_t>(member.JB)], K);
    // Both ends must lie on the chosen side or in the cut. With the cut at 5, a member from 5 to 9
    // is drawn for a positive number, one from 3 to 9 for neither sign, and one lying in the cut
    // for both.
    const bool drawn = negativeSide ? a <= cut && b <= cut : a >= cut && b >= cut;
    if (drawn) DrawMember(state, static_cast<int>(i), H, V);
  }
  return true;
}

}  // namespace frame::draw
