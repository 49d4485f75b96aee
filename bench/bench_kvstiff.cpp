// Times the built stiffness stage on the full-capacity model: wall time and
// peak resident memory of each run, and the counts the stage wrote; then
// the time that writing the same scratch bytes through the page cache
// takes, the floor that the stage's file work is measured against.
//
// Usage: bench_kvstiff [path of KVSTIFF [rounds]]; the default program (also
// for an empty path) is KVSTIFF in the build directory above this program's
// own directory.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/program_timing.h"
#include "models/capacity_model.h"
#include "shared/run_time_error.h"

namespace {

namespace fs = std::filesystem;
namespace bench = frame::bench;

constexpr int kDefaultRounds = 7;
constexpr const char* kScreenFile = "KVSTIFF.SCREEN";

// The band the stage showed on its screen line "... PROBLEM NBAND ...".
std::string ShownBand() {
  // A question mark stands for a value that could not be found; it is only printed, so it does not
  // fail the benchmark.
  if (!fs::exists(kScreenFile)) return "?";
  const std::string screen = bench::FileBytes(kScreenFile);
  const std::size_t mark = screen.find(" PROBLEM NBAND");
  if (mark == std::string::npos) return "?";
  // Takes the text from the start of the line to the mark. Without an earlier line break the line
  // starts at 0. A line "    174 PROBLEM NBAND" gives "    174", and "174" once the leading blanks
  // are erased.
  std::size_t start = screen.rfind('\n', mark);
  start = start == std::string::npos ? 0 : start + 1;
  std::string number = screen.substr(start, mark - start);
  number.erase(0, number.find_first_not_of(' '));
  return number;
}

void RemoveScratchFiles() {
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::current_path())) {
    // Searching backwards from position 0 can match only at the start of the name, so this is a
    // prefix test. Files with other names stay for the next run.
    if (entry.path().filename().string().rfind("KVTMP.", 0) == 0) fs::remove(entry.path());
  }
}

// The scratch files a run left, name and bytes.
std::vector<std::pair<std::string, std::string>> ScratchFiles() {
  // The contents are held in memory so that the write timing later includes no reading.
  std::vector<std::pair<std::string, std::string>> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::current_path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("KVTMP.", 0) == 0) files.emplace_back(name, bench::FileBytes(name));
  }
  return files;
}

