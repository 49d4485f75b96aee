// Times the solver stage on the longest systems it is built for: 2,400
// equations with a full band of 102 and of 178 coefficients, six load cases.
// Each round runs the whole stage (counts, row band widths and load vectors
// in, elimination, displacements out) in this process on freshly written
// scratch files, and the solution is checked against the band afterwards.
//
// Usage: bench_kvelim [rounds]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <sstream>
#include <vector>

#include "bench/program_timing.h"
#include "elim/elimination_stage.h"
#include "shared/loads_records.h"

namespace {

namespace fs = std::filesystem;
using namespace frame;

constexpr int kDefaultRounds = 9;
constexpr std::int32_t kEquations = 2400;
constexpr std::int32_t kLoadCases = 6;
// 2,400 + 240 = 2,640. The 240 beyond the equations get no matrix coefficients here, only zeros in
// each load vector.
constexpr std::int32_t kAllDofs = kEquations + 6 * 40;

using bench::QuietUnits;

// A system with every row as wide as the band allows, diagonally dominant.
struct BandSystem {
  std::int32_t NEQ = 0, NBAND = 0;
  std::vector<float> band;  // K(i, j) at BandCoefficientRecord(i, j, NBAND) - 1
  std::vector<std::vector<float>> loads;

  // Only the upper triangle is stored, so a pair below the diagonal is swapped first. With NBAND
  // 102, K(150, 49) becomes (49, 150), 101 apart and stored; K(151, 49) is 102 apart, outside the
  // band, and gives 0 without touching the vector. Indices count from 1.
  float K(std::int32_t i, std::int32_t j) const {
    if (i > j) std::swap(i, j);
    if (j - i >= NBAND) return 0.0f;
    return band[static_cast<std::size_t>(BandCoefficientRecord(i, j, NBAND) - 1)];
  }
  // Counts the diagonal, so a full row has NBAND coefficients and the last rows get shorter: with
  // NBAND 102, row 2299 still has 102, row 2300 has 101 and row 2400 has 1.
  std::int32_t RowBandWidth(std::int32_t i) const { return std::min(NBAND, NEQ - i + 1); }
};

BandSystem MakeSystem(std::int32_t NBAND) {
  // NBAND slots for each equation, 244,800 floats for NBAND 102. The slots past the shortened last
  // rows are not filled below and stay zero.
  BandSystem system{kEquations, NBAND, std::vector<float>(static_cast<std::size_t>(NBAND) * kEquations, 0.0f), {}};
  // The seed depends on the band alone, so a repeated run of this program times the same system
  // again.
  std::mt19937 random(static_cast<unsigned>(NBAND));
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<double> offDiagonal(kEquations + 1, 0.0);
  for (std::int32_t i = 1; i <= kEquations; ++i) {
    for (std::int32_t j = i + 1; j < i + system.RowBandWidth(i); ++j) {
      const float k = static_cast<float>(value(random));
      system.band[static_cast<std::size_t>(BandCoefficientRecord(i, j, NBAND) - 1)] = k;
      // A coefficient is stored once but stands in rows i and j of the symmetric matrix, so its
      // magnitude counts towards both diagonals.
      offDiagonal[static_cast<std::size_t>(i)] += std::fabs(k);
      offDiagonal[static_cast<std::size_t>(j)] += std::fabs(k);
    }
  }
  // The diagonal can be set only now, when the sums are complete. It exceeds the sum of its row's
  // other magnitudes by 1, far more than the rounding to float can take away. That makes the
  // matrix positive definite, so elimination needs no row exchanges.
  for (std::int32_t i = 1; i <= kEquations; ++i) {
    system.band[static_cast<std::size_t>(BandCoefficientRecord(i, i, NBAND) - 1)] =
        static_cast<float>(1.0 + offDiagonal[static_cast<std::size_t>(i)]);
  }
  system.loads.assign(kLoadCases, std::vector<float>(kEquations));
  for (auto& loadCase : system.loads)
    for (float& p : loadCase) p = static_cast<float>(100.0 * value(random));
  return system;
}

// The four files the earlier stages leave for the solver.
void WriteInput(const BandSystem& system) {
  QuietUnits quiet;
  FileUnit& units = quiet.units;
  units.open(1, kAnalysisCountsFile, OpenStatus::New, FileKind::Unformatted);
  // The values are assigned by position, so their order must follow the declaration of the record.
  // The second one is the size of the band vector, 244,800 for NBAND 102.
  const AnalysisCountsRecord counts{kAllDofs,
                                    system.NBAND * kEquations,
                                    system.NBAND,
                                    kAllDofs + 1,
                                    kLoadCases,
                                    kEquations,
                                    1,
                                    1,
                                    kEquations + 1,
                                    0,
                                    0,
                                    0.0f};
  WriteRecord(units.scratch(1), counts);
  units.open(2, kRowBandWidthFile, OpenStatus::New, FileKind::Unformatted);
  // One record per equation, in equation order; the width is not repeated in the band file.
  for (std::int32_t i = 1; i <= kEquations; ++i) WriteRecord(units.scratch(2), system.RowBandWidth(i));
  units.open(3, kBandFile, OpenStatus::New, FileKind::Direct, kCoefficientRecordLength);
  // Element r goes to record r + 1, the same offset of one that K uses when it looks up a
  // coefficient.
  for (std::size_t r = 0; r < system.band.size(); ++r)
    units.direct(3).writeFloat(static_cast<std::int64_t>(r + 1), system.band[r]);
  units.open(4, kLoadVectorFile, OpenStatus::New, FileKind::Unformatted);
  for (const auto& loadCase : system.loads) {
    for (const float p : loadCase) WriteRecord(units.scratch(4), p);
    // Each case is filled up with zeros to kAllDofs + kLoadTotals records, so that the next case
    // starts at a fixed distance.
    for (std::int32_t k = kEquations; k < kAllDofs + kLoadTotals; ++k) WriteRecord(units.scratch(4), 0.0f);
  }
  units.closeAll();
}

// One run of the stage; the wall time in milliseconds, or a negative value
// when the stage did not end normally.
double RunStageOnce() {
  // The results of the round before go, while the four input files stay, so each round begins from
  // the same state. In the first round there is nothing to remove, which is no error.
  fs::remove(kFactorRowFile);
  fs::remove(kDisplacementFile);
  QuietUnits quiet;
  std::ostringstream errors;
  // Only the stage lies between the two clock readings; removing files and setting up the units
  // are left out.
  const auto start = std::chrono::steady_clock::now();
  const int status = RunProgram(BatchProgram("KVELIM"), quiet.units, elim::EliminationStageMain, errors);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (status != 0) {
    std::fprintf(stderr, "the stage ended with status %d: %s%s\n", status, quiet.screen.str().c_str(),
                 errors.str().c_str());
    // A steady clock never runs backwards, so no measured time can be mistaken for this value.
    return -1.0;
  }
  return ms;
}

// The stage's traffic to its two direct files alone, record by record in
// the solver's order: the window fill and the entering columns read from
// "KVTMP.FSM", the leaving rows written to "KVTMP.STF" and read back in the
// back substitution. Wall time in milliseconds.
double ReplayDirectFileTraffic(const BandSystem& system) {
  // The stage has left a factor file of its own, and the replay opens the name as New below.
  fs::remove(kFactorRowFile);
  QuietUnits quiet;
  FileUnit& units = quiet.units;
  const auto start = std::chrono::steady_clock::now();
  units.open(4, kBandFile, OpenStatus::Unknown, FileKind::Direct, kCoefficientRecordLength);
  units.open(6, kFactorRowFile, OpenStatus::New, FileKind::Direct, kFactorRowRecordLength);
  DirectRecordFile& fsm = units.direct(4);
  DirectRecordFile& stf = units.direct(6);
  // NOUT rows leave the window for the factor file. The last NWIN rows cause no traffic to it, in
  // either direction.
  const std::int32_t NBAND = system.NBAND, NWIN = elim::WindowSize(kEquations), NOUT = kEquations - NWIN;
  // Being volatile, it keeps the compiler from dropping reads whose values nobody uses. It also
  // supplies the value written to the factor file: only the number and order of the records matter
  // here, not the numbers in them.
  volatile float sink = 0.0f;
  // Column by column, from the first row whose band reaches the column down to the diagonal. With
  // NBAND 102, column 3 starts at row 1, and column 102 is the first with 102 rows.
  for (std::int32_t j = 1; j <= NWIN; ++j) {
    for (std::int32_t i = std::max(1, j - NBAND + 1); i <= j; ++i)
      sink = fsm.readFloat(BandCoefficientRecord(i, j, NBAND));
  }
  for (std::int32_t I = 1; I <= NOUT; ++I) {
    for (std::int32_t m = 1; m <= system.RowBandWidth(I); ++m) stf.writeFloat(FactorRowRecord(I, m, NBAND), sink);
    for (std::int32_t r = 1; r <= NWIN - 1; ++r) {
      // Row I + r ends at column I + r + width - 1, so it reaches the entering column only if its
      // width exceeds NWIN - r. If NWIN were 178 with full rows of 102, r = 76 would be skipped
      // (102 is not more than 102) and r = 77 read.
      if (system.RowBandWidth(I + r) > NWIN - r) sink = fsm.readFloat(BandCoefficientRecord(I + r, I + NWIN, NBAND));
    }
    sink = fsm.readFloat(BandCoefficientRecord(I + NWIN, I + NWIN, NBAND));
  }
  // Rows come back in the reverse of the order they were written in, and each without its first
  // record, so a row of 102 is written with 102 records and read with 101.
  for (std::int32_t I = NOUT; I >= 1; --I) {
    for (std::int32_t m = 2; m <= system.RowBandWidth(I); ++m) sink = stf.readFloat(FactorRowRecord(I, m, NBAND));
  }
  // Closing belongs to the measured time, as the opening does.
  units.closeAll();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The largest residual |K x - p| of all cases over the largest |p|.
double RelativeResidual(const BandSystem& system) {
  QuietUnits quiet;
  FileUnit& units = quiet.units;
  units.open(1, kDisplacementFile, OpenStatus::Old, FileKind::Unformatted);
  double worst = 0.0, largest = 0.0;
  // The cases follow one another in the file with kEquations records each, so they must be read in
  // the order in which they were written as loads.
  for (const auto& loadCase : system.loads) {
    std::vector<double> x(kEquations);
    for (double& v : x) {
      DisplacementRecord DISP = 0.0f;
      ReadRecord(units.scratch(1), DISP);
      v = DISP;
    }
    for (std::int32_t i = 1; i <= kEquations; ++i) {
      // Summed in double, so that the result shows the error of the single-precision displacements
      // and not that of this check.
      double sum = 0.0;
      // Both sides of the diagonal count, and K mirrors the lower one. With NBAND 102, row 150
      // takes columns 49 to 251; near the ends the range is clipped to the system.
      for (std::int32_t j = std::max(1, i - system.NBAND + 1); j <= std::min(kEquations, i + system.NBAND - 1); ++j) {
        sum += static_cast<double>(system.K(i, j)) * x[static_cast<std::size_t>(j - 1)];
      }
      const double p = loadCase[static_cast<std::size_t>(i - 1)];
      worst = std::max(worst, std::fabs(sum - p));
      largest = std::max(largest, std::fabs(p));
    }
  }
  // Both maxima run over all cases: a worst residual of 0.001 with a largest load of 100 gives
  // 1e-5.
  return worst / largest;
}

}  // namespace

int main(int argc, char** argv) {
  // A word that is not a number counts as 0 and so gives one round; at least one is needed for the
  // minima below.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
  const fs::path directory = bench::EnterNewDirectory("bench-kvelim");
  if (directory.empty()) return 1;
  EnableFloatingPointTraps();
  int status = 0;
  std::printf("KVELIM in process, %d equations, %d load cases, %d rounds each\n", kEquations, kLoadCases, rounds);
  for (const std::int32_t NBAND : {102, 178}) {
    // Each band has a directory of its own, so the input files opened as New do not meet those of
    // the band before. The file names are relative, hence the change of directory.
    const fs::path here = directory / ("band-" + std::to_string(NBAND));
    fs::create_directory(here);
    fs::current_path(here);
    const BandSystem system = MakeSystem(NBAND);
    try {
      WriteInput(system);
    } catch (const RunTimeError& error) {
      std::fprintf(stderr, "writing the input failed: %s\n", error.what());
      return 1;
    }
    std::vector<double> walls;
    for (int round = 0; round < rounds; ++round) {
      const double ms = RunStageOnce();
      // A failed round ends the rounds of this band. Earlier times are still reported, and the
      // next band still runs, but the exit status stays 1.
      if (ms < 0.0) {
        status = 1;
        break;
      }
      walls.push_back(ms);
    }
    // Without one good round there are no times to sort or print, and front() and back() need at
    // least one.
    if (walls.empty()) continue;
    std::sort(walls.begin(), walls.end());
    // Stays negative, which no real residual can be, when the displacements cannot be read.
    double residual = -1.0;
    try {
      residual = RelativeResidual(system);
    } catch (const RunTimeError& error) {
      std::fprintf(stderr, "reading the displacements failed: %s\n", error.what());
      status = 1;
    }
    // Must be taken before the replays, which delete the stage's factor file and write another
    // under its name.
    const std::uintmax_t factorBytes = fs::file_size(kFactorRowFile);
    double traffic = 1e30;
    for (int round = 0; round < rounds; ++round) traffic = std::min(traffic, ReplayDirectFileTraffic(system));
    // The median is the element at half the count: the fifth of nine sorted times, and for an even
    // count the upper of the middle two.
    std::printf(
        "  NBAND %3d: min %6.2f ms  median %6.2f ms  max %6.2f ms  relative residual %.1e  KVTMP.STF %ju bytes\n",
        NBAND, walls.front(), walls[walls.size() / 2], walls.back(), residual, factorBytes);
    std::printf("             of which its direct-file traffic alone, replayed: min %6.2f ms\n", traffic);
  }
  // This peak covers the whole process, including the test systems held in memory (427,200 floats
  // for the band of 178) and the replays, not the stage alone.
  rusage self{};
  getrusage(RUSAGE_SELF, &self);
  std::printf("  solver tables: %d + %d floats, %d integers; peak RSS of this process %ld KB\n",
              frame::capacity::kWindowValues, frame::capacity::kLoadValues, frame::capacity::kFreeEquations,
              self.ru_maxrss);
  bench::RemoveDirectory(directory);
  return status;
}
