// KVCMD: the command interpreter that the menu starts when COMSPEC names none.
#include <iostream>

#include "command/command_interpreter.h"

int main(int argc, char** argv) {
  return frame::command::InterpreterMain(std::vector<std::string>(argv + 1, argv + argc), std::cout);
}
