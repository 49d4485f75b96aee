// Helpers for the data entry's tests: typed lines built by column, the
// screen texts of the menu, the records of a model file, and runs of the
// built program that end from outside (a killed process, a terminal).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/forces_support.h"
#include "tests/support/test_support.h"

namespace frame::test_support {

using Lines = std::vector<std::string>;

// One typed line: each text starts at its typed column, counted from 1 (the
// column under the first character of the guide line).
inline std::string AtColumns(std::initializer_list<std::pair<std::size_t, std::string>> fields) {
  std::string line;
  for (const auto& [column, text] : fields) {
    if (line.size() < column - 1 + text.size()) line.resize(column - 1 + text.size(), ' ');
    line.replace(column - 1, text.size(), text);
  }
  return line;
}

// Lines typed one after the other, each ended by Enter.
inline std::string Typed(const std::vector<std::string>& lines) {
  std::string typed;
  for (const std::string& line : lines) typed += line + "\n";
  return typed;
}

inline Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A text file of the given records, each ended by CR LF.
inline void WriteRecords(const std::string& name, const Lines& records) {
  std::string bytes;
  for (const std::string& r : records) bytes += r + "\r\n";
  WriteFile(name, bytes);
}

inline std::string Blanks(std::size_t n) { return std::string(n, ' '); }

// The screen up to the option prompt: the colour record, the title screen
// and the start-restart menu, each record after its line control.
inline std::string MenuScreen() {
  std::string s = "\x1b[44;37;1m";
  s += "\r\n\r\n\r\n" + Blanks(8) + "\x1b[2J" + Blanks(4) + Blanks(12) + "*** INPUT DATA FOR 3-D FRAME ANALYSIS ***";
  s += "\r\n" + Blanks(21) + "*** Kestrane *** ";
  s += "\r\n" + Blanks(29) + "Version  3.10";
  s += "\r\n\r\n";
  s += "\r\n\r\n\r\n" + Blanks(9) + "*** INPUT START-RESTART OPTIONS ***";
  for (const char* item : {"1 - BEGIN INPUT", "2 - JOINT CO-ORDINATES", "3 - BEAM ELEMENTS", "4 - SECTION PROPERTIES",
                           "5 - MATERIAL PROPERTIES", "6 - JOINT RESTRAINTS", "7 - LOAD DATA", "8 - INPUT COMPLETE",
                           "ENTER OPTION------------> "}) {
    s += "\r\n" + Blanks(14) + item;
  }
  return s;
}

// The records of a text file, without their line ends.
inline std::vector<std::string> Records(const std::string& name) { return ReportRecords(FileBytes(name)); }

inline std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// Waits up to ten seconds for a condition, checking every few milliseconds.
inline bool Eventually(const std::function<bool()>& condition) {
  for (int i = 0; i < 2000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return condition();
}

// The data entry started in the current directory with its standard input
// on a pipe that the test types into, killed when the test says so.
class EntryOnPipe {
 public:
  EntryOnPipe() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[0], STDIN_FILENO);
      const int out = ::open(".stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, STDOUT_FILENO);
      ::dup2(out, STDERR_FILENO);
      ::close(fds[0]);
      ::close(fds[1]);
      const std::string program = std::string(FRAME_BIN_DIR) + "/KVENTRY";
      ::execl(program.c_str(), "KVENTRY", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[0]);
    typing_ = fds[1];
  }
  ~EntryOnPipe() {
    if (typing_ >= 0) ::close(typing_);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  void type(const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(typing_, text.data() + done, text.size() - done);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }
  // Ends the process from outside: no stop, no closing of its files.
  void kill() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int typing_ = -1;
};

// The data entry on a pseudo-terminal that was left without echo and line
// editing (as a program reading single keys leaves it).
class EntryOnTerminal {
 public:
  EntryOnTerminal() {
    pid_ = ::forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      termios raw{};
      ::tcgetattr(STDIN_FILENO, &raw);
      ::cfmakeraw(&raw);
      ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
      const std::string program = std::string(FRAME_BIN_DIR) + "/KVENTRY";
      ::execl(program.c_str(), "KVENTRY", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~EntryOnTerminal() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }
  // Presses keys: a CR for Enter, as a keyboard sends it.
  void press(const std::string& keys) {
    ssize_t ignored = ::write(master_, keys.data(), keys.size());
    (void)ignored;
  }
  // Reads what the terminal shows until it holds part (true) or ten seconds
  // pass (false).
  bool waitFor(const std::string& part) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (shown_.find(part) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      char buffer[512];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) return shown_.find(part) != std::string::npos;
      shown_.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }
  // The exit status, once the program has ended (-1 while it runs on).
  int exitStatus() {
    int raw = 0;
    if (!Eventually([&] { return ::waitpid(pid_, &raw, WNOHANG) == pid_; })) return -1;
    pid_ = -1;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  const std::string& shown() const { return shown_; }
  int master() const { return master_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  std::string shown_;
};

}  // namespace frame::test_support
