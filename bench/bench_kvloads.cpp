// Times the load stage on the full-capacity model with six heavy load cases
// (gravity in every case, several hundred span loads each): the built
// program as a process, and the stage in process; then, where strace is at
// hand, counts the system calls made on "KVTMP.SHR" against the number of
// fixed-end force updates.
//
// Usage: bench_kvloads [build directory [rounds]]; the default directory is
// the one above this program's own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/capacity_model.h"
#include "loads/load_stage.h"
#include "shared/loads_records.h"
#include "shared/run_time_error.h"
#include "shared/scratch_record.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDefaultRounds = 9;

double Ms(const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; }

struct Figures {
  int status = -1;
  double wall = 0.0, cpu = 0.0;
  long peakKb = 0;
};

// Runs a command (argv[0] a path) with its output to files in the current
// directory and the given prefix.
Figures Run(const std::vector<std::string>& command, const std::string& prefix) {
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  Figures f;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen("/dev/null", "r", stdin) || !std::freopen((prefix + ".OUT").c_str(), "w", stdout) ||
        !std::freopen((prefix + ".ERR").c_str(), "w", stderr)) {
      _exit(126);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  int raw = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &raw, 0, &usage) != pid) return f;
  f.wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  f.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  f.cpu = Ms(usage.ru_utime) + Ms(usage.ru_stime);
  f.peakKb = usage.ru_maxrss;
  return f;
}

void RemoveOutputs() {
  fs::remove(frame::kLoadVectorFile);
  fs::remove(frame::kFixedEndForceFile);
}

// The stage in this process, on units over a console that nobody reads.
double RunInProcess() {
  std::ostringstream screen;
  std::istringstream keys;
  frame::ConsoleUnit console(screen, keys);
  frame::FileUnit units(console);
  const auto start = std::chrono::steady_clock::now();
  frame::loads::LoadStageMain(units);
  units.closeAll();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// How many read-add-writes of "KVTMP.SHR" the model asks for: one per span
// load, and one per transverse self-weight part of a member with weight.
long FixedEndUpdates(const frame::Model& model) {
  std::ostringstream screen;
  std::istringstream keys;
  frame::ConsoleUnit console(screen, keys);
  frame::FileUnit units(console);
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
  const Figures f = Run({strace, "-qq", "-o", "SHR.TRACE", program}, "TRACE");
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
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  const fs::path build =
      fs::absolute(argc > 1 ? fs::path(argv[1]) : (error ? fs::path(".") : self.parent_path().parent_path()));
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultRounds;
  const std::string stiff = (build / "KVSTIFF").string(), loads = (build / "KVLOADS").string();
  for (const std::string& program : {stiff, loads}) {
    if (!fs::exists(program)) {
      std::fprintf(stderr, "no program %s\n", program.c_str());
      return 2;
    }
  }

  std::string pattern = (fs::temp_directory_path() / "bench-kvloads-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path directory = pattern;
  fs::current_path(directory);
  const frame::Model model = frame::capacity_model::HeavyLoadsModel();
  int status = 0;
  try {
    {
      std::ostringstream screen;
      std::istringstream keys;
      frame::ConsoleUnit console(screen, keys);
      frame::FileUnit units(console);
      frame::WriteModel(units, model);
    }
    const Figures stiffRun = Run({stiff}, "KVSTIFF");
    if (stiffRun.status != 0) {
      std::fprintf(stderr, "%s ended with status %d\n", stiff.c_str(), stiffRun.status);
      return 1;
    }

    std::vector<Figures> runs;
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
      std::printf("  run %zu: wall %6.1f ms  cpu %6.1f ms  peak RSS %6ld KB\n", i + 1, runs[i].wall, runs[i].cpu,
                  runs[i].peakKb);
      walls.push_back(runs[i].wall);
    }
    std::sort(walls.begin(), walls.end());
    std::sort(inProcess.begin(), inProcess.end());
    if (!walls.empty()) {
      std::printf("process wall  best %6.1f ms  median %6.1f ms   (goal < 30 ms; KVSTIFF took %.1f ms)\n",
                  walls.front(), walls[walls.size() / 2], stiffRun.wall);
    }
    if (!inProcess.empty()) {
      std::printf("in process    best %6.1f ms  median %6.1f ms\n", inProcess.front(), inProcess[inProcess.size() / 2]);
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

  fs::current_path(directory.parent_path());
  std::error_code ignored;
  fs::remove_all(directory, ignored);
  return status;
}
