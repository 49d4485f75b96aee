// Console records, line control and typed lines.
#include "shared/console_unit.h"

#include <cerrno>
#include <istream>
#include <ostream>

#include "shared/run_time_error.h"

namespace frame {

namespace {
constexpr std::string_view kLineEnd = "\r\n";
constexpr char kCtrlZ = 0x1A;
}  // namespace

ConsoleUnit::ConsoleUnit(std::ostream& out, std::istream& in) : out_(out), in_(in) {}

void ConsoleUnit::write(std::string_view record, bool promptEnd) {
  if (promptEnd_) {
    // The record continues the prompt's line, its first character included.
    out_ << record;
    promptEnd_ = false;
  } else {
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
    if (!record.empty()) out_ << record.substr(1);
  }
  lineOpen_ = true;
  promptEnd_ = promptEnd;
  checkWritten();
}

void ConsoleUnit::checkWritten() {
  if (out_.good()) return;
  const int error = errno;
  out_.clear();
  throw RefusedWrite(error, std::string(kName));
}

std::optional<std::string> ConsoleUnit::readLine() {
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
    if (line.size() >= kLineBuffer) throw RunTimeError(code::kLineTooLong, Statement::Read, std::string(kName));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (!line.empty() && line.back() == kCtrlZ) return std::nullopt;
  return line;
}

void ConsoleUnit::finishLine() {
  if (lineOpen_) out_ << kLineEnd;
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

void ConsoleUnit::writeLineEnd() {
  out_ << kLineEnd;
  out_.flush();
  checkWritten();
}

}  // namespace frame
