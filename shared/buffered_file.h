// A file descriptor with a read buffer and a write buffer, and the rule that
// the first write after opening, rewinding or reading cuts the file at the
// current position. Text and sequential scratch files stand on it.
#pragma once

#include <cstddef>
#include <cstdint>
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

class BufferedFile {
 public:
  BufferedFile(int fd, std::string name);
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

  // Writing at the current position; the first write after opening,
  // rewinding or reading cuts the file there.
  void put(std::string_view bytes);
  void put(char byte) { put(std::string_view(&byte, 1)); }

  // Back to the start; the next write cuts the file there.
  void rewind();
  // Writes what is buffered and closes the descriptor.
  void close();
  // Writes what is buffered; the file stays in writing.
  void flush();
  // Writes what is buffered as it stands, ignoring a refusal (after a trap).
  void writeOutQuietly() noexcept;

 private:
  void startWriting();
  // Leaves writing: what is buffered goes to the file first.
  void startReading();
  void fillReadBuffer();

  int fd_;
  std::string name_;
  std::int64_t position_ = 0;  // logical position of the next read or write
  bool writing_ = false;
  std::vector<char> readBuffer_;
  std::size_t readNext_ = 0;
  std::size_t readEnd_ = 0;
  std::string writeBuffer_;
};

}  // namespace frame
