// KVENTRY: the model data entry.
#include "entry/data_entry.h"
#include "shared/program_stop.h"

int main() { return frame::RunProgram(frame::DataEntryProgram("KVENTRY"), frame::entry::DataEntryMain); }
