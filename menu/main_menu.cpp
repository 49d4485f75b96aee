// The main menu's loop and its items.
#include "menu/main_menu.h"

#include <iostream>

#include "platform/command_launch.h"
#include "platform/device_errors.h"
#include "platform/terminal.h"
#include "shared/screen/error_halt_screen.h"
#include "shared/screen/free_format_file.h"

namespace frame::menu {

namespace {
namespace colour = platform::colour;

constexpr int kMessageRowFirst = 19;
constexpr int kMessageRowLast = 23;
constexpr int kCommandRow = 20;
// Twenty fields on 24 blanked rows leave four rows spare for fields that contain line ends.
constexpr int kPageFields = 20;
constexpr int kPageRows = 24;
constexpr int kSubMenuColumn = 55;

// The three labels are all 19 characters wide, so they form an even block of colour.
const char* const kSubMenu[] = {" (1) FOR HARD COPY ", " (2) FOR SCREEN    ", " (3) NONE          "};
constexpr int kSubMenuFirstRow = 14;

// Writes a field on the screen; line ends inside a quoted field are line
// ends on the screen.
void WriteField(platform::TextScreen& screen, const std::string& field) {
  // Text is written in runs between line ends, and a CR followed by LF counts as one end: "A", CR,
  // LF, "B" gives A and B on successive rows.
  std::size_t start = 0;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\r' && field[i] != '\n') continue;
    screen.write(std::string_view(field).substr(start, i - start));
    screen.lineEnd();
    if (field[i] == '\r' && i + 1 < field.size() && field[i + 1] == '\n') ++i;
    start = i + 1;
  }
  screen.write(std::string_view(field).substr(start));
}

// Takes the terminal back from a command however the command ends.
struct CommandHandOver {
  CommandHandOver() { platform::LeaveKeyMode(); }
  ~CommandHandOver() { platform::EnterKeyMode(); }
};
}  // namespace

MenuDefinition MainMenuDefinition() {
  MenuDefinition definition;
  definition.headerRows = {"", "3-D FINITE ELEMENT FRAME ANALYSIS", "", ""};
  // The position of an item is the number that RunItem switches on, so the two must change
  // together.
  definition.items = {" 1  INPUT FILE CREATION ", " 2  CHECK MODEL ",       " 3  RUN ANALYSIS ",
                      " 4  PLOT STRUCTURE ",      " 5  VIEW/PRINT OUTPUT ", " 6  EXIT "};
  return definition;
}

void ClearMessageRows(platform::TextScreen& screen) {
  screen.colour(colour::kBrightWhite, colour::kBlue);
  const std::string blanks(78, ' ');
  for (int row = kMessageRowFirst; row <= kMessageRowLast; ++row) {
    screen.locate(row, 1);
    screen.write(blanks);
  }
  screen.locate(kCommandRow, 1);
}

void ShellCommand(MainMenuState& state, std::string_view command) {
  // Checked before the terminal is handed over, so a refused command leaves the key mode as it
  // was.
  if (command.size() > kMaxCommandLength) {
    throw RunTimeError(platform::code::kIllegalFunctionCall, Statement::Open, std::string(command));
  }
  const std::string interpreter = platform::CommandInterpreter();
  // Text still buffered must reach the terminal before the command writes there itself.
  state.screen.flush();
  CommandHandOver handOver;
  // No exit status comes back, so the callers go on in the same way whether the command succeeded
  // or not.
  platform::RunCommandInterpreter(interpreter, command);
}

void ShowTextFile(MainMenuState& state, const std::string& name) {
  platform::TextScreen& screen = state.screen;
  // Opened before the screen is touched, so a missing file raises its error with the menu still
  // standing.
  FreeFormatFile file(name);
  bool ended = false;
  // White on the blue that the menu left.
  screen.colour(colour::kBrightWhite);
  while (!ended) {
    const std::string blanks(platform::TextScreen::kColumns, ' ');
    for (int row = 1; row <= kPageRows; ++row) {
      screen.locate(row, 1);
      screen.write(blanks);
    }
    screen.locate(1, 1);
    for (int i = 0; i < kPageFields; ++i) {
      // The end is noticed only when another field is wanted. A file of 45 fields takes three
      // pages and three keys; one of exactly 40 also takes three, the last blank, and an empty
      // file shows one blank page.
      if (file.atEnd()) {
        ended = true;
        break;
      }
      WriteField(screen, file.readTextField());
      screen.lineEnd();
    }
    screen.flush();
    state.keyboard.readKey();
  }
  file.close();
}

