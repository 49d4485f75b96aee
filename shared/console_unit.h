// The console of the six line-oriented programs: screen records with their
// line-control character, line ends written late, prompts that keep the
// cursor on their line, and one typed line per read.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace frame {

class ConsoleUnit {
 public:
  // The name of the console in error reports.
  static constexpr std::string_view kName = "CON";
  // A typed line holds at most this many characters, its line end included.
  static constexpr std::size_t kLineBuffer = 132;

  // terminal tells that out is a terminal: a clear of the screen then also
  // puts the cursor home, as the console's clear did, and colours set there
  // are reset at the program's end (console_colours.h).
  ConsoleUnit(std::ostream& out, std::istream& in, bool terminal = false);

  // Writes one screen record. The first character is the `LineControl`
  // unless the previous record ended with a `PromptEnd`; promptEnd tells
  // whether this record's layout ended with one.
  void write(std::string_view record, bool promptEnd);

  // Takes one typed line, without its line end; nothing at the end of the
  // input (or a line ending in Ctrl-Z). A line that fills the buffer without
  // a line end raises RunTimeError F6407.
  std::optional<std::string> readLine();

  // Writes the line end still owed, if any (at the end of the program).
  void finishLine();
  // The same at a fatal end: a refused write is ignored there.
  void finishLineQuietly() noexcept;
  void flush();
  // Writes a bare line end (the last one of a normal stop).
  void writeLineEnd();

 private:
  // A write that the system refused ends like a refused write to a file:
  // F6422 when the device is full, F6421 otherwise, on "CON".
  void checkWritten();
  // Writes the text of a record, on a terminal with the cursor home after
  // each clear of the screen.
  void put(std::string_view text);

  std::ostream& out_;
  std::istream& in_;
  bool terminal_ = false;
  bool lineOpen_ = false;
  bool promptEnd_ = false;
};

}  // namespace frame