// Best time of writing the files anew in a directory of their own, 64 KiB
// at a time, each file created, written and closed as the stage does.
double WriteThroughPageCache(const std::vector<std::pair<std::string, std::string>>& files, int rounds) {
  const fs::path directory = fs::current_path() / "write-reference";
  double best = 0.0;
  for (int round = 0; round < rounds; ++round) {
    // A new directory each round, made before the clock starts. With O_EXCL, a file left from the
    // round before would make the open fail.
    fs::remove_all(directory);
    fs::create_directory(directory);
    const auto start = std::chrono::steady_clock::now();
    for (const auto& [name, bytes] : files) {
      const int fd = ::open((directory / name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd < 0) return -1.0;
      // write may take less than it was offered, so the position advances by what it really took.
      // 100,000 bytes go as 65,536 and 34,464 when both writes are complete; an empty file is only
      // created and closed.
      for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t put = ::write(fd, bytes.data() + at, std::min<std::size_t>(1 << 16, bytes.size() - at));
        if (put <= 0) {
          ::close(fd);
          return -1.0;
        }
        at += static_cast<std::size_t>(put);
      }
      ::close(fd);
    }
    // Nothing forces the data to the disk before the clock is read, so this is the time of handing
    // it to the system.
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The first round always sets the best time, since the initial 0 would otherwise beat every
    // measurement.
    if (round == 0 || ms < best) best = ms;
  }
  fs::remove_all(directory);
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  // An empty first argument lets the caller give the number of rounds and still use the default
  // program.
  const bool named = argc > 1 && argv[1][0] != '\0';
  // Made absolute before the benchmark enters its new directory, where a relative path would point
  // elsewhere.
  const std::string program =
      fs::absolute(named ? fs::path(argv[1]) : bench::BuildDirectory(argv[0]) / "KVSTIFF").string();
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultRounds;
  if (!fs::exists(program)) {
    std::fprintf(stderr, "no program %s\n", program.c_str());
    return 2;
  }

  const fs::path directory = bench::EnterNewDirectory("bench-kvstiff");
  if (directory.empty()) return 1;
  {
    bench::QuietUnits quiet;
    try {
      frame::capacity_model::WriteCapacityModel(quiet.units);
    } catch (const frame::RunTimeError& error) {
      std::fprintf(stderr, "writing the model failed: %s\n", error.what());
      return 1;
    }
  }

  std::vector<bench::ProgramFigures> runs;
  int status = 0;
  for (int round = 0; round < rounds; ++round) {
    // Clearing before the run, not after it, leaves the scratch files of the last round for the
    // counts and the write comparison below.
    RemoveScratchFiles();
    const bench::ProgramFigures figures = bench::TimeProgram({program}, kScreenFile, "KVSTIFF.ERR");
    // Stored before the status is checked, so that a failed run also appears in the list, with its
    // status.
    runs.push_back(figures);
    if (figures.status != 0) {
      std::fprintf(stderr, "round %d: %s ended with status %d\n", round + 1, program.c_str(), figures.status);
      status = 1;
      break;
    }
  }

  frame::AnalysisCountsRecord counts;
  // After a failed run the file is not read at all, since its counts might be incomplete.
  const bool countsRead = status == 0 && bench::ReadAnalysisCounts(counts);
  // For children, the peak is that of the largest one waited for, not a sum, so it can stand
  // beside the largest peak of the single runs. It must be read after the runs.
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);

  std::vector<double> walls;
  long peakKb = 0;
  for (const bench::ProgramFigures& r : runs) {
    walls.push_back(r.wallMs);
    peakKb = std::max(peakKb, r.peakKb);
  }
  std::printf("%s on the capacity model (%d joints, %d members), %zu runs\n", program.c_str(),
              frame::capacity_model::kJoints, frame::capacity_model::kMembers, runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    std::printf("  run %zu: wall %7.1f ms  cpu %7.1f ms  peak RSS %6ld KB  status %d\n", i + 1, runs[i].wallMs,
                runs[i].cpuMs, runs[i].peakKb, runs[i].status);
  }
  if (!walls.empty()) {
    std::printf("wall time     best %7.1f ms   median %7.1f ms   (goal < 100 ms)\n", bench::Best(walls),
                bench::Median(walls));
  }
  std::printf("peak RSS      %ld KB per run, %ld KB over all children   (goal < 65536 KB)\n", peakKb,
              children.ru_maxrss);
  if (countsRead) {
    std::printf(
        "KVTMP.G2      NTOT %d  NSTIFF %d  NBAND %d  IR0 %d  NLC %d  NEQ %d  IFLAG0 %d  ISOLVE %d  IS0 %d  "
        "N99 %d  NZL %d  DENS %.4f\n",
        counts.NTOT, counts.NSTIFF, counts.NBAND, counts.IR0, counts.NLC, counts.NEQ, counts.IFLAG0, counts.ISOLVE,
        counts.IS0, counts.N99, counts.NZL, static_cast<double>(counts.DENS));
    // Counts from IR0 to NTOT with both ends included: NTOT 600 and IR0 589 would give 12. The
    // band from the screen is shown as a second source for the NBAND of the file.
    std::printf("              NRDOF %d  (screen line NBAND %s)\n", counts.NTOT - counts.IR0 + 1, ShownBand().c_str());
  } else if (status == 0) {
    std::fprintf(stderr, "KVTMP.G2 is missing or not one record of twelve values\n");
    status = 1;
  }

  // Tests the status again because unreadable counts may just have set it.
  if (status == 0 && !walls.empty()) {
    const auto files = ScratchFiles();
    std::size_t bytes = 0;
    for (const auto& file : files) bytes += file.second.size();
    const double write = WriteThroughPageCache(files, rounds);
    // A failed write gives -1, and a time of 0 could not be divided by. Either way the comparison
    // is left out and the exit status does not change.
    if (write > 0.0) {
      std::printf("the same %zu bytes in %zu files written through the page cache: best %.1f ms\n", bytes, files.size(),
                  write);
      // Both ratios divide by the best write time: a best run of 50 ms and a median of 60 ms
      // against 25 ms give 2.0x and 2.4x.
      std::printf("stage / write best %.1fx   median %.1fx   (goal <= 3x)\n", bench::Best(walls) / write,
                  bench::Median(walls) / write);
    }
  }

  bench::RemoveDirectory(directory);
  return status;
}
