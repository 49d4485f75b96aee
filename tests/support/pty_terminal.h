// Driving an interactive program the way a person at a terminal does: the
// program runs on a pseudo-terminal of 80 x 25, keys are typed into it, and
// what it writes is read back through a small terminal of our own that keeps
// every cell's character and colours.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace frame::test_support {

// One cell of the screen: its character and its colours by the 16 text
// colour numbers (blue 1, light grey 7, bright white 15).
struct ScreenCell {
  char32_t ch = U' ';
  int foreground = 7;
  int background = 0;
  bool written = false;
};

// A terminal of 80 x 25 that understands what the suite's programs write:
// UTF-8 text with autowrap, CR, LF, BS, TAB, form feed, cursor position,
// colours (with bold as the bright half), erasing, the scroll region, cursor
// save and restore, cursor visibility.
class VirtualScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  void feed(std::string_view bytes) {
    for (const char c : bytes) take(static_cast<unsigned char>(c));
  }

  const ScreenCell& cell(int row, int column) const { return cells_[row - 1][column - 1]; }

  // The characters of a row (or of columns from..to), blocks and all, as UTF-8.
  std::string text(int row, int from = 1, int to = kColumns) const {
    std::string out;
    for (int c = from; c <= to; ++c) AppendUtf8(out, cell(row, c).ch);
    return out;
  }
  // The whole screen, one line per row.
  std::string dump() const {
    std::string out;
    for (int r = 1; r <= kRows; ++r) out += text(r) + "\n";
    return out;
  }
  bool rowHolds(int row, std::string_view what) const { return text(row).find(what) != std::string::npos; }
  bool holds(std::string_view what) const {
    for (int r = 1; r <= kRows; ++r) {
      if (rowHolds(r, what)) return true;
    }
    return false;
  }
  // Whether columns from..to of a row are blank in the given background.
  bool blank(int row, int from, int to, int background) const {
    for (int c = from; c <= to; ++c) {
      if (cell(row, c).ch != U' ' || cell(row, c).background != background) return false;
    }
    return true;
  }

  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  bool cursorVisible() const { return cursorVisible_; }
  // How many times a line feed moved the rows of the scroll region up.
  int scrolls() const { return scrolls_; }

  static void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }

 private:
  enum class State { Text, Escape, Csi };

  // ANSI counts red 1, green 2, blue 4; the text colours blue 1, green 2, red 4.
  static int TextColour(int ansi) { return ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2); }
  int foreground() const { return TextColour(fgBase_) + (fgBright_ || bold_ ? 8 : 0); }
  int background() const { return TextColour(bgBase_) + (bgBright_ ? 8 : 0); }

  void take(unsigned char c) {
    switch (state_) {
      case State::Escape: escape(c); return;
      case State::Csi: csi(c); return;
      case State::Text: break;
    }
    if (utf8Left_ > 0 && (c & 0xC0) == 0x80) {
      utf8_ = (utf8_ << 6) | (c & 0x3F);
      if (--utf8Left_ == 0) put(utf8_);
      return;
    }
    utf8Left_ = 0;
    if (c >= 0xF0) {
      utf8_ = c & 0x07;
      utf8Left_ = 3;
    } else if (c >= 0xE0) {
      utf8_ = c & 0x0F;
      utf8Left_ = 2;
    } else if (c >= 0xC0) {
      utf8_ = c & 0x1F;
      utf8Left_ = 1;
    } else if (c == 0x1B) {
      state_ = State::Escape;
    } else if (c == '\r') {
      column_ = 1;
      pendingWrap_ = false;
    } else if (c == '\n' || c == '\v' || c == '\f') {
      lineFeed();
    } else if (c == '\b') {
      if (column_ > 1) --column_;
      pendingWrap_ = false;
    } else if (c == '\t') {
      column_ = std::min(kColumns, ((column_ - 1) / 8 + 1) * 8 + 1);
    } else if (c >= 0x20 && c < 0x7F) {
      put(c);
    }
  }

  void escape(unsigned char c) {
    state_ = State::Text;
    if (c == '[') {
      state_ = State::Csi;
      parameters_.clear();
      private_ = false;
    } else if (c == '7') {
      saved_ = {row_, column_, fgBase_, bgBase_, fgBright_ ? 1 : 0, bgBright_ ? 1 : 0, bold_ ? 1 : 0};
    } else if (c == '8') {
      row_ = saved_[0];
      column_ = saved_[1];
      fgBase_ = saved_[2];
      bgBase_ = saved_[3];
      fgBright_ = saved_[4] != 0;
      bgBright_ = saved_[5] != 0;
      bold_ = saved_[6] != 0;
      pendingWrap_ = false;
    }
  }

  void csi(unsigned char c) {
    if (c == '?') {
      private_ = true;
      return;
    }
    if (c >= '0' && c <= '9') {
      if (parameters_.empty()) parameters_.push_back(0);
      parameters_.back() = parameters_.back() * 10 + (c - '0');
      return;
    }
    if (c == ';') {
      if (parameters_.empty()) parameters_.push_back(0);
      parameters_.push_back(0);
      return;
    }
    if (c < 0x40 || c > 0x7E) return;
    state_ = State::Text;
    auto p = [&](std::size_t i, int otherwise) {
      return i < parameters_.size() && parameters_[i] != 0 ? parameters_[i] : otherwise;
    };
    pendingWrap_ = false;
    switch (c) {
      case 'H':
      case 'f':
        row_ = std::clamp(p(0, 1), 1, kRows);
        column_ = std::clamp(p(1, 1), 1, kColumns);
        break;
      case 'A': row_ = std::max(1, row_ - p(0, 1)); break;
      case 'B': row_ = std::min(kRows, row_ + p(0, 1)); break;
      case 'C': column_ = std::min(kColumns, column_ + p(0, 1)); break;
      case 'D': column_ = std::max(1, column_ - p(0, 1)); break;
      case 'J': {
        const int mode = parameters_.empty() ? 0 : parameters_[0];
        if (mode == 2 || mode == 3) {
          for (int r = 1; r <= kRows; ++r) erase(r, 1, kColumns);
        } else if (mode == 0) {
          erase(row_, column_, kColumns);
          for (int r = row_ + 1; r <= kRows; ++r) erase(r, 1, kColumns);
        }
        break;
      }
      case 'K': {
        const int mode = parameters_.empty() ? 0 : parameters_[0];
        erase(row_, mode == 0 ? column_ : 1, mode == 1 ? column_ : kColumns);
        break;
      }
      case 'm': sgr(); break;
      case 'r':
        top_ = std::clamp(p(0, 1), 1, kRows);
        bottom_ = std::clamp(p(1, kRows), 1, kRows);
        if (top_ >= bottom_) {
          top_ = 1;
          bottom_ = kRows;
        }
        row_ = column_ = 1;
        break;
      case 'h':
      case 'l':
        if (private_ && p(0, 0) == 25) cursorVisible_ = c == 'h';
        break;
      default: break;
    }
  }

  void sgr() {
    if (parameters_.empty()) parameters_.push_back(0);
    for (const int v : parameters_) {
      if (v == 0) {
        fgBase_ = 7;
        bgBase_ = 0;
        fgBright_ = bgBright_ = bold_ = false;
      } else if (v == 1) {
        bold_ = true;
      } else if (v == 22) {
        bold_ = false;
      } else if (v >= 30 && v <= 37) {
        fgBase_ = v - 30;
        fgBright_ = false;
      } else if (v == 39) {
        fgBase_ = 7;
        fgBright_ = false;
      } else if (v >= 40 && v <= 47) {
        bgBase_ = v - 40;
        bgBright_ = false;
      } else if (v == 49) {
        bgBase_ = 0;
        bgBright_ = false;
      } else if (v >= 90 && v <= 97) {
        fgBase_ = v - 90;
        fgBright_ = true;
      } else if (v >= 100 && v <= 107) {
        bgBase_ = v - 100;
        bgBright_ = true;
      }
    }
  }

  void erase(int row, int from, int to) {
    for (int c = from; c <= to; ++c) cells_[row - 1][c - 1] = {U' ', foreground(), background(), true};
  }

  void put(char32_t ch) {
    if (pendingWrap_) {
      column_ = 1;
      lineFeed();
    }
    cells_[row_ - 1][column_ - 1] = {ch, foreground(), background(), true};
    if (column_ == kColumns) {
      pendingWrap_ = true;
    } else {
      ++column_;
    }
  }

  void lineFeed() {
    pendingWrap_ = false;
    if (row_ == bottom_) {
      for (int r = top_; r < bottom_; ++r) cells_[r - 1] = cells_[r];
      for (ScreenCell& cell : cells_[bottom_ - 1]) cell = {U' ', foreground(), background(), true};
      ++scrolls_;
    } else if (row_ < kRows) {
      ++row_;
    }
  }

  std::array<std::array<ScreenCell, kColumns>, kRows> cells_{};
  State state_ = State::Text;
  std::vector<int> parameters_;
  bool private_ = false;
  char32_t utf8_ = 0;
  int utf8Left_ = 0;
  int row_ = 1, column_ = 1;
  bool pendingWrap_ = false;
  int top_ = 1, bottom_ = kRows;
  int fgBase_ = 7, bgBase_ = 0;
  bool fgBright_ = false, bgBright_ = false, bold_ = false;
  std::array<int, 7> saved_{1, 1, 7, 0, 0, 0, 0};
  bool cursorVisible_ = true;
  int scrolls_ = 0;
};

