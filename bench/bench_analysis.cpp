// Times the four analysis stages of a run, one after the other, on the
// benchmark model of analysis_model.h: wall time and peak resident memory
// of every stage, the run's total beside the stiffness stage alone, and the
// counts the run worked with.
//
// Usage: bench_analysis [directory of the programs [rounds]]; the default
// directory is the build directory above this program's own directory.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/program_timing.h"
#include "models/analysis_model.h"
#include "shared/run_time_error.h"
#include "shared/stiff_records.h"

namespace {

namespace fs = std::filesystem;
namespace bench = frame::bench;
namespace am = frame::analysis_model;

constexpr int kDefaultRounds = 9;
constexpr std::array<const char*, 4> kStages = {"KVSTIFF", "KVLOADS", "KVELIM", "KVFORCES"};
// The bars the run is held to: the four stages within 80 ms together and
// each within 64 MiB; and the 1.9 s that a double-precision solver holding
// the whole matrix in memory, refactored per load case, takes on such a
// model, which the run's time is set against.
constexpr double kGoalMs = 80.0;
constexpr long kMemoryGoalKb = 64 * 1024;
constexpr double kReferenceSolverMs = 1900.0;

// What the last run leaves besides the model: the scratch files, the report
// and the screens.
void ClearRun() {
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::current_path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("KVMOD.", 0) != 0) fs::remove(entry.path());
  }
}

// Runs work with file units over a console that nobody sees; false after a
// run-time error, which is shown.
template <typename Work>
bool WithUnits(Work work) {
  bench::QuietUnits quiet;
  try {
    work(quiet.units);
  } catch (const frame::RunTimeError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path programs = fs::absolute(argc > 1 ? fs::path(argv[1]) : bench::BuildDirectory(argv[0]));
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultRounds;
  for (const char* stage : kStages) {
    if (!fs::exists(programs / stage)) {
      std::fprintf(stderr, "no program %s\n", (programs / stage).c_str());
      return 2;
    }
  }

  const fs::path directory = bench::EnterNewDirectory("bench-analysis");
  if (directory.empty() || !WithUnits(am::WriteAnalysisModel)) return 1;

  std::array<std::vector<double>, kStages.size()> walls;
  std::array<long, kStages.size()> peaks{};
  std::vector<double> totals;
  int status = 0;
  for (int round = 0; round < rounds && status == 0; ++round) {
    ClearRun();
    double total = 0.0;
    for (std::size_t s = 0; s < kStages.size(); ++s) {
      // The stage's screen and errors to "STAGE.SCREEN".
      const bench::ProgramFigures run =
          bench::TimeProgram({(programs / kStages[s]).string()}, kStages[s] + std::string(".SCREEN"));
      if (run.status != 0) {
        std::fprintf(stderr, "round %d: %s ended with status %d (its screen: %s/%s.SCREEN)\n", round + 1, kStages[s],
                     run.status, directory.c_str(), kStages[s]);
        status = 1;
        break;
      }
      walls[s].push_back(run.wallMs);
      peaks[s] = std::max(peaks[s], run.peakKb);
      total += run.wallMs;
    }
    if (status == 0) totals.push_back(total);
  }

  std::printf("The four analysis stages on the benchmark model (%d joints, %d members, %d load cases), %zu rounds\n",
              am::kJoints, am::kMembers, am::kLoadCases, totals.size());
  for (std::size_t s = 0; s < kStages.size(); ++s) {
    std::printf("  %-8s  wall best %7.1f ms  median %7.1f ms   peak RSS %6ld KB\n", kStages[s], bench::Best(walls[s]),
                bench::Median(walls[s]), peaks[s]);
  }
  if (!totals.empty()) {
    const double best = bench::Best(totals);
    std::printf("  run       wall best %7.1f ms  median %7.1f ms   (goal < %.0f ms, each stage < %ld KB)\n", best,
                bench::Median(totals), kGoalMs, kMemoryGoalKb);
    std::printf("  stiffness stage alone %.1f ms of the run's %.1f ms; %.0f times faster than %.0f ms\n",
                bench::Best(walls[0]), best, kReferenceSolverMs / best, kReferenceSolverMs);
  }
  frame::AnalysisCountsRecord c;
  if (status == 0 && bench::ReadAnalysisCounts(c)) {
    std::printf("  KVTMP.G2  NTOT %d  NEQ %d  NBAND %d  NLC %d  NRDOF %d  DENS %.4f;  KVSTIFF.OUT %ju bytes\n", c.NTOT,
                c.NEQ, c.NBAND, c.NLC, c.NTOT - c.IR0 + 1, static_cast<double>(c.DENS),
                static_cast<std::uintmax_t>(fs::file_size("KVSTIFF.OUT")));
  }

  // After a failed round the directory stays, with the stages' screens.
  if (status == 0) {
    bench::RemoveDirectory(directory);
  } else {
    fs::current_path(directory.parent_path());
  }
  return status;
}
