// Times the built stiffness stage on the full-capacity model: wall time and
// peak resident memory of each run, and the counts the stage wrote; then
// the time that writing the same scratch bytes through the page cache
// takes, the floor that the stage's file work is measured against.
//
// Usage: bench_kvstiff [path of KVSTIFF [rounds]]; the default program (also
// for an empty path) is KVSTIFF in the build directory above this program's
// own directory.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/capacity_model.h"
#include "shared/run_time_error.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kDefaultRounds = 7;
constexpr const char* kScreenFile = "KVSTIFF.SCREEN";

// The twelve values of "KVTMP.G2" as the stage wrote them.
struct StageCounts {
  std::int32_t NTOT = 0, NSTIFF = 0, NBAND = 0, IR0 = 0, NLC = 0, NEQ = 0, IFLAG0 = 0, ISOLVE = 0, IS0 = 0, N99 = 0,
               NZL = 0;
  float DENS = 0.0f;
};

// Reads "KVTMP.G2": the start byte 0x4B, one block of 48 bytes framed by its
// length byte 0x30 on both sides, then the end mark 0x82.
bool ReadStageCounts(StageCounts& counts) {
  std::FILE* file = std::fopen("KVTMP.G2", "rb");
  if (file == nullptr) return false;
  std::array<unsigned char, 52> bytes{};
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  const bool atEnd = std::fgetc(file) == EOF;
  std::fclose(file);
  if (got != bytes.size() || !atEnd || bytes[0] != 0x4B || bytes[1] != 0x30 || bytes[50] != 0x30 || bytes[51] != 0x82) {
    return false;
  }
  std::int32_t* fields[] = {&counts.NTOT,   &counts.NSTIFF, &counts.NBAND, &counts.IR0, &counts.NLC, &counts.NEQ,
                            &counts.IFLAG0, &counts.ISOLVE, &counts.IS0,   &counts.N99, &counts.NZL};
  std::size_t at = 2;
  for (std::int32_t* field : fields) {
    std::memcpy(field, bytes.data() + at, 4);
    at += 4;
  }
  std::memcpy(&counts.DENS, bytes.data() + at, 4);
  return true;
}

// The band the stage showed on its screen line "... PROBLEM NBAND ...".
std::string ShownBand() {
  std::FILE* file = std::fopen(kScreenFile, "rb");
  if (file == nullptr) return "?";
  std::string screen;
  char buffer[512];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) screen.append(buffer, n);
  std::fclose(file);
  const std::size_t mark = screen.find(" PROBLEM NBAND");
  if (mark == std::string::npos) return "?";
  std::size_t start = screen.rfind('\n', mark);
  start = start == std::string::npos ? 0 : start + 1;
  std::string number = screen.substr(start, mark - start);
  number.erase(0, number.find_first_not_of(' '));
  return number;
}

void RemoveScratchFiles() {
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::current_path())) {
    if (entry.path().filename().string().rfind("KVTMP.", 0) == 0) fs::remove(entry.path());
  }
}

struct RunFigures {
  int status = -1;
  double wallMs = 0.0;
  double cpuMs = 0.0;
  long peakKb = 0;
};

// The scratch files a run left, name and bytes.
std::vector<std::pair<std::string, std::string>> ScratchFiles() {
  std::vector<std::pair<std::string, std::string>> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::current_path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("KVTMP.", 0) != 0) continue;
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (file == nullptr) continue;
    std::string bytes;
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    std::fclose(file);
    files.emplace_back(name, std::move(bytes));
  }
  return files;
}

// Best time of writing the files anew in a directory of their own, 64 KiB
// at a time, each file created, written and closed as the stage does.
double WriteThroughPageCache(const std::vector<std::pair<std::string, std::string>>& files, int rounds) {
  const fs::path directory = fs::current_path() / "write-reference";
  double best = 0.0;
  for (int round = 0; round < rounds; ++round) {
    fs::remove_all(directory);
    fs::create_directory(directory);
    const auto start = std::chrono::steady_clock::now();
    for (const auto& [name, bytes] : files) {
      const int fd = ::open((directory / name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd < 0) return -1.0;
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
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (round == 0 || ms < best) best = ms;
  }
  fs::remove_all(directory);
  return best;
}

double Milliseconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

// Runs the program in the current directory with no input, its screen to
// kScreenFile; posix_spawn shares this process's memory until the exec, so
// the child's peak resident set is its own.
RunFigures RunStage(const std::string& program) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, kScreenFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "KVSTIFF.ERR", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char> name(program.begin(), program.end());
  name.push_back('\0');
  char* argv[] = {name.data(), nullptr};

  RunFigures figures;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    std::fprintf(stderr, "cannot run %s: %s\n", program.c_str(), std::strerror(spawned));
    return figures;
  }
  int raw = 0;
  rusage usage{};
  if (wait4(pid, &raw, 0, &usage) != pid) return figures;
  figures.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  figures.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  figures.cpuMs = Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime);
  figures.peakKb = usage.ru_maxrss;
  return figures;
}

