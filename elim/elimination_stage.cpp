// The elimination stage driver: counts, row band widths, window size, the
// load cases that fit, the load vectors in and the displacements out.
#include "elim/elimination_stage.h"

#include <algorithm>
#include <string>

#include "shared/loads_records.h"

namespace frame::elim {

namespace {

// Units of the stage's files.
constexpr int kCountsUnit = 6;
constexpr int kLoadUnit = 5;
constexpr int kMapUnit = 9;
constexpr int kDisplacementUnit = 7;

}  // namespace

// When the whole triangle fits, NWIN equals NEQ, so no equation has to leave the window and the
// solver parks no row in its factor file.
std::int32_t WindowSize(std::int32_t NEQ) {
  // The triangle size is formed in floating point and truncated.
  const double triangle = (NEQ + 1.0) * NEQ / 2.0;
  // For NEQ 100 the triangle is 101 x 100 / 2 = 5050 values.
  return static_cast<std::int64_t>(triangle) <= capacity::kWindowValues ? NEQ : capacity::kWindowRows;
}

std::int32_t LoadCasesThatFit(std::int32_t NLC, std::int32_t NEQ) {
  // A negative count asks for no load case.
  NLC = std::max(0, NLC);
  // The product is formed in 64 bits because two 32-bit counts can overflow. With NEQ 0 it is 0,
  // so this return also keeps a zero away from the division below.
  if (static_cast<std::int64_t>(NLC) * NEQ <= capacity::kLoadValues) return NLC;
  // The division drops the remainder, so a case is taken whole or not at all; a single case larger
  // than the table gives 0.
  return capacity::kLoadValues / NEQ;
}

void ReadStageCounts(EliminationStage& stage) {
  FileUnit& units = stage.units;
  units.open(kCountsUnit, kAnalysisCountsFile, OpenStatus::Unknown, FileKind::Unformatted);
  units.open(kLoadUnit, kLoadVectorFile, OpenStatus::Unknown, FileKind::Unformatted);
  units.open(kMapUnit, kRowBandWidthFile, OpenStatus::Unknown, FileKind::Unformatted);
  ReadRecord(units.scratch(kCountsUnit), stage.counts);
  // SolveEnvelopeSystem opens its factor file on unit 6 as well, so the counts file has to release
  // it here. The load and map units stay open for the phases that read them.
  units.close(kCountsUnit);
  const std::int32_t NBAND = stage.counts.NBAND;
  // The solver's local row and column buffers hold kBand values, so a wider band would run past
  // them.
  if (NBAND > capacity::kBand) {
    throw ModelRejected(
        RefusalLine("NO LOAD CASE SOLVED: THE BAND WIDTH %d IS OVER THE SOLVER'S LIMIT OF %d", NBAND, capacity::kBand));
  }
}

void ReadRowBandWidths(EliminationStage& stage) {
  FileUnit& units = stage.units;
  const std::int32_t NEQ = stage.counts.NEQ, NBAND = stage.counts.NBAND;
  // Checked before the loop because RowBandWidth has kFreeEquations entries. Zero passes and
  // leaves nothing to read or solve.
  if (NEQ < 0 || NEQ > capacity::kFreeEquations) {
    throw ModelRejected(
        RefusalLine("NO LOAD CASE SOLVED: %d FREE EQUATIONS, THE SOLVER TAKES 0 TO %d", NEQ, capacity::kFreeEquations));
  }
  ScratchRecordFile& map = units.scratch(kMapUnit);
  for (std::int32_t i = 1; i <= NEQ; ++i) {
    RowBandWidthRecord& width = stage.RowBandWidth[static_cast<std::size_t>(i - 1)];
    ReadRecord(map, width);
    // A row reaches at most NBAND columns and never past the last equation;
    // the solver's tables rely on it.
    const std::int32_t widest = std::min(NBAND, NEQ - i + 1);
    // With NEQ 10 and NBAND 4, equation 9 may reach only columns 9 and 10, so its limit is 2.
    // Width 0 is accepted: the solver still takes the diagonal as pivot.
    if (width < 0 || width > widest) {
      throw ModelRejected(RefusalLine("NO LOAD CASE SOLVED: ROW BAND WIDTH %d OF EQUATION %d IS OUTSIDE 0 TO %d", width,
                                      i, std::max(0, widest)));
    }
  }
  units.close(kMapUnit);
}

void SizeWindowAndLoadCases(EliminationStage& stage) {
  const std::int32_t NEQ = stage.counts.NEQ;
  stage.NWIN = WindowSize(NEQ);
  stage.NLC = LoadCasesThatFit(stage.counts.NLC, NEQ);
  // Cannot overflow, since the capped NLC keeps the product within kLoadValues.
  stage.NSOL = stage.NLC * NEQ;
}

void ReadLoadVectors(EliminationStage& stage) {
  FileUnit& units = stage.units;
  const std::int32_t NEQ = stage.counts.NEQ, NTOT = stage.counts.NTOT;
  ScratchRecordFile& pld = units.scratch(kLoadUnit);
  for (std::int32_t c = 1; c <= stage.NLC; ++c) {
    float* loads = stage.LoadArray.data() + static_cast<std::size_t>(c - 1) * NEQ;
    for (std::int32_t i = 0; i < NEQ; ++i) ReadRecord(pld, loads[i]);
    // The slave and restrained loads and the six load totals of the case.
    for (std::int32_t k = NEQ; k < NTOT + kLoadTotals; ++k) {
      LoadVectorRecord skipped = 0.0f;
      // Reading on keeps the file in step for the next case: with NEQ 4, NTOT 6 and six totals, 4
      // loads are kept and 8 records passed over.
      ReadRecord(pld, skipped, 0);
    }
  }
  units.close(kLoadUnit);
}

void WriteDisplacements(EliminationStage& stage) {
  FileUnit& units = stage.units;
  units.open(kDisplacementUnit, kDisplacementFile, OpenStatus::New, FileKind::Unformatted);
  ScratchRecordFile& sto = units.scratch(kDisplacementUnit);
  for (std::int32_t k = 0; k < stage.NSOL; ++k) {
    const DisplacementRecord DISP = stage.LoadArray[static_cast<std::size_t>(k)];
    WriteRecord(sto, DISP);
  }
  // A negative count in the file was raised to 0 cases, which is not below it, so it brings no
  // warning.
  if (stage.NLC < stage.counts.NLC) {
    static const RecordLayout layout("(1X,A)");
    RecordWriter::write(units, kConsole, layout,
                        {Item(RefusalLine("ONLY %d OF %d LOAD CASES SOLVED: ROOM FOR %d LOAD VALUES, %d PER CASE",
                                          stage.NLC, stage.counts.NLC, capacity::kLoadValues, stage.counts.NEQ))});
  }
}

void EliminationStageMain(FileUnit& units) {
  static const RecordLayout colourLayout("(1X,A10)");
  RecordWriter::write(units, kConsole, colourLayout, {Item("\x1b[44;37;1m")});

  EliminationStage stage(units);
  ReadStageCounts(stage);
  ReadRowBandWidths(stage);
  SizeWindowAndLoadCases(stage);
  ReadLoadVectors(stage);
  // Takes the capped stage.NLC, not the count from the file, because LoadArray holds only those
  // cases.
  SolveEnvelopeSystem(stage, stage.counts.NBAND, stage.counts.NEQ, stage.NLC, stage.NWIN);
  WriteDisplacements(stage);
}

}  // namespace frame::elim
