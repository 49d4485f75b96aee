// The elimination stage: reads the counts, the row band widths and the load
// vectors that the earlier stages left, solves every load case that its
// tables hold with the out-of-core envelope solver, and writes the
// displacements of the free equations.
#pragma once

#include <cstdint>
#include <vector>

#include "shared/capacities.h"
#include "shared/elim_records.h"
#include "shared/file_unit.h"
#include "shared/program_stop.h"
#include "shared/stiff_records.h"

namespace frame::elim {

// The solver's tables have fixed sizes (shared/capacities.h): every system
// within them is solved in this memory. A band no wider than the window
// always fits it.
static_assert(capacity::kBand <= capacity::kWindowRows);

// The run state of one elimination stage run.
struct EliminationStage {
  explicit EliminationStage(FileUnit& fileUnits)
      : units(fileUnits),
        RowBandWidth(capacity::kFreeEquations, 0),
        LoadArray(capacity::kLoadValues, 0.0f),
        ActiveWindow(capacity::kWindowValues, 0.0f) {}

  FileUnit& units;
  AnalysisCountsRecord counts;
  // The load cases solved: all of "KVTMP.G2"'s NLC, or as many as the load
  // table holds.
  std::int32_t NLC = 0;
  std::int32_t NWIN = 0;
  std::int32_t NSOL = 0;
  // RowBandWidth(i) of free equation i at index i - 1.
  std::vector<std::int32_t> RowBandWidth;
  // Load case c, equation i at index (c - 1) x NEQ + i - 1; the solver
  // replaces the loads by the displacements.
  std::vector<float> LoadArray;
  // The solver's window: the upper triangle of NWIN equations, packed by rows.
  std::vector<float> ActiveWindow;
};

// The whole stage, from the colour record to "KVTMP.STO".
void EliminationStageMain(FileUnit& units);

// The phases, in the order EliminationStageMain runs them.
// Reads "KVTMP.G2"; refuses a band wider than the solver's window.
void ReadStageCounts(EliminationStage& stage);
// Reads "KVTMP.MAP"; refuses a system longer than the band width table and
// a row band width that would reach outside the band or the system.
void ReadRowBandWidths(EliminationStage& stage);
// NWIN, and the load cases that fit the load table.
void SizeWindowAndLoadCases(EliminationStage& stage);
// Reads the free-equation loads of every solved load case from "KVTMP.PLD".
void ReadLoadVectors(EliminationStage& stage);
// Writes "KVTMP.STO", and the warning line when load cases were left out.
void WriteDisplacements(EliminationStage& stage);

// Equations held in the window: all of them when their whole upper triangle
// fits the window table, otherwise 178.
std::int32_t WindowSize(std::int32_t NEQ);
// The load cases of NEQ equations each that the load table holds, at most NLC.
std::int32_t LoadCasesThatFit(std::int32_t NLC, std::int32_t NEQ);

// Solves K x = p for load cases 1 to NLC of stage.LoadArray by Gauss
// elimination inside the row envelopes of stage.RowBandWidth, the band read
// from "KVTMP.FSM" through a window of NWIN equations that slides down the
// system, the rows that leave it parked in "KVTMP.STF". On return the
// displacements stand in place of the loads. Both files stay open.
void SolveEnvelopeSystem(EliminationStage& stage, std::int32_t NBAND, std::int32_t NEQ, std::int32_t NLC,
                         std::int32_t NWIN);

}  // namespace frame::elim
