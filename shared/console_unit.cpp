// Console records, line control and typed lines.
#include "shared/console_unit.h"

#include <cerrno>
#include <istream>
#include <ostream>

#include "shared/console_colours.h"
#include "shared/run_time_error.h"

namespace frame {

namespace {
constexpr std::string_view kLineEnd = "\r\n";
constexpr char kCtrlZ = 0x1A;
// The clear of the whole screen; a terminal leaves the cursor where it was,
// the console put it home.
constexpr std::string_view kClearScreen = "\x1b[2J";
constexpr std::string_view kCursorHome = "\x1b[H";

// Whether a text holds a colour sequence: ESC "[", parameters, "m".
bool SetsColours(std::string_view text) {
  // The search resumes just past each ESC, so a sequence of another kind does not hide a later
  // colour: in "\x1b[2J\x1b[1;37m" the first stops at J, the second at m.
  for (std::size_t at = text.find("\x1b["); at != std::string_view::npos; at = text.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == ';')) ++end;
    if (end < text.size() && text[end] == 'm') return true;
  }
  return false;
}
}  // namespace

ConsoleUnit::ConsoleUnit(std::ostream& out, std::istream& in, bool terminal)
    : out_(out), in_(in), terminal_(terminal) {}

void ConsoleUnit::put(std::string_view text) {
  if (!terminal_) {
    out_ << text;
    return;
  }
  // Noted before the text goes out, so that a signal arriving in between still resets the colours.
  if (SetsColours(text)) NoteTerminalColours();
  for (std::size_t clear = text.find(kClearScreen); clear != std::string_view::npos; clear = text.find(kClearScreen)) {
    const std::size_t end = clear + kClearScreen.size();
    out_ << text.substr(0, end) << kCursorHome;
    text.remove_prefix(end);
  }
  out_ << text;
}

void ConsoleUnit::write(std::string_view record, bool promptEnd) {
  if (promptEnd_) {
    // The record continues the prompt's line, its first character included.
    put(record);
    promptEnd_ = false;
  } else {
    // An empty record acts as a blank control: it ends an open line and starts an empty one.
    const char control = record.empty() ? ' ' : record.front();
    switch (control) {
      case '0':
        out_ << kLineEnd;
        if (lineOpen_) out_ << kLineEnd;
        break;
      case '1': out_ << kLineEnd << '\f' << '\b' << ' ' << '\r'; break;
      case '+': out_ << '\r'; break;
      default:
        if (lineOpen_) out_ << kLineEnd;
        break;
    }
    if (!record.empty()) put(record.substr(1));
  }
  // The line end stays owed until the next record, read or finish, which lets '+' return to column
  // one and overprint.
  lineOpen_ = true;
  promptEnd_ = promptEnd;
  checkWritten();
}

void ConsoleUnit::checkWritten() {
  if (out_.good()) return;
  // errno is taken before another call can change it; the stream is cleared because a failed one
  // would drop all later output.
  const int error = errno;
  out_.clear();
  throw RefusedWrite(error, std::string(kName));
}

std::optional<std::string> ConsoleUnit::readLine() {
  // After a prompt no line end is sent, so the typing continues on the prompt's line.
  if (lineOpen_ && !promptEnd_) out_ << kLineEnd;
  promptEnd_ = false;
  lineOpen_ = false;
  out_.flush();
  checkWritten();

  std::string line;
  for (;;) {
    const int c = in_.get();
    if (c == std::char_traits<char>::eof()) {
      if (line.empty()) return std::nullopt;
      break;
    }
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
    // Tested after the append: 131 characters and '\n' pass, a 132nd character raises the error. A
    // '\r' counts too.
    if (line.size() >= kLineBuffer) throw RunTimeError(code::kLineTooLong, Statement::Read, std::string(kName));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // Looked at after the '\r' is gone, so Ctrl-Z is found before either line end; text typed ahead
  // of it is dropped.
  if (!line.empty() && line.back() == kCtrlZ) return std::nullopt;
  return line;
}

void ConsoleUnit::finishLine() {
  if (lineOpen_) out_ << kLineEnd;
  // The state is reset before the check can throw, so a later finishLineQuietly does not write
  // this line end again.
  lineOpen_ = false;
  promptEnd_ = false;
  out_.flush();
  checkWritten();
}

void ConsoleUnit::finishLineQuietly() noexcept {
  try {
    if (lineOpen_) out_ << kLineEnd;
    out_.flush();
  } catch (...) {
  }
  out_.clear();
  lineOpen_ = false;
  promptEnd_ = false;
}

void ConsoleUnit::flush() {
  out_.flush();
  checkWritten();
}

// Leaves lineOpen_ as it is, so a line end already owed remains owed.
void ConsoleUnit::writeLineEnd() {
  out_ << kLineEnd;
  out_.flush();
  checkWritten();
}

}  // namespace frame
