// The error halt of the menu programs.
#include "screen/error_halt_screen.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <thread>

#include "platform/terminal/device_errors.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal.h"

namespace frame {

namespace {
// Turns a run-time error into a short report and, on a terminal, holds the screen until a key
// comes. The report is built whole as a string: the code picks the text, the program name is
// fitted to eight characters, and the source position becomes two hexadecimal numbers. It is
// written and flushed before the terminal is asked about, so redirected output gets the report
// without the prompt.
constexpr std::string_view kLineEnd = "\r\n";
constexpr auto kPause = std::chrono::milliseconds(300);

// Hashes the bare file name, so that the directory part does not change the number, and folds the
// upper 16 bits into the lower ones. Two names may share a number.
std::uint16_t SourceNumber(std::string_view file) {
  const std::size_t slash = file.find_last_of('/');
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;
  for (const char c : file) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return static_cast<std::uint16_t>(hash ^ (hash >> 16));
}
}  // namespace

std::string_view ErrorHaltText(int code) {
  // The parameter does not hide the namespace code here: a name before :: is looked up among
  // namespaces and types only.
  switch (code) {
    case code::kFileMissing: return "File not found";
    case code::kEndOfFile:
    case code::kRecordTooShort: return "Input past end of file";
    case code::kNoMemory: return "Out of memory";
    case code::kRealOutOfRange: return "Overflow";
    case platform::code::kIllegalFunctionCall: return "Illegal function call";
    case code::kDiskFull: return "Disk full";
    case code::kAccessDenied:
    case code::kWriteAccessDenied: return "Permission denied";
    case platform::code::kDeviceFault: return "Device fault";
    case platform::code::kDeviceIoError: return "Device I/O error";
  }
  return "Unprintable error";
}

std::string ModuleName(std::string_view program) {
  // A longer name is cut to its first 8 characters.
  std::string name(program.substr(0, 8));
  name.resize(8, ' ');
  return name;
}

std::string HaltAddress(const SourceLine& where) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(SourceNumber(where.file_name())),
                static_cast<unsigned>(where.line() & 0xFFFF));
  return text;
}

std::string ErrorHaltReport(std::string_view program, const RunTimeError& error) {
  std::string report(kLineEnd);
  report += ErrorHaltText(error.code());
  report += " in module ";
  report += ModuleName(program);
  report += " at address ";
  report += HaltAddress(error.where());
  report += kLineEnd;
  return report;
}

void ErrorHaltScreen(std::string_view program, const RunTimeError& error, std::ostream& out) {
  out << ErrorHaltReport(program, error);
  out.flush();
  if (!platform::IsConsole()) return;
  out << kLineEnd << "Hit any key to return to system";
  out.flush();
  platform::EnterKeyMode();
  std::this_thread::sleep_for(kPause);
  platform::Keyboard keyboard;
  // Comes after the pause, so that a key hit during it cannot answer the prompt.
  keyboard.discardTyped();
  try {
    keyboard.readKey();
  } catch (const RunTimeError&) {
    // The terminal has gone: nothing more to wait for.
  }
  out << kLineEnd;
  out.flush();
}

}  // namespace frame
