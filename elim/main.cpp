// KVELIM: the third analysis stage, the equation solver.
#include "elim/elimination_stage.h"
#include "shared/program_stop.h"

int main() { return frame::RunProgram(frame::BatchProgram("KVELIM"), frame::elim::EliminationStageMain); }
