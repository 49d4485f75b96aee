// KVDRAW, the structure plot: draws the model's members in one of the three
// co-ordinate planes, as sections cut at a joint, or rotated by three
// angles with an axis triad, and copies a drawing to the printer.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/graphics_display.h"
#include "platform/graphics/graphics_screen.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/text_screen.h"
#include "screen/free_format_file.h"
#include "screen/menu_screen.h"
#include "shared/capacities.h"
#include "shared/file_unit.h"
#include "shared/run_time_error.h"

namespace frame::draw {

// Joint numbers 0 to 1000 have an entry in the joint table.
inline constexpr int kMaxJointNumber = capacity::kPlotJointNumber;
// The angle constants, as 32-bit floats.
inline constexpr float DEG = 57.29578f;
inline constexpr float PI = 3.141593f;

// Colours of the plot.
inline constexpr int kOrdinaryMemberColour = 14;
inline constexpr int kRigidEndMemberColour = 9;
inline constexpr int kPlotColour = 2;
inline constexpr int kQuestionColour = 3;
inline constexpr int kTriadLetterColour = 7;

// The world point of the model centre, and the largest distance of a joint
// from it in world units.
inline constexpr float kCentreX = 400;
inline constexpr float kCentreY = 320;
inline constexpr double kPlotRadius = 280;

// The triad: origin and axis length in world units.
inline constexpr float kTriadOrigin = 30;
inline constexpr float kTriadLength = 20;

struct Joint {
  float X = 0, Y = 0, Z = 0;
};
// Co-ordinate 1 (X), 2 (Y) or 3 (Z) of a joint.
float Coordinate(const Joint& joint, int axis);

struct PlotMember {
  int JA = 0, JB = 0;  // joint numbers of end 1 and end 2
  int colour = kOrdinaryMemberColour;
};

// The screen directions of the triad's x, y and z axes, in radians.
using AxisDirections = std::array<float, 3>;

// A model that the plot cannot draw (a joint number outside the table, no
// extent): the message on the plot screen, one key, back to the menu.
class PlotRefusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The run state of one plot run.
struct PlotState {
  PlotState(platform::TextScreen& textScreen, platform::KeySource& keys, platform::GraphicsDisplay& graphicsDisplay,
            std::ostream& terminalOut);

  // The text screen of the menu and its keys: the terminal's, or those of
  // the display's window.
  platform::TextScreen& text;
  platform::KeySource& keyboard;
  platform::GraphicsDisplay& display;
  std::ostream& terminal;
  platform::GraphicsScreen screen;
  MenuScreen menu;
  bool graphicsMode = false;

  // The counts of "KVMOD.GEN" that the plot uses.
  float NJ = 0, NM = 0, NRIG = 0, NREG = 0;
  // Co-ordinates by joint number, relative to the model centre once loaded.
  std::array<Joint, kMaxJointNumber + 1> JointTable{};
  // The joint numbers in the order of the joint file.
  std::vector<int> JointOrder;
  // Member positions 1 to NM at 0 to NM - 1.
  std::vector<PlotMember> MemberTable;
  Joint centre;
  float PlotScale = 0;
  // Rotated co-ordinates by joint number.
  std::array<float, kMaxJointNumber + 1> u{}, v{};
  // The axis directions that the printer copy's caption shows.
  AxisDirections captionDirections{};

