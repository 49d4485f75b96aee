// KVSTIFF: the first analysis stage, stiffness formation.
#include "shared/program_stop.h"
#include "stiff/stiffness_stage.h"

int main() { return frame::RunProgram(frame::BatchProgram("KVSTIFF"), frame::stiff::StiffnessStageMain); }
