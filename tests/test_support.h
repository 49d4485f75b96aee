// Helpers for tests: a fresh scratch directory as the current directory,
// and reading a file's bytes.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "shared/file_unit.h"

namespace frame::testing {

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

// File units over a console that nobody reads or types on.
struct QuietUnits {
  std::ostringstream out;
  std::istringstream in;
  ConsoleUnit console{out, in};
  FileUnit units{console};
};

// What a program run left: its exit status and its two output streams.
struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs a built program of the suite in the current directory with the given
// standard input.
inline ProgramRun RunBuiltProgram(const std::string& name, const std::string& input = {}) {
  WriteFile(".stdin", input);
  const std::string command = std::string(FRAME_BIN_DIR) + "/" + name + " < .stdin > .stdout 2> .stderr";
  const int raw = std::system(command.c_str());
  ProgramRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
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

}  // namespace frame::testing
