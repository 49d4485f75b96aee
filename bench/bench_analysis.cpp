// Times the four analysis stages of a run, one after the other, on the
// benchmark model of analysis_model.h: wall time and peak resident memory
// of every stage, the run's total beside the stiffness stage alone, and the
// counts the run worked with.
//
// Usage: bench_analysis [directory of the programs [rounds]]; the default
// directory is the build directory above this program's own directory.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench/analysis_model.h"
#include "shared/run_time_error.h"
#include "shared/stiff_records.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace am = frame::analysis_model;

constexpr int kDefaultRounds = 9;
constexpr std::array<const char*, 4> kStages = {"KVSTIFF", "KVLOADS", "KVELIM", "KVFORCES"};
// What the issue measures the run against.
constexpr double kGoalMs = 80.0;
constexpr long kMemoryGoalKb = 64 * 1024;
constexpr double kReferenceSolverMs = 1900.0;

struct StageRun {
  int status = -1;
  double wallMs = 0.0;
  long peakKb = 0;
};

// One stage in the current directory, its screen to "STAGE.SCREEN", with
// nothing on its input; wait4 gives the stage's own peak resident set.
StageRun RunStage(const fs::path& program, const std::string& stage) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  const std::string screen = stage + ".SCREEN";
  posix_spawn_file_actions_addopen(&files, 1, screen.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  const std::string path = program.string();
  std::vector<char> argv0(path.begin(), path.end());
  argv0.push_back('\0');
  char* argv[] = {argv0.data(), nullptr};

  StageRun run;
  pid_t pid = 0;
  const auto start = std::chrono::steady_clock::now();
  const int failed = posix_spawn(&pid, path.c_str(), &files, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&files);
  if (failed != 0) {
    std::fprintf(stderr, "cannot start %s: %s\n", path.c_str(), std::strerror(failed));
    return run;
  }
  int raw = 0;
  rusage usage{};
  if (wait4(pid, &raw, 0, &usage) != pid) return run;
  run.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.peakKb = usage.ru_maxrss;
  return run;
}

// What the last run leaves besides the model: the scratch files, the report
// and the screens.
void ClearRun() {
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::current_path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("KVMOD.", 0) != 0) fs::remove(entry.path());
  }
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}
double Best(const std::vector<double>& values) {
  return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

// Runs work with file units over a console that nobody sees; false after a
// run-time error, which is shown.
template <typename Work>
bool WithUnits(Work work) {
  std::ostringstream screen;
  std::istringstream keys;
  frame::ConsoleUnit console(screen, keys);
  frame::FileUnit units(console);
  try {
    work(units);
  } catch (const frame::RunTimeError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return false;
  }
  return true;
}

fs::path DefaultDirectory(const char* argv0) {
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) self = fs::absolute(argv0);
  return self.parent_path().parent_path();
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path programs = fs::absolute(argc > 1 ? fs::path(argv[1]) : DefaultDirectory(argv[0]));
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultRounds;
  for (const char* stage : kStages) {
    if (!fs::exists(programs / stage)) {
      std::fprintf(stderr, "no program %s\n", (programs / stage).c_str());
      return 2;
    }
  }

  std::string pattern = (fs::temp_directory_path() / "bench-analysis-XXXXXX").string();
  const char* made = ::mkdtemp(pattern.data());
  if (made == nullptr || (fs::current_path(made), !WithUnits(am::WriteAnalysisModel))) return 1;
  const fs::path directory = made;

  std::array<std::vector<double>, kStages.size()> walls;
  std::array<long, kStages.size()> peaks{};
  std::vector<double> totals;
  int status = 0;
  for (int round = 0; round < rounds && status == 0; ++round) {
    ClearRun();
    double total = 0.0;
    for (std::size_t s = 0; s < kStages.size(); ++s) {
      const StageRun run = RunStage(programs / kStages[s], kStages[s]);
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
    std::printf("  %-8s  wall best %7.1f ms  median %7.1f ms   peak RSS %6ld KB\n", kStages[s], Best(walls[s]),
                Median(walls[s]), peaks[s]);
  }
  if (!totals.empty()) {
    const double best = Best(totals);
    std::printf("  run       wall best %7.1f ms  median %7.1f ms   (goal < %.0f ms, each stage < %ld KB)\n", best,
                Median(totals), kGoalMs, kMemoryGoalKb);
    std::printf("  stiffness stage alone %.1f ms of the run's %.1f ms; %.0f times faster than %.0f ms\n",
                Best(walls[0]), best, kReferenceSolverMs / best, kReferenceSolverMs);
  }
  frame::AnalysisCountsRecord c;
  if (status == 0 && WithUnits([&c](frame::FileUnit& units) {
        units.open(5, frame::kAnalysisCountsFile, frame::OpenStatus::Old, frame::FileKind::Unformatted);
        frame::ReadRecord(units.scratch(5), c);
      })) {
    std::printf("  KVTMP.G2  NTOT %d  NEQ %d  NBAND %d  NLC %d  NRDOF %d  DENS %.4f;  KVSTIFF.OUT %ju bytes\n", c.NTOT,
                c.NEQ, c.NBAND, c.NLC, c.NTOT - c.IR0 + 1, static_cast<double>(c.DENS),
                static_cast<std::uintmax_t>(fs::file_size("KVSTIFF.OUT")));
  }

  fs::current_path(directory.parent_path());
  if (status == 0) {
    std::error_code ignored;
    fs::remove_all(directory, ignored);
  }
  return status;
}
