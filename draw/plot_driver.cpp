// The plot's driver: the problem size, the menu loop, the plot screen and
// the loading of the model geometry.
#include <cfloat>
#include <chrono>
#include <cmath>
#include <iostream>
#include <thread>

#include "draw/plot.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/text_cells.h"
#include "screen/error_halt_screen.h"

namespace frame::draw {

namespace {
constexpr std::string_view kProgram = "KVDRAW";
constexpr int kTextRow = 30;
constexpr auto kHaltPause = std::chrono::milliseconds(300);

// Strips the sign blank and the closing blank of the console form for use inside a message: " 12 "
// becomes "12" and "-3 " becomes "-3".
std::string Number(float value) {
  std::string text = ConsoleNumber(value);
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  if (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Whether the screen is the display's window, which is its own keyboard.
bool InWindow(const PlotState& state) { return state.display.textCells() != nullptr; }

// The error halt on the plot screen, or on the text screen in the window:
// the report written there, then one key read from the display, as on the
// terminal's text screen. With the output redirected the report goes to the
// output too, and without a window the halt waits for no key then.
template <typename Screen, typename ReadKey>
void ErrorHaltOn(PlotState& state, Screen& screen, const RunTimeError& error, ReadKey readKey) {
  const std::string report = ErrorHaltReport(kProgram, error);
  screen.lineEnd();
  screen.write(report.substr(2, report.size() - 4));
  screen.lineEnd();
  if (!platform::IsConsole()) {
    state.terminal << report;
    state.terminal.flush();
    if (!InWindow(state)) return;
  }
  screen.lineEnd();
  screen.write("Hit any key to return to system");
  std::this_thread::sleep_for(kHaltPause);
  state.display.discardTyped();
  try {
    readKey();
  } catch (const RunTimeError&) {
    // The keyboard has gone: nothing more to wait for.
  } catch (const platform::WindowClosed&) {
    // The window has gone with it.
  }
}

void GraphicsErrorHalt(PlotState& state, const RunTimeError& error) {
  ErrorHaltOn(state, state.screen, error, [&] { return state.display.readKey(state.screen); });
}

void WindowTextErrorHalt(PlotState& state, const RunTimeError& error) {
  ErrorHaltOn(state, state.text, error, [&] { return state.keyboard.readKey(); });
}
}  // namespace

// An axis other than 1 or 2 gives Z; the number is not checked.
float Coordinate(const Joint& joint, int axis) { return axis == 1 ? joint.X : axis == 2 ? joint.Y : joint.Z; }

PlotState::PlotState(platform::TextScreen& textScreen, platform::KeySource& keys,
                     platform::GraphicsDisplay& graphicsDisplay, std::ostream& terminalOut)
    : text(textScreen),
      keyboard(keys),
      display(graphicsDisplay),
      terminal(terminalOut),
      menu(textScreen, keys, PlotMenuDefinition()) {}

MenuDefinition PlotMenuDefinition() {
  MenuDefinition definition;
  definition.headerRows = {"", "3-D FINITE ELEMENT FRAME ANALYSIS", "**  Kestrane **", "3-D PLOT ROUTINE", ""};
  // The order of the items is fixed: RunPlot and PlaneView act on the item number, 1 to 6.
  definition.items = {" 1  X-Y PLANE ONLY ",     " 2  Z-Y PLANE ONLY ",   " 3  X-Z PLANE ONLY ",
                      " 4  SECTION DEFINITION ", " 5  ROTATE STRUCTURE ", " 6  EXIT "};
  definition.clearFirst = true;
  definition.coloursAfterHighlight = std::make_pair(platform::colour::kBrightWhite, platform::colour::kBlue);
  return definition;
}

void ReadProblemSize(PlotState& state) {
  FreeFormatFile file("KVMOD.GEN");
  const float NTITLE = file.readNumber();
  // The first number of the file says how many title lines to pass over. The count is compared as
  // a float, so 2.5 skips two lines and 0 or less skips none.
  for (long long i = 1; static_cast<float>(i) <= NTITLE; ++i) file.skipLine();
  float counts[7];
  // All seven counts are read to reach the last, NRIG; the four between NM and NRIG are not kept.
  for (float& count : counts) count = file.readNumber();
  file.close();
  state.NJ = counts[0];
  state.NM = counts[1];
  state.NRIG = counts[6];
}

int PlotMenuScreen(PlotState& state) {
  state.display.enterTextMode();
  // RunPlot looks at this flag to decide where a run-time error is reported, so it has to follow
  // the display's mode.
  state.graphicsMode = false;
  state.menu.draw();
  return state.menu.choose();
}

void SetPlotScreen(PlotState& state) {
  platform::GraphicsScreen& screen = state.screen;
  screen.clear();
  state.display.enterGraphicsMode(screen);
  // Set only once the mode switch has returned. If the switch raises an error on the way from the
  // menu, the flag is still false and the error goes to the program frame.
  state.graphicsMode = true;
  screen.clear();
  screen.colour(kPlotColour);
  screen.window(0, 0, 800, 600);
}

void LoadModelGeometry(PlotState& state) {
  // Destroys the file object of the previous loading before the same file is opened again.
  state.jointFile.reset();
  FreeFormatFile& joints = state.jointFile.emplace("KVMOD.NOD");
  state.JointOrder.clear();
  Joint low, high;
  for (long long i = 1; static_cast<float>(i) <= state.NJ; ++i) {
    const float number = joints.readNumber();
    Joint joint;
    joint.X = joints.readNumber();
    joint.Y = joints.readNumber();
    joint.Z = joints.readNumber();
    joints.readNumber();  // JSEQ
    const std::optional<int> j = JointEntry(number);
    // Refused before the table is written, so the index below is in range.
    if (!j) throw PlotRefusal("JOINT NUMBER " + Number(number) + " IS OUTSIDE 0 TO 1000");
    state.JointTable[static_cast<std::size_t>(*j)] = joint;
    // A joint number that occurs twice is listed twice. The later line replaces the table entry,
    // but both lines count for the extent below.
    state.JointOrder.push_back(*j);
    if (i == 1) {
      // The first joint sets both corners. Starting from the zeros of a new Joint would pull the
      // origin into the extent of a model that lies away from it.
      low = high = joint;
    } else {
      low = {std::min(low.X, joint.X), std::min(low.Y, joint.Y), std::min(low.Z, joint.Z)};
      high = {std::max(high.X, joint.X), std::max(high.Y, joint.Y), std::max(high.Z, joint.Z)};
    }
  }
  // The rigid-end members are the last NRIG of the file. With NM = 20 and NRIG = 3, members 1 to
  // 17 get the ordinary colour and 18 to 20 the rigid-end one.
  state.NREG = state.NM - state.NRIG;
  // Adds in double, so that two large floats do not overflow before they are halved.
  auto middle = [](float a, float b) { return static_cast<float>((static_cast<double>(a) + b) / 2); };
  // The centre is the middle of the surrounding box, not the mean of the joints: X values 0, 1 and
  // 10 give 5.
  state.centre = {middle(low.X, high.X), middle(low.Y, high.Y), middle(low.Z, high.Z)};

  // Each entry is centred once, however often its joint number occurs.
  std::array<bool, kMaxJointNumber + 1> centred{};
  double largest = 0;
  for (const int j : state.JointOrder) {
    Joint& joint = state.JointTable[static_cast<std::size_t>(j)];
    if (!centred[static_cast<std::size_t>(j)]) {
      // Half the span of two floats: the centred values are floats too.
      joint = {static_cast<float>(static_cast<double>(joint.X) - state.centre.X),
               static_cast<float>(static_cast<double>(joint.Y) - state.centre.Y),
               static_cast<float>(static_cast<double>(joint.Z) - state.centre.Z)};
      centred[static_cast<std::size_t>(j)] = true;
    }
    const double X = joint.X, Y = joint.Y, Z = joint.Z;
    // The distance is taken in all three dimensions, so that one scale fits the plane views and
    // every rotation alike.
    largest = std::max(largest, std::sqrt(X * X + Y * Y + Z * Z));
  }
  if (largest > FLT_MAX) throw PlotRefusal("CO-ORDINATES TOO LARGE TO DRAW");
  // A largest distance of 14 gives a scale of 20. Without joints, or with all of them at one
  // point, the distance is 0 and the scale of 0 is refused below.
  const double scale = largest > 0 ? kPlotRadius / largest : 0;
  // Written as a negated range so that a NaN is refused too. A spread so small that the scale
  // exceeds the float range is refused as well.
  if (!(scale > 0 && scale <= FLT_MAX)) {
    throw PlotRefusal("THE MODEL HAS NO EXTENT: ITS JOINTS DO NOT SPREAD");
  }
  state.PlotScale = static_cast<float>(scale);

  state.memberFile.reset();
  FreeFormatFile& members = state.memberFile.emplace("KVMOD.MEM");
  state.MemberTable.clear();
  for (long long i = 1; static_cast<float>(i) <= state.NM; ++i) {
    const float MNO = members.readNumber();
    const float JA = members.readNumber();
    const float JB = members.readNumber();
    // Each member takes eight numbers, and the five not used must still be read to reach the next
    // member.
    for (int rest = 0; rest < 5; ++rest) members.readNumber();  // JZ, MSEC, MMAT and two more
    const std::optional<int> a = JointEntry(JA), b = JointEntry(JB);
    if (!a || !b) {
      // When both ends are outside the table, the message names the first.
      throw PlotRefusal("MEMBER " + Number(MNO) + " NAMES JOINT " + Number(!a ? JA : JB) + ", OUTSIDE 0 TO 1000");
    }
    const bool ordinary = static_cast<float>(i) <= state.NREG;
    state.MemberTable.push_back({*a, *b, ordinary ? kOrdinaryMemberColour : kRigidEndMemberColour});
  }
}

void ShowRefusal(PlotState& state, std::string_view message) {
  platform::GraphicsScreen& screen = state.screen;
  screen.locate(kTextRow, 1);
  screen.colour(kPlotColour);
  screen.write("* CANNOT DRAW: ");
  screen.write(message);
  screen.write(" - HIT ANY KEY");
  state.display.readKey(screen);
}

void RunPlot(PlotState& state) {
  try {
    ReadProblemSize(state);
    for (;;) {
      const int item = PlotMenuScreen(state);
      if (item == 6) break;
      SetPlotScreen(state);
      try {
        LoadModelGeometry(state);
      } catch (const PlotRefusal& refusal) {
        ShowRefusal(state, refusal.what());
        continue;
      }
      switch (item) {
        case 1:
        case 2:
        case 3: PlaneView(state, item); break;
        case 4: SectionView(state); break;
        default:
          AskRotationAngles(state, 25);
          PlotKeyPrompt(state);
          break;
      }
    }
  } catch (const RunTimeError& error) {
    if (!state.graphicsMode && !InWindow(state)) throw;
    state.jointFile.reset();
    state.memberFile.reset();
    if (state.graphicsMode) {
      GraphicsErrorHalt(state, error);
    } else {
      WindowTextErrorHalt(state, error);
    }
    return;
  } catch (const platform::WindowClosed&) {
    // Closing the window ends the plot as its exit item does.
  }
  state.jointFile.reset();
  state.memberFile.reset();
  state.text.flush();
}

void PlotMain(FileUnit&) {
  platform::Keyboard keyboard;
  const std::unique_ptr<platform::GraphicsDisplay> display =
      platform::OpenGraphicsDisplay(keyboard, std::cout, kProgram, "KVPLOT");
  if (platform::TextCells* cells = display->textCells()) {
    // The window is the whole screen; the terminal says so on its line,
    // takes no keys while the plot runs (it echoes none) and keeps none
    // of those typed at it for whatever runs after the plot.
    std::cout << kInWindowLine << "\r\n";
    std::cout.flush();
    platform::EnterKeyMode();
    platform::TextScreen text(*cells);
    PlotState state(text, *display->textKeys(), *display, std::cout);
    RunPlot(state);
    keyboard.discardTyped();
    return;
  }
  // The terminal comes back in its own modes at the end of the process,
  // after an error halt too.
  platform::EnterKeyMode();
  platform::TextScreen text(std::cout);
  PlotState state(text, keyboard, *display, std::cout);
  RunPlot(state);
}

// Receives the errors that RunPlot does not report itself, such as one raised while the problem
// size is read.
void ErrorHaltScreenEnding(FileUnit&, const RunTimeError& error) { ErrorHaltScreen(kProgram, error, std::cout); }

}  // namespace frame::draw
