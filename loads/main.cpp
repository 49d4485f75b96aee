// KVLOADS: the second analysis stage, load vectors and fixed-end forces.
#include "loads/load_stage.h"
#include "shared/program_stop.h"

int main() { return frame::RunProgram(frame::BatchProgram("KVLOADS"), frame::loads::LoadStageMain); }
