// A file descriptor with a read buffer and a write buffer, and the rule that
// the first write after opening, rewinding or reading cuts the file at the
// current position. Text and sequential scratch files stand on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shared/run_time_error.h"

namespace frame {

enum class OpenStatus { New, Old, Unknown };

// Opens name in the current directory by the NEW / OLD / UNKNOWN rules and
// returns the descriptor; created tells whether the open made the file.
// Raises RunTimeError (OPEN) with F6415, F6416, F6414, F6417, F6412 or F6700.
int OpenFileDescriptor(const std::string& name, OpenStatus status, bool& created);

// When the cut of the first write reaches the file: at once, or when the
// writing ends (before the next read or rewind, at a close, a flush asked
// for or the write-out after a trap). The second costs nothing when the new
// bytes reach as far as the old ones did; until the writing ends, the old
// bytes after the new ones are still on disk.
enum class Cut { AtOnce, WhenWritingEnds };

class BufferedFile {
 public:
  BufferedFile(int fd, std::string name, Cut cut = Cut::AtOnce);
  ~BufferedFile();
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;

  const std::string& name() const { return name_; }

  // Reading: the next byte, or -1 at the end of the file.
  int getByte();
  // Up to n bytes into out; returns how many were there.
  std::size_t getBytes(char* out, std::size_t n);
  // The bytes up to the next LF (taken, not stored) into line; false when
  // the file has no byte left.
  bool getLine(std::string& line);
  // The bytes read ahead from the current position on (none while writing),
  // to be taken with pass.
  std::string_view readAhead() const {
    if (writing_) return {};
    return std::string_view(readBuffer_.data() + readNext_, readEnd_ - readNext_);
  }
  void pass(std::size_t n) {
    readNext_ += n;
    position_ += static_cast<std::int64_t>(n);
  }

  // Writing at the current position; the first write after opening,
  // rewinding or reading cuts the file there.
  void put(std::string_view bytes) {
    if (char* room = writeRoom(bytes.size())) {
      std::memcpy(room, bytes.data(), bytes.size());
      wrote(bytes.size());
      return;
    }
    putAndWrite(bytes);
  }
  void put(char byte) { put(std::string_view(&byte, 1)); }
  // Room for n bytes in the write buffer while the file is being written,
  // or nullptr (then put them with put): the caller fills it and hands the
  // bytes on with wrote(n).
  char* writeRoom(std::size_t n) {
    return writing_ && n < kWriteChunk - writeUsed_ ? writeBuffer_.get() + writeUsed_ : nullptr;
  }
  void wrote(std::size_t n) {
    writeUsed_ += n;
    position_ += static_cast<std::int64_t>(n);
  }

  // Back to the start; the next write cuts the file there.
  void rewind();
  // Writes what is buffered and closes the descriptor.
  void close();
  // Writes what is buffered, and the cut; the file stays in writing.
  void flush();
  // Writes what is buffered as it stands, ignoring a refusal (after a trap).
  void writeOutQuietly() noexcept;

 private:
  static constexpr std::size_t kWriteChunk = 1 << 16;

  void putAndWrite(std::string_view bytes);
  void startWriting();
  // Leaves writing: what is buffered goes to the file first.
  void startReading();
  void fillReadBuffer();
  // Hands the write buffer to the system.
  void writeBuffer();
  // A cut waiting for the end of the writing: the file ends where the
  // bytes written since it end.
  void finishCut();

  int fd_;
  std::string name_;
  Cut cut_;
  std::int64_t position_ = 0;  // logical position of the next read or write
  bool writing_ = false;
  bool cutPending_ = false;
  std::int64_t diskSize_ = -1;  // the file's length on disk, -1 while not known
  std::int64_t dataEnd_ = 0;    // the end of the bytes written since the pending cut
  std::vector<char> readBuffer_;
  std::size_t readNext_ = 0;
  std::size_t readEnd_ = 0;
  std::unique_ptr<char[]> writeBuffer_;  // kWriteChunk bytes, from the first write on
  std::size_t writeUsed_ = 0;
};

}  // namespace frame