// A program running on a pseudo-terminal of 80 x 25 in the current
// directory. environment holds "NAME=value" to set and "NAME" to unset.
class PtySession {
 public:
  PtySession(const std::string& program, const std::vector<std::string>& environment) {
    winsize size{};
    size.ws_row = VirtualScreen::kRows;
    size.ws_col = VirtualScreen::kColumns;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      for (const std::string& entry : environment) {
        const std::size_t equals = entry.find('=');
        if (equals == std::string::npos) {
          ::unsetenv(entry.c_str());
        } else {
          ::setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
        }
      }
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    EXPECT_GT(pid_, 0) << "forkpty failed";
  }
  ~PtySession() {
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Types keys (the bytes a terminal sends for them).
  void send(std::string_view keys) {
    while (!keys.empty()) {
      const ssize_t put = ::write(master_, keys.data(), keys.size());
      if (put <= 0) return;
      keys.remove_prefix(static_cast<std::size_t>(put));
    }
  }

  // Closes the terminal, as when its window is closed.
  void hangUp() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

  // Reads what the program writes until done holds for the screen; false
  // when it does not within the time.
  bool waitUntil(const std::function<bool(const VirtualScreen&)>& done, int timeoutMs = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done(screen_)) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      if (!pump(static_cast<int>(std::min<long long>(left.count(), 50)))) {
        if (exited()) return done(screen_);
      }
    }
    return true;
  }
  bool waitForText(std::string_view text, int timeoutMs = 10000) {
    return waitUntil([&](const VirtualScreen& s) { return s.holds(text); }, timeoutMs);
  }
  // Reads for a while and returns whether the screen stayed as it was.
  void settle(int ms = 300) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) pump(20);
  }

  // Waits for the program to end and returns its exit status, or 128 plus
  // the signal that ended it; -1 when it is still running after the time.
  int waitForExit(int timeoutMs = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!exited() && std::chrono::steady_clock::now() < deadline) pump(20);
    while (pump(20)) {
    }
    return status_;
  }

  bool exited() {
    if (status_ >= 0) return true;
    int raw = 0;
    if (::waitpid(pid_, &raw, WNOHANG) != pid_) return false;
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return true;
  }

  // The modes of the terminal as the program left them.
  termios modes() const {
    termios t{};
    ::tcgetattr(master_, &t);
    return t;
  }

  const VirtualScreen& screen() const { return screen_; }
  // Everything the program wrote, escape sequences included.
  const std::string& transcript() const { return transcript_; }

 private:
  // Takes what the program wrote within waitMs; false when nothing came.
  bool pump(int waitMs) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, waitMs) <= 0 || (p.revents & POLLIN) == 0) return false;
    char buffer[4096];
    const ssize_t got = ::read(master_, buffer, sizeof buffer);
    if (got <= 0) return false;
    transcript_.append(buffer, static_cast<std::size_t>(got));
    screen_.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
    return true;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  VirtualScreen screen_;
  std::string transcript_;
};

}  // namespace frame::test_support
