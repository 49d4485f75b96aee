// The main menu: starts the data entry, the model check with its error list,
// the analysis run and the plot through the command interpreter, and shows
// or prints the report.
#pragma once

#include <string>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/text_screen.h"
#include "shared/file_unit.h"
#include "shared/run_time_error.h"
#include "shared/screen/menu_screen.h"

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

void DataEntryItem(MainMenuState& state);
void CheckModelItem(MainMenuState& state);
// The four analysis stages and the deletion of their scratch files, each
// followed by ClearMessageRows; every one runs whatever the one before did.
void RunAnalysis(MainMenuState& state);
void PlotItem(MainMenuState& state);
// The view/print sub-menu: hard copy, screen, or none.
AfterItem ViewPrintMenu(MainMenuState& state);
void ExitItem(MainMenuState& state);

// Shows a text file in pages of 20 fields, one key after each page; a
// missing file raises RunTimeError F6416.
void ShowTextFile(MainMenuState& state, const std::string& name);
// Blanks the message rows 19 to 23 and puts the cursor at row 20, column 1.
void ClearMessageRows(platform::TextScreen& screen);
// Runs a command through the command interpreter and waits for it to end.
// A command text longer than 124 characters raises "Illegal function call".
void ShellCommand(MainMenuState& state, std::string_view command);

}  // namespace frame::menu
