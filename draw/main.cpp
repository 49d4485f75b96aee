// KVDRAW: the structure plot.
#include "draw/plot.h"
#include "shared/program_stop.h"

int main() {
  return frame::RunProgram(frame::MenuProgram("KVDRAW", &frame::draw::ErrorHaltScreenEnding), frame::draw::PlotMain);
}
