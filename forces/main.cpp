// KVFORCES: the last analysis stage, member forces and the report.
#include "forces/results_stage.h"
#include "shared/program_stop.h"

int main() { return frame::RunProgram(frame::BatchProgram("KVFORCES"), frame::forces::ResultsStageMain); }
