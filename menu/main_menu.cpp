// The main menu's loop and its items.
#include "menu/main_menu.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <iostream>
#include <thread>

#include "platform/terminal/command_launch.h"
#include "platform/terminal/device_errors.h"
#include "platform/terminal/terminal.h"
#include "screen/error_halt_screen.h"
#include "screen/free_format_file.h"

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

// The pause before the key that follows a failed command: keys typed for
// the command before it are not taken for the key.
constexpr auto kFailurePause = std::chrono::milliseconds(300);

constexpr const char* kReport = "KVSTIFF.OUT";

const char* const kAnalysisStages[] = {"KVSTIFF", "KVLOADS", "KVELIM", "KVFORCES"};
constexpr std::string_view kDeleteScratchFiles = "DEL KVTMP.*";

// A command that failed in a way the user did not ask for.
bool Failed(const platform::CommandEnding& ending) { return !ending.succeeded() && !ending.interrupted(); }

AfterItem RedrawUnless(bool succeeded, AfterItem otherwise) { return succeeded ? otherwise : AfterItem::Redraw; }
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

namespace {
platform::CommandEnding RunHandedOver(MainMenuState& state, std::string_view command, bool reportFailure) {
  if (command.size() > kMaxCommandLength) {
    throw RunTimeError(platform::code::kIllegalFunctionCall, Statement::Open, std::string(command));
  }
  const std::string interpreter = platform::CommandInterpreter();
  state.screen.flush();
  CommandHandOver handOver;
  const platform::CommandEnding ending = platform::RunCommandInterpreter(interpreter, command);
  if (reportFailure && Failed(ending)) {
    // Below what the command wrote, with the whole screen still free to
    // scroll: the line never covers the command's last words.
    state.screen.lineEnd();
    state.screen.colour(colour::kBrightWhite, colour::kBlue);
    state.screen.write(CommandFailureLine(command, ending));
    state.screen.flush();
  }
  return ending;
}
}  // namespace

platform::CommandEnding ShellCommand(MainMenuState& state, std::string_view command) {
  return RunHandedOver(state, command, false);
}

std::string CommandFailureLine(std::string_view command, const platform::CommandEnding& ending) {
  std::string line(command);
  if (ending.signal != 0) {
    line += " ended by signal " + std::to_string(ending.signal);
  } else {
    line += " ended with exit status " + std::to_string(ending.status);
  }
  return line + " - hit any key for the menu";
}

bool RunCommand(MainMenuState& state, std::string_view command) {
  const platform::CommandEnding ending = RunHandedOver(state, command, true);
  if (Failed(ending)) {
    std::this_thread::sleep_for(kFailurePause);
    state.keyboard.discardTyped();
    state.keyboard.readKey();
  }
  return ending.succeeded();
}

void RemoveEarlierReport() {
  if (::unlink(kReport) == 0 || errno == ENOENT) return;
  const int error = errno;
  const bool denied = error == EACCES || error == EPERM || error == EROFS || error == EISDIR || error == EBUSY;
  throw RunTimeError(denied ? code::kAccessDenied : platform::code::kDeviceIoError, Statement::Close, kReport);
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

AfterItem DataEntryItem(MainMenuState& state) {
  RunCommand(state, "KVENTRY");
  return AfterItem::Redraw;
}

AfterItem CheckModelItem(MainMenuState& state) {
  // An error list that a failed check did not finish, or one left by an
  // earlier check, is not shown as this check's.
  if (RunCommand(state, "KVVERIFY")) ShowTextFile(state, "ERRORS.FEA");
  return AfterItem::Redraw;
}

AfterItem RunAnalysis(MainMenuState& state) {
  // A report left by an earlier run would be taken for this run's.
  RemoveEarlierReport();
  bool ranThrough = true;
  for (const char* stage : kAnalysisStages) {
    // The later stages could only fail on the files this one did not write.
    ranThrough = RunCommand(state, stage);
    ClearMessageRows(state.screen);
    if (!ranThrough) break;
  }
  // After a stage that failed, and was shown, the deletion may well find
  // nothing to delete: that is not shown as a failure of its own.
  const bool deleted =
      ranThrough ? RunCommand(state, kDeleteScratchFiles) : ShellCommand(state, kDeleteScratchFiles).succeeded();
  ClearMessageRows(state.screen);
  return RedrawUnless(ranThrough && deleted, AfterItem::ChooseAgain);
}

AfterItem PlotItem(MainMenuState& state) {
  RunCommand(state, "KVDRAW");
  return AfterItem::Redraw;
}

AfterItem ViewPrintMenu(MainMenuState& state) {
  platform::TextScreen& screen = state.screen;
  screen.colour(colour::kLightBlue, colour::kLightGrey);
  for (int i = 0; i < 3; ++i) {
    screen.locate(kSubMenuFirstRow + i, kSubMenuColumn);
    screen.write(kSubMenu[i]);
    if (i < 2) screen.lineEnd();
  }
  int choice = 0;
  while (choice < 1 || choice > 3) {
    screen.flush();
    const platform::KeyEvent key = state.keyboard.readKey();
    screen.colour(colour::kBrightWhite, colour::kBlue);
    choice = platform::KeyNumericValue(key);
  }
  switch (choice) {
    case 1:
      RunCommand(state, "TYPE KVSTIFF.OUT>PRN");
      ClearMessageRows(screen);
      return AfterItem::Redraw;
    case 2: ShowTextFile(state, "KVSTIFF.OUT"); return AfterItem::Redraw;
    default:
      for (int i = 0; i < 3; ++i) {
        screen.locate(kSubMenuFirstRow + i, kSubMenuColumn);
        screen.write(std::string(20, ' '));
      }
      return AfterItem::ChooseAgain;
  }
}

void ExitItem(MainMenuState& state) {
  // The menu ends: an outside command that fails or is missing has nothing
  // to come back to.
  ShellCommand(state, "VOK");
  ShellCommand(state, "CLS");
}

bool RunItem(MainMenuState& state, int item, AfterItem& after) {
  after = AfterItem::Redraw;
  switch (item) {
    case 1: after = DataEntryItem(state); break;
    case 2: after = CheckModelItem(state); break;
    case 3: after = RunAnalysis(state); break;
    case 4: after = PlotItem(state); break;
    case 5: after = ViewPrintMenu(state); break;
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
