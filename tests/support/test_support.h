// Helpers for tests: a fresh scratch directory as the current directory,
// reading a file's bytes, running a built program of the suite, and the
// texts a program shows at its start, its stop and a run-time error.
#pragma once

#include <fcntl.h>
#include <fenv.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "shared/file_unit.h"
#include "shared/run_time_error.h"

namespace frame::test_support {

// Makes a fresh empty directory the current directory for one test.
class ScratchDirectory {
 public:
  ScratchDirectory() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "frame-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
    std::filesystem::current_path(path_);
  }
  ~ScratchDirectory() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

// Concatenates trivially copyable values into the bytes of one record.
template <typename... T>
std::vector<std::byte> PackValues(const T&... values) {
  std::vector<std::byte> bytes((sizeof(T) + ... + 0));
  std::size_t at = 0;
  ((std::memcpy(bytes.data() + at, &values, sizeof(T)), at += sizeof(T)), ...);
  return bytes;
}

inline std::string FileBytes(const std::filesystem::path& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

// A stage's screen: the colour record first, and the normal stop at the end.
inline constexpr const char* kColourRecord = "\x1b[44;37;1m\r\n";
inline constexpr const char* kStopText = "Stop - Program terminated.\r\n\r\n";

// The fatal error report that a program writes on its standard error for a
// run-time error: the code, the statement and the unit, then the message.
inline std::string RunTimeErrorReport(int code, const std::string& statement, const std::string& unit) {
  return "\r\nrun-time error F" + std::to_string(code) + ": " + statement + "(" + unit + ")\r\n- " +
         std::string(MessageForCode(code)) + "\r\n";
}

// File units over a console that nobody reads or types on.
struct QuietUnits {
  std::ostringstream out;
  std::istringstream in;
  ConsoleUnit console{out, in};
  FileUnit units{console};
};

// Leaves in the scratch directory a file that only its owner's group and
// others may read, the directory itself open to everyone.
inline void WriteReadOnlyFile(const ScratchDirectory& dir, const std::filesystem::path& name,
                              const std::string& bytes) {
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  WriteFile(name, bytes);
  std::filesystem::permissions(name, std::filesystem::perms::owner_read | std::filesystem::perms::others_read);
}

// Runs work on quiet units, which exits with a code of its own when what it
// reads is wrong; exits 0 when work ends in the run-time error expected, 1
// when it ends otherwise.
template <typename Work>
[[noreturn]] void ExitZeroWhenItEndsIn(int expected, Work work) {
  QuietUnits quiet;
  int code = 0;
  try {
    work(quiet.units);
  } catch (const RunTimeError& error) {
    code = error.code();
    std::fputs(error.what(), stderr);
  }
  std::exit(code == expected ? 0 : 1);
}

// The same as a user who may only read the files (nobody, where the tests
// run as root), expecting a write refused as access denied.
template <typename Work>
[[noreturn]] void ExitZeroWhenWriteIsDenied(Work work) {
  if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::exit(2);
  ExitZeroWhenItEndsIn(code::kWriteAccessDenied, work);
}

// What a program run left: its exit status and its two output streams.
struct ProgramRun {
  int status = -1;  // the exit status; -1 when a signal ended the program
  int signal = 0;   // the signal that ended it, 0 when it exited
  std::string out;
  std::string err;
};

// Where a built program's standard output or standard error goes.
enum class StandardOutput {
  Captured,  // a file, read back into ProgramRun::out or ProgramRun::err
  Full,      // the device that refuses every write as the disk being full
  Closed,    // no descriptor at all
  Unread,    // a pipe whose reading end is already closed
};

// How a built program is started besides its standard input.
struct RunSettings {
  StandardOutput out = StandardOutput::Captured;
  StandardOutput err = StandardOutput::Captured;
  // Limits set in the program's process before it starts, such as
  // {RLIMIT_FSIZE, 1024}: both the soft and the hard limit.
  std::vector<std::pair<int, rlim_t>> limits;
};

// Runs a built program of the suite in the current directory with the given
// standard input.
inline ProgramRun RunBuiltProgram(const std::string& name, const std::string& input = {},
                                  const RunSettings& settings = {}) {
  WriteFile(".stdin", input);
  const std::string path = std::string(FRAME_BIN_DIR) + "/" + name;
  std::vector<rlimit> limits;
  for (const auto& [resource, value] : settings.limits) limits.push_back({value, value});
  const pid_t child = ::fork();
  if (child == 0) {
    // Only calls that are safe between fork and exec.
    auto connect = [](const char* file, int flags, int fd) {
      const int opened = ::open(file, flags, 0666);
      if (opened < 0 || ::dup2(opened, fd) < 0) ::_exit(126);
      ::close(opened);
    };
    auto output = [&connect](StandardOutput how, const char* file, int fd) {
      switch (how) {
        case StandardOutput::Captured: connect(file, O_WRONLY | O_CREAT | O_TRUNC, fd); break;
        case StandardOutput::Full: connect("/dev/full", O_WRONLY, fd); break;
        case StandardOutput::Closed: ::close(fd); break;
        case StandardOutput::Unread: {
          int ends[2];
          if (::pipe(ends) != 0 || ::dup2(ends[1], fd) < 0) ::_exit(126);
          ::close(ends[0]);
          ::close(ends[1]);
          break;
        }
      }
    };
    connect(".stdin", O_RDONLY, STDIN_FILENO);
    output(settings.out, ".stdout", STDOUT_FILENO);
    output(settings.err, ".stderr", STDERR_FILENO);
    for (std::size_t i = 0; i < limits.size(); ++i) {
      if (::setrlimit(settings.limits[i].first, &limits[i]) != 0) ::_exit(126);
    }
    ::execl(path.c_str(), name.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ProgramRun run;
  int raw = 0;
  if (child < 0 || ::waitpid(child, &raw, 0) != child) {
    ADD_FAILURE() << "could not run " << path;
    return run;
  }
  if (WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) run.signal = WTERMSIG(raw);
  run.out = FileBytes(".stdout");
  run.err = FileBytes(".stderr");
  for (const char* f : {".stdin", ".stdout", ".stderr"}) std::filesystem::remove(f);
  return run;
}

// Copies the model files of an example into the current directory.
inline void CopyExample(const std::string& example) {
  for (const auto& entry : std::filesystem::directory_iterator(std::string(FRAME_EXAMPLES_DIR) + "/" + example)) {
    std::filesystem::copy_file(entry.path(), entry.path().filename());
  }
}

// The programs run with these traps on: inside this guard a square root of
// a negative number, a division by zero or an overflow ends the test binary
// instead of passing silently.
class FloatingPointTraps {
 public:
  FloatingPointTraps() {
    std::feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(kTraps);
  }
  ~FloatingPointTraps() { fedisableexcept(kTraps); }
  FloatingPointTraps(const FloatingPointTraps&) = delete;
  FloatingPointTraps& operator=(const FloatingPointTraps&) = delete;

  static constexpr int kTraps = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
};

// Expects fn to raise RunTimeError with the given code.
#define EXPECT_RUN_TIME_ERROR(statement, expectedCode)                    \
  do {                                                                    \
    try {                                                                 \
      statement;                                                          \
      ADD_FAILURE() << "no run-time error, expected F" << (expectedCode); \
    } catch (const ::frame::RunTimeError& error) {                        \
      EXPECT_EQ(error.code(), (expectedCode)) << error.what();            \
    }                                                                     \
  } while (0)

}  // namespace frame::test_support
