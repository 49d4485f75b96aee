// The main menu: starts the data entry, the model check with its error list,
// the analysis run and the plot through the command interpreter, and shows
// or prints the report.
#pragma once

#include <string>
#include <string_view>

#include "platform/terminal/command_launch.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/text_screen.h"
#include "screen/menu_screen.h"
#include "shared/file_unit.h"
#include "shared/run_time_error.h"

namespace frame::menu {

// The longest command text the command interpreter takes.
inline constexpr std::size_t kMaxCommandLength = 124;

// The header rows and items of the main menu.
MenuDefinition MainMenuDefinition();

// What comes after an item: the whole screen drawn again, or the choice
// made again on the screen as it stands with the highlight on item 1.
enum class AfterItem { Redraw, ChooseAgain };

// The run state of the menu: its screen, its keyboard and its menu screen.
struct MainMenuState {
  MainMenuState(platform::TextScreen& textScreen, platform::Keyboard& keys)
      : screen(textScreen), keyboard(keys), menu(textScreen, keys, MainMenuDefinition()) {}

  platform::TextScreen& screen;
  platform::Keyboard& keyboard;
  MenuScreen menu;
};

// The program: the menu loop until item 6.
void MainMenu(FileUnit& units);
// The error halt of KVMENU, for its program frame.
void ErrorHaltScreenEnding(FileUnit& units, const RunTimeError& error);

// Runs the item chosen; false once the program is to end (item 6).
bool RunItem(MainMenuState& state, int item, AfterItem& after);

// Items 1 to 4 return what comes after them: the whole screen drawn again
// after a command that failed.
AfterItem DataEntryItem(MainMenuState& state);
// The error list is shown only after a model check that ended well.
AfterItem CheckModelItem(MainMenuState& state);
// The analysis run: the report of an earlier run removed, then the four
// analysis stages, each followed by ClearMessageRows, up to the first one
// that fails; then the deletion of their scratch files in every case (its
// own failure shown only after a run that went through).
AfterItem RunAnalysis(MainMenuState& state);
AfterItem PlotItem(MainMenuState& state);
// The view/print sub-menu: hard copy, screen, or none.
AfterItem ViewPrintMenu(MainMenuState& state);
void ExitItem(MainMenuState& state);

// Shows a text file in pages of 20 fields, one key after each page; a
// missing file raises RunTimeError F6416.
void ShowTextFile(MainMenuState& state, const std::string& name);
// Blanks the message rows 19 to 23 and puts the cursor at row 20, column 1.
void ClearMessageRows(platform::TextScreen& screen);
// Runs a command through the command interpreter, waits for it to end and
// returns how it ended. A command text longer than 124 characters raises
// "Illegal function call".
platform::CommandEnding ShellCommand(MainMenuState& state, std::string_view command);
// ShellCommand, and when the command fails (an exit status other than 0, or
// a signal other than the user's Ctrl-C or Ctrl-\), what it wrote stays on
// the screen and one line below it names the command and asks for a key.
// Returns whether the command succeeded.
bool RunCommand(MainMenuState& state, std::string_view command);
// The line that names a failed command.
std::string CommandFailureLine(std::string_view command, const platform::CommandEnding& ending);
// Removes the report of an earlier analysis run; a report that cannot be
// removed raises RunTimeError.
void RemoveEarlierReport();

}  // namespace frame::menu
