// File units and the unit-level record writer and reader.
#include "shared/file_unit.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace frame {

// Connects unit numbers to open files and moves text records between program values and either a
// file or the console. A map holds one connection per unit, as a variant over the three file
// kinds, and the map owns the files. Writing and reading first ask whether the unit means the
// console, then pass the values through a layout. Layout errors are raised again with the
// statement and unit name added. Destruction closes what is still connected and drops failures, so
// a caller that must see them closes beforehand.
FileUnit::~FileUnit() { closeAllQuietly(); }

// Units 0, 5 and 6 mean the console only while no file is connected to them: opening a file on 6
// diverts its output, and closing it gives the console back.
bool FileUnit::isConsole(int unit) const {
  return unit == kConsole || ((unit == 0 || unit == 5 || unit == 6) && files_.count(unit) == 0);
}

std::string FileUnit::nameOf(int unit) const {
  auto it = files_.find(unit);
  if (it == files_.end()) return std::string(ConsoleUnit::kName);
  return std::visit([](const auto& file) { return file->name(); }, it->second);
}

bool FileUnit::exists(const std::string& name) {
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0;
}

void FileUnit::open(int unit, const std::string& name, OpenStatus status, FileKind kind, std::size_t recordLength) {
  if (unit < 0) throw RunTimeError(code::kUnusableName, Statement::Open, name);
  // The old connection goes before the limit is tested, so with 20 files connected one of those
  // units can still be reopened.
  if (files_.count(unit) != 0) close(unit);
  if (files_.size() >= kMaxUnits) throw RunTimeError(code::kTooManyUnits, Statement::Open, name);
  if (kind == FileKind::Direct && recordLength == 0) throw RunTimeError(code::kUnusableName, Statement::Open, name);
  bool created = false;
  const int fd = OpenFileDescriptor(name, status, created);
  switch (kind) {
    case FileKind::Formatted: files_.emplace(unit, std::make_unique<TextRecordFile>(fd, name)); break;
    case FileKind::Unformatted: files_.emplace(unit, std::make_unique<ScratchRecordFile>(fd, name, created)); break;
    case FileKind::Direct: files_.emplace(unit, std::make_unique<DirectRecordFile>(fd, name, recordLength)); break;
  }
}

void FileUnit::close(int unit, Disposition disposition) {
  auto it = files_.find(unit);
  // Closing a unit that has no file is a no-op, which lets open and cleanup code call this freely.
  if (it == files_.end()) return;
  // The unit is free from here on, whatever the close meets: nothing before
  // the erase may throw, or closing every unit would never end.
  Connection connection = std::move(it->second);
  files_.erase(it);
  const std::string& name = std::visit([](const auto& file) -> const std::string& { return file->name(); }, connection);
  std::visit([](auto& file) { file->close(); }, connection);
  // The unlink comes after the file's own close, so a close that throws leaves the file on disk
  // even with Delete.
  if (disposition == Disposition::Delete && ::unlink(name.c_str()) != 0) {
    throw RunTimeError(code::kAccessDenied, Statement::Close, name);
  }
}

void FileUnit::rewind(int unit) {
  auto it = files_.find(unit);
  if (it == files_.end()) return;
  std::visit([](auto& file) { file->rewind(); }, it->second);
}

// Each close erases the first map entry, so the loop takes the new first one every time. A close
// that throws ends the loop with the later units still connected.
void FileUnit::closeAll() {
  while (!files_.empty()) close(files_.begin()->first);
}

void FileUnit::closeAllQuietly() noexcept {
  while (!files_.empty()) {
    try {
      close(files_.begin()->first);
    } catch (...) {
      // The file stays as far as it was written.
    }
  }
}

void FileUnit::writeOutAfterTrap() noexcept {
  for (auto& [unit, connection] : files_) std::visit([](auto& file) { file->writeOutAsIs(); }, connection);
}

template <typename T>
T& FileUnit::connection(int unit, Statement statement) {
  auto it = files_.find(unit);
  if (it == files_.end()) throw RunTimeError(code::kUnusableName, statement, nameOf(unit));
  // A unit connected as another file kind gives null here and raises the same error code as a unit
  // with no file.
  auto* file = std::get_if<std::unique_ptr<T>>(&it->second);
  if (file == nullptr) throw RunTimeError(code::kUnusableName, statement, nameOf(unit));
  return **file;
}

TextRecordFile& FileUnit::text(int unit, Statement statement) { return connection<TextRecordFile>(unit, statement); }
ScratchRecordFile& FileUnit::scratch(int unit) { return connection<ScratchRecordFile>(unit, Statement::Read); }
DirectRecordFile& FileUnit::direct(int unit) { return connection<DirectRecordFile>(unit, Statement::Read); }

void RecordWriter::write(FileUnit& units, int unit, const RecordLayout& layout, std::span<const Item> items) {
  if (units.isConsole(unit)) {
    std::vector<OutputRecord> records;
    try {
      records = FormatRecords(layout, items);
    } catch (const RunTimeError& error) {
      throw error.on(Statement::Write, units.nameOf(unit));
    }
    // All records are formatted before the first reaches the console. Console errors arise outside
    // the try and keep their own statement and name.
    for (const OutputRecord& record : records) units.console().write(record.text, record.promptEnd);
    return;
  }
  // The records of the write reach the file together, each with its line
  // end, once all of them are built: a write that fails writes nothing.
  RecordBuffer buffer;
  std::string_view lines;
  try {
    lines = FormatRecords(layout, items, TextRecordFile::kLineEnd, buffer);
  } catch (const RunTimeError& error) {
    throw error.on(Statement::Write, units.nameOf(unit));
  }
  units.text(unit, Statement::Write).writeLines(lines);
}

namespace {
class UnitSource : public RecordSource {
 public:
  UnitSource(FileUnit& units, int unit) : units_(units), unit_(unit) {}
  const std::string* nextRecord() override {
    if (units_.isConsole(unit_)) {
      std::optional<std::string> line = units_.console().readLine();
      if (!line) return nullptr;
      // The line is kept in a member because the caller gets a pointer to it; the next console
      // read overwrites it.
      typed_ = std::move(*line);
      return &typed_;
    }
    return units_.text(unit_).nextRecord();
  }

 private:
  std::string typed_;
  FileUnit& units_;
  int unit_;
};
}  // namespace

void RecordReader::read(FileUnit& units, int unit, const RecordLayout& layout, std::span<const Item> items) {
  UnitSource source(units, unit);
  try {
    ParseRecords(source, layout, items);
  } catch (const RunTimeError& error) {
    throw error.on(Statement::Read, units.nameOf(unit));
  }
}

ReadOutcome RecordReader::tryRead(FileUnit& units, int unit, const RecordLayout& layout, const Items& items) {
  try {
    read(units, unit, layout, items);
  } catch (const RunTimeError& error) {
    // Only run-time errors become an outcome; other exceptions still reach the caller.
    return ReadOutcome{error.code()};
  }
  return {};
}

}  // namespace frame
