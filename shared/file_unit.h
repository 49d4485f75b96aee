// Numbered file connections: open NEW / OLD / UNKNOWN, close KEEP / DELETE,
// rewind, and the record writer and reader that work through a unit.
#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <variant>

#include "shared/console_unit.h"
#include "shared/record_files.h"
#include "shared/record_layout.h"

namespace frame {

enum class FileKind { Formatted, Unformatted, Direct };

// The unit that always means the console, whatever files are connected.
inline constexpr int kConsole = -1;
enum class Disposition { Keep, Delete };

class FileUnit {
 public:
  // At most this many files are connected at once.
  static constexpr std::size_t kMaxUnits = 20;

  explicit FileUnit(ConsoleUnit& console) : console_(console) {}
  ~FileUnit();
  FileUnit(const FileUnit&) = delete;
  FileUnit& operator=(const FileUnit&) = delete;

  // Connects the unit to the file (closing what it was connected to).
  // recordLength is the record length in bytes of a direct file.
  void open(int unit, const std::string& name, OpenStatus status = OpenStatus::Unknown,
            FileKind kind = FileKind::Formatted, std::size_t recordLength = 0);
  void close(int unit, Disposition disposition = Disposition::Keep);
  void rewind(int unit);
  static bool exists(const std::string& name);

  // Closes and keeps every connected file (the end of a program).
  void closeAll();
  // Closes and keeps every connected file, ignoring failures (a fatal end).
  void closeAllQuietly() noexcept;
  // Writes out what every connected file holds in its buffers, as it stands
  // and without closing it (the end after a floating-point trap).
  void writeOutAfterTrap() noexcept;

  ConsoleUnit& console() { return console_; }
  bool isConsole(int unit) const;
  // The unit's name in error reports: its file name, or "CON".
  std::string nameOf(int unit) const;

  TextRecordFile& text(int unit, Statement statement = Statement::Read);
  ScratchRecordFile& scratch(int unit);
  DirectRecordFile& direct(int unit);

 private:
  using Connection = std::variant<std::unique_ptr<TextRecordFile>, std::unique_ptr<ScratchRecordFile>,
                                  std::unique_ptr<DirectRecordFile>>;
  template <typename T>
  T& connection(int unit, Statement statement);

  ConsoleUnit& console_;
  std::map<int, Connection> files_;
};

// Writes one or more text records through a layout to a unit: a text file or
// the console.
struct RecordWriter {
  static void write(FileUnit& units, int unit, const RecordLayout& layout, std::span<const Item> items);
  static void write(FileUnit& units, int unit, const RecordLayout& layout, const Items& items) {
    write(units, unit, layout, std::span<const Item>(items));
  }
};

// What a read that asked to be told of the end of the file or of an error
// found: 0 when the read succeeded, otherwise the run-time error code.
struct ReadOutcome {
  int code = 0;
  bool ok() const { return code == 0; }
  bool endOfFile() const { return code == code::kEndOfFile; }
};

// Reads one or more text records through a layout from a unit.
struct RecordReader {
  // Raises RunTimeError (READ on the unit) at the end of the file or on a
  // bad field.
  static void read(FileUnit& units, int unit, const RecordLayout& layout, std::span<const Item> items);
  static void read(FileUnit& units, int unit, const RecordLayout& layout, const Items& items) {
    read(units, unit, layout, std::span<const Item>(items));
  }
  // The same, telling the caller of the end of the file and of errors.
  static ReadOutcome tryRead(FileUnit& units, int unit, const RecordLayout& layout, const Items& items);
};

}  // namespace frame
