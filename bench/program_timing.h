// What the benchmark programs share: a built program of the suite run and
// timed with its peak resident memory, the build directory it lies in, a
// scratch directory to run it in, file units over an unseen console, and
// the best and median of a set of times.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "shared/file_unit.h"
#include "shared/run_time_error.h"
#include "shared/scratch_record.h"
#include "shared/stiff_records.h"

extern char** environ;

namespace frame::bench {

// How a run went: its exit status (-1 when it did not start or a signal
// ended it), its wall and processor time and its peak resident set.
struct ProgramFigures {
  int status = -1;
  double wallMs = 0.0;
  double cpuMs = 0.0;
  long peakKb = 0;
};

inline double Milliseconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

// Runs command (its first word the program's path) in the current directory
// with nothing on its input, its standard output to outFile and its
// standard error to errFile, or to outFile as well when errFile is empty.
// posix_spawn shares this process's memory until the exec, so the peak
// resident set that wait4 gives is the program's own.
inline ProgramFigures TimeProgram(const std::vector<std::string>& command, const std::string& outFile,
                                  const std::string& errFile = {}) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (errFile.empty()) {
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  std::vector<std::vector<char>> words;
  for (const std::string& word : command) words.emplace_back(word.c_str(), word.c_str() + word.size() + 1);
  std::vector<char*> argv;
  for (std::vector<char>& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  ProgramFigures figures;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    std::fprintf(stderr, "cannot run %s: %s\n", argv[0], std::strerror(failed));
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

// The build directory: the one above the directory of this program.
inline std::filesystem::path BuildDirectory(const char* argv0) {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) self = std::filesystem::absolute(argv0);
  return self.parent_path().parent_path();
}

// A new directory under the temporary directory, named from prefix, made
// the current directory; an empty path when it cannot be made.
inline std::filesystem::path EnterNewDirectory(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return {};
  }
  std::filesystem::current_path(pattern);
  return pattern;
}

// Leaves the directory for the one above it and removes it with all it
// holds.
inline void RemoveDirectory(const std::filesystem::path& directory) {
  std::filesystem::current_path(directory.parent_path());
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
}

inline std::string FileBytes(const std::filesystem::path& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// File units over a console that nobody reads or types on.
struct QuietUnits {
  std::ostringstream screen;
  std::istringstream keys;
  ConsoleUnit console{screen, keys};
  FileUnit units{console};
};

// The one record of "KVTMP.G2" in the current directory, read through the
// record layer; false, with the error shown, when the file is missing or
// does not hold one record of the counts.
inline bool ReadAnalysisCounts(AnalysisCountsRecord& counts) {
  QuietUnits quiet;
  try {
    quiet.units.open(1, kAnalysisCountsFile, OpenStatus::Old, FileKind::Unformatted);
    ReadRecord(quiet.units.scratch(1), counts);
  } catch (const RunTimeError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return false;
  }
  try {
    AnalysisCountsRecord beyond;
    ReadRecord(quiet.units.scratch(1), beyond);
  } catch (const RunTimeError& error) {
    if (error.code() == code::kEndOfFile) return true;
    std::fprintf(stderr, "%s\n", error.what());
    return false;
  }
  std::fprintf(stderr, "%s holds more than one record\n", kAnalysisCountsFile);
  return false;
}

inline double Best(const std::vector<double>& values) {
  return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

}  // namespace frame::bench