std::string DefaultProgram(const char* argv0) {
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) self = fs::absolute(argv0);
  return (self.parent_path().parent_path() / "KVSTIFF").string();
}

}  // namespace

int main(int argc, char** argv) {
  const bool named = argc > 1 && argv[1][0] != '\0';
  const std::string program = fs::absolute(named ? fs::path(argv[1]) : fs::path(DefaultProgram(argv[0]))).string();
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultRounds;
  if (!fs::exists(program)) {
    std::fprintf(stderr, "no program %s\n", program.c_str());
    return 2;
  }

  std::string pattern = (fs::temp_directory_path() / "bench-kvstiff-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path directory = pattern;
  fs::current_path(directory);
  {
    std::ostringstream screen;
    std::istringstream keys;
    frame::ConsoleUnit console(screen, keys);
    frame::FileUnit units(console);
    try {
      frame::capacity_model::WriteCapacityModel(units);
    } catch (const frame::RunTimeError& error) {
      std::fprintf(stderr, "writing the model failed: %s\n", error.what());
      return 1;
    }
  }

  std::vector<RunFigures> runs;
  int status = 0;
  for (int round = 0; round < rounds; ++round) {
    RemoveScratchFiles();
    const RunFigures figures = RunStage(program);
    runs.push_back(figures);
    if (figures.status != 0) {
      std::fprintf(stderr, "round %d: %s ended with status %d\n", round + 1, program.c_str(), figures.status);
      status = 1;
      break;
    }
  }

  StageCounts counts;
  const bool countsRead = status == 0 && ReadStageCounts(counts);
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);

  std::vector<double> walls;
  long peakKb = 0;
  for (const RunFigures& r : runs) {
    walls.push_back(r.wallMs);
    peakKb = std::max(peakKb, r.peakKb);
  }
  std::sort(walls.begin(), walls.end());
  std::printf("%s on the capacity model (%d joints, %d members), %zu runs\n", program.c_str(),
              frame::capacity_model::kJoints, frame::capacity_model::kMembers, runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    std::printf("  run %zu: wall %7.1f ms  cpu %7.1f ms  peak RSS %6ld KB  status %d\n", i + 1, runs[i].wallMs,
                runs[i].cpuMs, runs[i].peakKb, runs[i].status);
  }
  if (!walls.empty()) {
    std::printf("wall time     best %7.1f ms   median %7.1f ms   (goal < 100 ms)\n", walls.front(),
                walls[walls.size() / 2]);
  }
  std::printf("peak RSS      %ld KB per run, %ld KB over all children   (goal < 65536 KB)\n", peakKb,
              children.ru_maxrss);
  if (countsRead) {
    std::printf(
        "KVTMP.G2      NTOT %d  NSTIFF %d  NBAND %d  IR0 %d  NLC %d  NEQ %d  IFLAG0 %d  ISOLVE %d  IS0 %d  "
        "N99 %d  NZL %d  DENS %.4f\n",
        counts.NTOT, counts.NSTIFF, counts.NBAND, counts.IR0, counts.NLC, counts.NEQ, counts.IFLAG0, counts.ISOLVE,
        counts.IS0, counts.N99, counts.NZL, static_cast<double>(counts.DENS));
    std::printf("              NRDOF %d  (screen line NBAND %s)\n", counts.NTOT - counts.IR0 + 1, ShownBand().c_str());
  } else if (status == 0) {
    std::fprintf(stderr, "KVTMP.G2 is missing or not one record of twelve values\n");
    status = 1;
  }

  if (status == 0 && !walls.empty()) {
    const auto files = ScratchFiles();
    std::size_t bytes = 0;
    for (const auto& file : files) bytes += file.second.size();
    const double write = WriteThroughPageCache(files, rounds);
    if (write > 0.0) {
      std::printf("the same %zu bytes in %zu files written through the page cache: best %.1f ms\n", bytes, files.size(),
                  write);
      std::printf("stage / write best %.1fx   median %.1fx   (goal <= 3x)\n", walls.front() / write,
                  walls[walls.size() / 2] / write);
    }
  }

  fs::current_path(directory.parent_path());
  std::error_code ignored;
  fs::remove_all(directory, ignored);
  return status;
}