void DataEntryItem(MainMenuState& state) { ShellCommand(state, "KVENTRY"); }

void CheckModelItem(MainMenuState& state) {
  ShellCommand(state, "KVVERIFY");
  // ShellCommand returns only after the check has ended, so the list shown is the one it left.
  ShowTextFile(state, "ERRORS.FEA");
}

void RunAnalysis(MainMenuState& state) {
  // The order is fixed: KVLOADS reads KVTMP files that the stiffness stage leaves, and the
  // deletion must wait until the last stage is done with them.
  for (const char* command : {"KVSTIFF", "KVLOADS", "KVELIM", "KVFORCES", "DEL KVTMP.*"}) {
    ShellCommand(state, command);
    ClearMessageRows(state.screen);
  }
}

void PlotItem(MainMenuState& state) { ShellCommand(state, "KVDRAW"); }

AfterItem ViewPrintMenu(MainMenuState& state) {
  platform::TextScreen& screen = state.screen;
  screen.colour(colour::kLightBlue, colour::kLightGrey);
  for (int i = 0; i < 3; ++i) {
    screen.locate(kSubMenuFirstRow + i, kSubMenuColumn);
    screen.write(kSubMenu[i]);
    if (i < 2) screen.lineEnd();
  }
  int choice = 0;
  // Keys whose value is not 1, 2 or 3 are passed over without a message.
  while (choice < 1 || choice > 3) {
    screen.flush();
    const platform::KeyEvent key = state.keyboard.readKey();
    // Back to the menu's colours after the light sub-menu, so that the blanks written below for
    // choice 3 come out blue.
    screen.colour(colour::kBrightWhite, colour::kBlue);
    choice = platform::KeyNumericValue(key);
  }
  switch (choice) {
    case 1:
      ShellCommand(state, "TYPE KVSTIFF.OUT>PRN");
      ClearMessageRows(screen);
      return AfterItem::Redraw;
    case 2: ShowTextFile(state, "KVSTIFF.OUT"); return AfterItem::Redraw;
    default:
      // Twenty blanks cover each 19-character label. Nothing else on the screen has changed, so
      // the menu need not be drawn again.
      for (int i = 0; i < 3; ++i) {
        screen.locate(kSubMenuFirstRow + i, kSubMenuColumn);
        screen.write(std::string(20, ' '));
      }
      return AfterItem::ChooseAgain;
  }
}

void ExitItem(MainMenuState& state) {
  ShellCommand(state, "VOK");
  ShellCommand(state, "CLS");
}

bool RunItem(MainMenuState& state, int item, AfterItem& after) {
  // Redraw is the default because a command or a text page writes over the menu. Item 3 clears the
  // message rows itself, and item 5 decides by its sub-menu choice.
  after = AfterItem::Redraw;
  switch (item) {
    case 1: DataEntryItem(state); break;
    case 2: CheckModelItem(state); break;
    case 3:
      RunAnalysis(state);
      after = AfterItem::ChooseAgain;
      break;
    case 4: PlotItem(state); break;
    case 5: after = ViewPrintMenu(state); break;
    // Item 6 arrives here, and the false result ends the loop in MainMenu.
    default: ExitItem(state); return false;
  }
  return true;
}

void MainMenu(FileUnit&) {
  // The terminal comes back in its own modes at the end of the process,
  // after an error halt too.
  platform::EnterKeyMode();
  platform::TextScreen screen(std::cout);
  platform::Keyboard keyboard;
  MainMenuState state(screen, keyboard);
  state.menu.draw();
  for (;;) {
    const int item = state.menu.choose();
    // Puts the cursor in the message rows, in the menu's colours, before the item runs.
    screen.locate(kCommandRow, 1);
    screen.colour(colour::kBrightWhite, colour::kBlue);
    AfterItem after = AfterItem::Redraw;
    if (!RunItem(state, item, after)) break;
    if (after == AfterItem::Redraw) {
      state.menu.draw();
    } else {
      state.menu.highlightFirstItem();
    }
  }
  screen.flush();
}

void ErrorHaltScreenEnding(FileUnit&, const RunTimeError& error) { ErrorHaltScreen("KVMENU", error, std::cout); }

}  // namespace frame::menu