  // The joint and member files, open from one loading to the next.
  std::optional<FreeFormatFile> jointFile, memberFile;
};

// The program: the terminal, the keyboard and the display of the process.
// With a window the whole screen is the window's, and the terminal shows
// one line that says so.
void PlotMain(FileUnit& units);
// The line on the terminal while the plot is in its window.
inline constexpr std::string_view kInWindowLine = "KVDRAW: THE PLOT IS IN ITS OWN WINDOW";
// The error halt of KVDRAW on the text screen, for its program frame.
void ErrorHaltScreenEnding(FileUnit& units, const RunTimeError& error);
// The whole run over a state: the problem size, then the menu loop until
// item 6 or the closing of the window. A run-time error on the plot screen,
// or on a text screen in the window, ends it with the error halt written
// there; one on the terminal's text screen is raised to the program frame.
void RunPlot(PlotState& state);

// The header rows and items of the plot's menu.
MenuDefinition PlotMenuDefinition();
// Reads the counts of "KVMOD.GEN".
void ReadProblemSize(PlotState& state);
// The text screen with the plot's menu; returns the item chosen, 1 to 6.
int PlotMenuScreen(PlotState& state);
// The cleared graphics screen, colour 2, the world window 0..800 by 0..600.
void SetPlotScreen(PlotState& state);
// Reads "KVMOD.NOD" and "KVMOD.MEM", centres the joints and sets PlotScale.
// Raises PlotRefusal for a model it cannot draw.
void LoadModelGeometry(PlotState& state);
// Writes the refusal on the plot screen and waits for one key.
void ShowRefusal(PlotState& state, std::string_view message);

// Plane views (items 1 to 3) and the member line.
void PlaneView(PlotState& state, int item);
void DrawPlaneView(PlotState& state, int H, int V);
void DrawMember(PlotState& state, int i, int H, int V);
// The key prompt after a plane or rotated view: Enter asks new angles and
// draws the rotated view (and prompts again), Q returns, P prints.
void PlotKeyPrompt(PlotState& state);

// The section series of item 4.
void SectionView(PlotState& state);
std::string AskNodeAndDirection(PlotState& state, int column);
// Draws the section of the answer; false when the answer ends the series.
bool DrawSection(PlotState& state, const std::string& answer);

// Rotated views: the three angle questions from a column of row 30, the
// rotation and the drawing (the key prompt follows at the caller).
void AskRotationAngles(PlotState& state, int column);
void RotateJoints(PlotState& state, float ax, float ay, float az);
// The full-circle angle of the vector (p, q) from t = arctan(q / p), p not
// 0. For q = 0 and p > 0 the result is 2 PI when fullTurn is set, else 0.
float QuadrantFix(float t, float p, float q, bool fullTurn);
// The angle of the vector with cosine part p and sine part q: QuadrantFix
// of its arctangent, or sign(q) PI / 2 when p is 0.
float VectorAngle(float p, float q, bool fullTurn);
void DrawRotatedStructure(PlotState& state, float ax, float ay, float az);
// The directions in which the triad draws the x, y and z axes.
AxisDirections TriadDirections(float ax, float ay, float az);
void DrawAxisTriad(PlotState& state, float ax, float ay, float az);

// The printer copy: the caption, the dump, back to the menu.
void RequestHardCopy(PlotState& state);
// The caption of the printer copy for the given axis directions.
std::string HardCopyCaption(const AxisDirections& directions);
// Sends the screen to the printer in bit-image bands whose top rows run
// from topRow down in steps of 8 while not below bottomLimit.
void PrintScreenDump(PlotState& state, int topRow, int bottomLimit);
// The column byte of the band with top row y at column x: bit 7 the top
// row, bit 0 the bottom one, set where the point is not black.
std::uint8_t ColumnByte(const platform::GraphicsScreen& screen, int x, int y);
// The byte sent for a column byte: 10 goes as 4 and 12 as 8.
std::uint8_t PrinterByte(std::uint8_t columnByte);

// Keyboard answers (all questions of the plot).
// A text answer by the free-format rules; none when it is refused.
std::optional<std::string> TextAnswer(std::string_view line);
// A number answer; an empty answer is 0; none when it is refused.
std::optional<float> NumberAnswer(std::string_view line);
// Writes the prompt at the cursor and reads the answer typed after it; a
// refused answer gets CR LF, "Redo from start", CR LF and the prompt again
// where the cursor then stands.
std::string AskText(PlotState& state, std::string_view prompt);
float AskNumber(PlotState& state, std::string_view prompt);
// The number at the start of a text, 0 when it starts with none.
float NumericValue(std::string_view text);
// A number in the console number form: a blank or the minus sign, up to 7
// significant digits without a 0 before the point, one blank.
std::string ConsoleNumber(float value);
// The table entry a number selects: rounded to the nearest integer (halves
// to even); none outside 0 to 1000.
std::optional<int> JointEntry(float number);

}  // namespace frame::draw
