// KVMENU: the main menu of the suite.
#include "menu/main_menu.h"
#include "shared/program_stop.h"

int main() {
  return frame::RunProgram(frame::MenuProgram("KVMENU", &frame::menu::ErrorHaltScreenEnding), frame::menu::MainMenu);
}
