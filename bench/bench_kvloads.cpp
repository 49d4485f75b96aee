// Times the load stage on the full-capacity model with six heavy load cases
// (gravity in every case, several hundred span loads each): the built
// program as a process, and the stage in process; then, where strace is at
// hand, counts the system calls made on "KVTMP.SHR" against the number of
// fixed-end force updates.
//
// Usage: bench_kvloads [build directory [rounds]]; the default directory is
// the one above this program's own.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/program_timing.h"
#include "loads/load_stage.h"
#include "models/capacity_model.h"
#include "shared/loads_records.h"
#include "shared/run_time_error.h"
#include "shared/scratch_record.h"

namespace {

namespace fs = std::filesystem;
namespace bench = frame::bench;

constexpr int kDefaultRounds = 9;

// Runs a command (its first word a path) with its output to the files
// prefix.OUT and prefix.ERR in the current directory.
bench::ProgramFigures Run(const std::vector<std::string>& command, const std::string& prefix) {
  return bench::TimeProgram(command, prefix + ".OUT", prefix + ".ERR");
}

void RemoveOutputs() {
  fs::remove(frame::kLoadVectorFile);
  fs::remove(frame::kFixedEndForceFile);
}

// The stage in this process, on units over a console that nobody reads.
double RunInProcess() {
  bench::QuietUnits quiet;
  frame::FileUnit& units = quiet.units;
  const auto start = std::chrono::steady_clock::now();
  frame::loads::LoadStageMain(units);
  units.closeAll();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// How many read-add-writes of "KVTMP.SHR" the model asks for: one per span
// load, and one per transverse self-weight part of a member with weight.
long FixedEndUpdates(const frame::Model& model) {
  bench::QuietUnits quiet;
  frame::FileUnit& units = quiet.units;
  units.open(1, frame::kMemberGeometryFile, frame::OpenStatus::Old, frame::FileKind::Unformatted);
  std::vector<frame::MemberGeometryRecord> members(model.members.size());
  for (frame::MemberGeometryRecord& m : members) ReadRecord(units.scratch(1), m);
  long updates = 0;
  for (const frame::LoadCase& lc : model.loadCases) {
    updates += static_cast<long>(lc.spanLoads.size());
    const float g[3] = {lc.gravity.GX, lc.gravity.GY, lc.gravity.GZ};
    for (const frame::MemberGeometryRecord& m : members) {
      if (m.XL == 0.0f) continue;
      for (const std::size_t axis : {3u, 6u}) {
        float s = 0.0f;
        for (std::size_t i = 0; i < 3; ++i) {
          if (g[i] != 0.0f) s = static_cast<float>(s + static_cast<double>(m.R[axis + i]) * m.W * g[i]);
        }
        if (s != 0.0f) ++updates;
      }
    }
  }
  return updates;
}

// The system calls of a run on "KVTMP.SHR", from its open to its close, by
// strace; -1 without it.
long SystemCallsOnFixedEndFile(const std::string& program) {
  const std::string strace = "/usr/bin/strace";
  if (!fs::exists(strace)) return -1;
  RemoveOutputs();
  const bench::ProgramFigures f = Run({strace, "-qq", "-o", "SHR.TRACE", program}, "TRACE");
  if (f.status != 0) return -1;
  std::ifstream trace("SHR.TRACE");
  long calls = 0;
  std::string fd;  // the file's descriptor while it is open
  for (std::string line; std::getline(trace, line);) {
    if (fd.empty()) {
      const std::size_t result = line.rfind(" = ");
      if (line.find(std::string("\"") + frame::kFixedEndForceFile + "\"") == std::string::npos ||
          result == std::string::npos) {
        continue;
      }
      fd = line.substr(result + 3);
      ++calls;
      continue;
    }
    const std::size_t open = line.find('(');
    if (open == std::string::npos) continue;
    const std::string first = line.substr(open + 1, fd.size() + 1);
    if (first != fd + "," && first != fd + ")") continue;
    ++calls;
    if (line.rfind("close(", 0) == 0) break;
  }
  return calls;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path build = fs::absolute(argc > 1 ? fs::path(argv[1]) : bench::BuildDirectory(argv[0]));
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultRounds;
  const std::string stiff = (build / "KVSTIFF").string(), loads = (build / "KVLOADS").string();
  for (const std::string& program : {stiff, loads}) {
    if (!fs::exists(program)) {
      std::fprintf(stderr, "no program %s\n", program.c_str());
      return 2;
    }
  }

  const fs::path directory = bench::EnterNewDirectory("bench-kvloads");
  if (directory.empty()) return 1;
  const frame::Model model = frame::capacity_model::HeavyLoadsModel();
  int status = 0;
  try {
    {
      bench::QuietUnits quiet;
      frame::WriteModel(quiet.units, model);
    }
    const bench::ProgramFigures stiffRun = Run({stiff}, "KVSTIFF");
    if (stiffRun.status != 0) {
      std::fprintf(stderr, "%s ended with status %d\n", stiff.c_str(), stiffRun.status);
      return 1;
    }

    std::vector<bench::ProgramFigures> runs;
    for (int round = 0; round < rounds && status == 0; ++round) {
      RemoveOutputs();
      runs.push_back(Run({loads}, "KVLOADS"));
      if (runs.back().status != 0) {
        std::fprintf(stderr, "round %d: %s ended with status %d\n", round + 1, loads.c_str(), runs.back().status);
        status = 1;
      }
    }
    std::vector<double> inProcess;
    for (int round = 0; round < rounds && status == 0; ++round) {
      RemoveOutputs();
      inProcess.push_back(RunInProcess());
    }

    const std::size_t NLC = model.loadCases.size(), NM = model.members.size(), NTOT = 6 * model.joints.size();
    const auto pldSize = fs::file_size(frame::kLoadVectorFile), shrSize = fs::file_size(frame::kFixedEndForceFile);
    const bool sizesRight =
        pldSize == NLC * (NTOT + 6) * 6 + 2 && shrSize == NLC * NM * frame::kFixedEndForceRecordLength;
    const long updates = FixedEndUpdates(model);
    const long calls = status == 0 ? SystemCallsOnFixedEndFile(loads) : -1;

    std::printf("%s on the capacity model: %zu joints, %zu members, %zu load cases with gravity\n", loads.c_str(),
                model.joints.size(), NM, NLC);
    for (std::size_t c = 0; c < NLC; ++c) {
      std::printf("  case %zu: %4zu span loads, %3zu joint loads  %s\n", c + 1, model.loadCases[c].spanLoads.size(),
                  model.loadCases[c].nodalLoads.size(), model.loadCases[c].LCTITLE.c_str());
    }
    std::vector<double> walls;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      std::printf("  run %zu: wall %6.1f ms  cpu %6.1f ms  peak RSS %6ld KB\n", i + 1, runs[i].wallMs, runs[i].cpuMs,
                  runs[i].peakKb);
      walls.push_back(runs[i].wallMs);
    }
    if (!walls.empty()) {
      std::printf("process wall  best %6.1f ms  median %6.1f ms   (goal < 30 ms; KVSTIFF took %.1f ms)\n",
                  bench::Best(walls), bench::Median(walls), stiffRun.wallMs);
    }
    if (!inProcess.empty()) {
      std::printf("in process    best %6.1f ms  median %6.1f ms\n", bench::Best(inProcess), bench::Median(inProcess));
    }
    std::printf("files         KVTMP.PLD %ju bytes, KVTMP.SHR %ju bytes: %s\n", static_cast<std::uintmax_t>(pldSize),
                static_cast<std::uintmax_t>(shrSize), sizesRight ? "as expected" : "NOT the expected sizes");
    if (calls >= 0) {
      std::printf("KVTMP.SHR     %ld system calls for %ld record updates and %zu zero-filled records\n", calls, updates,
                  NLC * NM);
    } else {
      std::printf("KVTMP.SHR     %ld record updates (no strace here to count system calls)\n", updates);
    }
    if (!sizesRight) status = 1;
  } catch (const frame::RunTimeError& failure) {
    std::fprintf(stderr, "run-time error F%d on %s\n", failure.code(), failure.unitName().c_str());
    status = 1;
  }

  bench::RemoveDirectory(directory);
  return status;
}
