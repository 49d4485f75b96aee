// KVVERIFY: the model check and band optimiser.
#include "shared/program_stop.h"
#include "verify/model_check.h"

int main() { return frame::RunProgram(frame::BatchProgram("KVVERIFY"), frame::verify::ModelCheckMain); }
