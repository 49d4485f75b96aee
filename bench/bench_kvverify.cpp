// Times the model check with its band optimiser (every start joint tried) on
// the full-capacity model, run in process from a fresh joint file each
// round, and shows the band before and after the renumbering.
//
// Usage: bench_kvverify [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/program_timing.h"
#include "models/capacity_model.h"
#include "shared/program_stop.h"
#include "verify/model_check.h"

namespace {

namespace fs = std::filesystem;
namespace bench = frame::bench;

constexpr int kDefaultRounds = 11;
constexpr double kGoalMs = 200.0;

// The value of one labelled statistics line of "ERRORS.FEA".
std::string Statistic(const std::string& label) {
  const std::string errors = bench::FileBytes(frame::verify::kErrorFile);
  const std::size_t at = errors.find(label + " =");
  if (at == std::string::npos) return "?";
  const std::size_t start = at + label.size() + 2;
  std::string value = errors.substr(start, errors.find('\r', start) - start);
  value.erase(0, value.find_first_not_of(' '));
  return value;
}

// Runs a body as a program of the suite in this process, its console
// unread; its exit status.
int RunCheckOn(const frame::ProgramBody& body) {
  bench::QuietUnits quiet;
  std::ostringstream err;
  const int status = frame::RunProgram(frame::BatchProgram("KVVERIFY"), quiet.units, body, err);
  if (status != 0) std::fprintf(stderr, "%s", err.str().c_str());
  return status;
}

// One run of the model check; its exit status and wall time.
int RunCheck(double& wallMs) {
  const auto start = std::chrono::steady_clock::now();
  const int status = RunCheckOn(frame::verify::ModelCheckMain);
  wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
  const fs::path directory = bench::EnterNewDirectory("bench-kvverify");
  if (directory.empty()) return 1;
  if (RunCheckOn(frame::capacity_model::WriteCapacityModel) != 0) return 1;
  const std::string entryOrder = bench::FileBytes(frame::kJointFile);

  std::vector<double> walls;
  int status = 0;
  std::string bandBefore;
  for (int round = 0; round < rounds && status == 0; ++round) {
    std::ofstream(frame::kJointFile, std::ios::binary) << entryOrder;
    double ms = 0.0;
    status = RunCheck(ms);
    walls.push_back(ms);
    bandBefore = Statistic("BANDWIDTH");
  }
  // One more check reads the renumbered file and reports its band.
  double ms = 0.0;
  if (status == 0) status = RunCheck(ms);
  const std::string bandAfter = status == 0 ? Statistic("BANDWIDTH") : "?";

  std::printf("KVVERIFY in process on the capacity model (%d joints, %d members), %zu runs\n",
              frame::capacity_model::kJoints, frame::capacity_model::kMembers, walls.size());
  for (std::size_t i = 0; i < walls.size(); ++i) std::printf("  run %zu: wall %7.1f ms\n", i + 1, walls[i]);
  if (!walls.empty()) {
    std::printf("wall time     best %7.1f ms   median %7.1f ms   (goal < %.0f ms)\n", bench::Best(walls),
                bench::Median(walls), kGoalMs);
  }
  std::printf("band          %s in entry order, %s after the renumbering\n", bandBefore.c_str(), bandAfter.c_str());

  bench::RemoveDirectory(directory);
  return status;
}
