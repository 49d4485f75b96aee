// KVSTIFF: the first analysis stage, stiffness formation.
#include <iostream>

#include "shared/program_stop.h"
#include "stiff/stiffness_stage.h"

int main() {
  frame::EnableFloatingPointTraps();
  frame::ConsoleUnit console(std::cout, std::cin);
  frame::FileUnit units(console);
  return frame::RunProgram(units, frame::StiffnessStageMain, std::cerr);
}
