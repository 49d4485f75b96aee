// The three kinds of file a unit can be connected to: text record files,
// sequential scratch files framed in length-byte blocks, and direct files
// of fixed-length records.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/buffered_file.h"
#include "shared/direct_file_state.h"
#include "shared/mapped_records.h"
#include "shared/page_cache.h"

namespace frame {

static_assert(std::endian::native == std::endian::little,
              "scratch values are stored as the machine holds them: little-endian");

// Text records ended by CR LF; a CR before the LF is not part of a record,
// and a last line without a line end is still a record.
class TextRecordFile {
 public:
  TextRecordFile(int fd, std::string name) : file_(fd, std::move(name)) {}
  const std::string& name() const { return file_.name(); }

  std::optional<std::string> readRecord();
  // The next record in a buffer of the file's own, valid until the next
  // read; nullptr at the end of the file.
  const std::string* nextRecord();
  void writeRecord(std::string_view record);
  // Records that are each followed by their line end already.
  void writeLines(std::string_view lines) { file_.put(lines); }
  static constexpr std::string_view kLineEnd = "\r\n";
  // Hands what is written so far to the system, so that it stays when the
  // program is ended from outside.
  void flush() { file_.flush(); }
  void rewind() { file_.rewind(); }
  void close() { file_.close(); }
  // Writes out what is buffered, as it stands (after a trap).
  void writeOutAsIs() noexcept { file_.writeOutQuietly(); }

 private:
  BufferedFile file_;
  std::string record_;
};

// Unformatted sequential file: 0x4B, then per record one or more blocks
// (length byte, data, the same length byte; 0x81 marks a full block of 128
// bytes that the record continues after), and the end mark 0x82.
class ScratchRecordFile {
 public:
  static constexpr unsigned char kStart = 0x4B;
  static constexpr unsigned char kContinued = 0x81;
  static constexpr unsigned char kEnd = 0x82;
  static constexpr std::size_t kBlock = 128;

  // created: the open made the file, which then counts as being written.
  ScratchRecordFile(int fd, std::string name, bool created);
  const std::string& name() const { return file_.name(); }

  void writeRecord(std::span<const std::byte> record) {
    // A record of one block goes straight into the write buffer when it
    // has room: the length byte, the data and the length byte again.
    char* to = atStart_ || record.size() > kBlock ? nullptr : file_.writeRoom(record.size() + 2);
    if (to == nullptr) return writeRecordSlowly(record);
    to[0] = static_cast<char>(record.size());
    if (!record.empty()) std::memcpy(to + 1, record.data(), record.size());
    to[record.size() + 1] = to[0];
    file_.wrote(record.size() + 2);
    written_ = true;
  }
  // Reads the next record's leading bytes into out (the rest of the record
  // is skipped). F6508 when the record is shorter, F6501 at the end mark,
  // F6419 when the framing is damaged.
  void readRecord(std::span<std::byte> out) {
    // A record of one block that lies whole in what is read ahead, and is
    // long enough, is taken from there; everything else goes the careful
    // way, which raises what a damaged or short record raises.
    const std::string_view ahead = written_ || atStart_ ? std::string_view() : file_.readAhead();
    if (!ahead.empty()) {
      const auto length = static_cast<unsigned char>(ahead[0]);
      if (length <= kBlock && length + 2u <= ahead.size() && static_cast<unsigned char>(ahead[length + 1u]) == length &&
          out.size() <= length) {
        if (!out.empty()) std::memcpy(out.data(), ahead.data() + 1, out.size());
        file_.pass(length + 2u);
        return;
      }
    }
    readRecordSlowly(out);
  }

  void rewind();
  void close();
  // Writes out the records written so far, without the end mark (after a trap).
  void writeOutAsIs() noexcept { file_.writeOutQuietly(); }

 private:
  void writeRecordSlowly(std::span<const std::byte> record);
  void readRecordSlowly(std::span<std::byte> out);
  void leaveWriting();

  BufferedFile file_;
  bool written_ = false;  // records were written since the last end mark: one is owed
  bool atStart_ = true;   // nothing read or written since opening or rewinding
};

// Direct-access file of records of one length, reached by number from 1.
//
// The records are kept by one of two back ends: the file mapped into memory
// (MappedRecords), or, where a file cannot be mapped that way (it may only
// be read, or its file system cannot reserve space), pages of memory of the
// file's own (PageCache). A mapped file turns to the pages when the mapping
// cannot grow. While it is open the file may be longer than its records (a
// mapped file grows ahead of them); closing it, or writing it out after a
// trap, cuts it to its records.
//
// A record that lies whole in the window (the whole mapping, or the page
// used last) is copied in place by the inline paths below, so that reading
// or writing a 4-byte record costs a few instructions and no call.
class DirectRecordFile {
 public:
  enum class Caching { Mapped, OwnPages };

  // caching: Mapped where the file allows it; OwnPages always caches.
  DirectRecordFile(int fd, std::string name, std::size_t recordLength, Caching caching = Caching::Mapped);
  ~DirectRecordFile();
  DirectRecordFile(const DirectRecordFile&) = delete;
  DirectRecordFile& operator=(const DirectRecordFile&) = delete;

  const std::string& name() const { return file_.name; }

  // Writes record r; fewer bytes than the record length are zero-filled.
  void writeRecord(std::int64_t r, std::span<const std::byte> bytes) {
    if (bytes.size() == recordLength_) {
      if (char* record = writable(r)) {
        std::memcpy(record, bytes.data(), recordLength_);
        next_ = r + 1;
        return;
      }
    }
    writeThroughCache(r, bytes);
  }
  // Reads the leading bytes of record r. F6501 beyond the end of the file,
  // F6311 for a record number below 1, F6508 for more bytes than a record.
  void readRecord(std::int64_t r, std::span<std::byte> out) {
    if (out.size() - 1 < recordLength_) {
      if (readable(r)) {
        std::memcpy(out.data(), recordAt(r), out.size());
        next_ = r + 1;
        return;
      }
    }
    readThroughCache(r, out);
  }
  // Without a number: the record after the one last read or written.
  void writeNext(std::span<const std::byte> bytes) { writeRecord(next_, bytes); }
  void readNext(std::span<std::byte> out) { readRecord(next_, out); }

  // Records first to last, all bytes zero, as that many writes of an empty
  // record would leave them: records the file holds are cleared, and past
  // its end the file is extended, which costs no copy.
  void writeZeros(std::int64_t first, std::int64_t last);

  // A record that holds one float, read and written without a record buffer.
  float readFloat(std::int64_t r) {
    if (readable(r) && recordLength_ >= sizeof(float)) {
      float v;
      std::memcpy(&v, recordAt(r), sizeof v);
      next_ = r + 1;
      return v;
    }
    return readFloatThroughCache(r);
  }
  void writeFloat(std::int64_t r, float v) { writeRecord(r, std::as_bytes(std::span<const float, 1>(&v, 1))); }
  // Records first to first + out.size() - 1, one float each, as that many
  // readFloat calls read them; 4-byte records in the mapping are copied at once.
  void readFloats(std::int64_t first, std::span<float> out);
  // Records first to first + values.size() - 1, one float each, as that many
  // writeFloat calls write them; 4-byte records that lie whole in the window
  // are copied at once.
  void writeFloats(std::int64_t first, std::span<const float> values);
  // Adds values[k] to the float of record records[k], for each k in order,
  // as writeFloat(r, values[k] + readFloat(r)) would. Records that all lie
  // in the mapping are fetched ahead of the additions, so that the reads of
  // scattered records overlap instead of waiting one after the other.
  void addToFloats(std::span<const std::int64_t> records, std::span<const float> values);

  void rewind() { next_ = 1; }
  void close();
  // Writes out every record written so far (after a trap).
  void writeOutAsIs() noexcept;

  // Whether the records are read and written in the mapping of the file.
  bool mapped() const { return mapping_.active(); }

 private:
  // Position of record r among the records of the window; a record number
  // before the window wraps round to a large value.
  std::uint64_t inWindow(std::int64_t r) const {
    return static_cast<std::uint64_t>(r) - static_cast<std::uint64_t>(windowFirst_);
  }
  // Whether record r lies whole in the window and inside the file.
  bool readable(std::int64_t r) const { return inWindow(r) < readableCount_; }
  // The bytes of record r in the window.
  char* recordAt(std::int64_t r) const { return windowRecords_ + inWindow(r) * recordLength_; }
  // The bytes of record r, to be written, when it lies whole in the window
  // (while mapped: in the space reserved for the file); the file grows when
  // the record lies past its end.
  char* writable(std::int64_t r) {
    const std::uint64_t k = inWindow(r);
    if (k >= windowCount_) return nullptr;
    current_->dirty = true;
    if (k >= readableCount_) {
      readableCount_ = k + 1;
      file_.size = r * static_cast<std::int64_t>(recordLength_);
    }
    return windowRecords_ + k * recordLength_;
  }
  // Makes the bytes up to end writable in the mapping (see
  // MappedRecords::reserve); where it cannot, the records go to pages from
  // here on.
  void reserve(std::int64_t end, bool exact);
  // Stops mapping the file and caches its records in pages from here on.
  void unmap();
  // Makes the mapping the window of the inline paths.
  void setMappedWindow();
  // Makes the page used last the window of the inline paths.
  void setPageWindow();
  // The window's records that lie inside the file, after the file grew.
  void updateReadable();
  void writeThroughCache(std::int64_t r, std::span<const std::byte> bytes);
  void readThroughCache(std::int64_t r, std::span<std::byte> out);
  float readFloatThroughCache(std::int64_t r);
  // Copies between the pages and a byte range of the file, or clears it.
  void access(std::int64_t offset, char* data, std::size_t n, PageCache::Access how);

  DirectFileState file_;
  std::size_t recordLength_;
  MappedRecords mapping_;
  PageCache::Page mapPage_;
  std::int64_t next_ = 1;
  PageCache pages_;

  // The window: the mapping or the page used last, and the records that lie
  // whole in it, windowCount_ of them from record windowFirst_ at
  // windowRecords_, of which the first readableCount_ lie inside the file.
  // An inline write marks current_ as changed: the window's page, or while
  // mapped a page of no use that stands for the mapping.
  PageCache::Page* current_ = nullptr;
  char* windowRecords_ = nullptr;
  std::int64_t windowFirst_ = 1;
  std::uint64_t windowCount_ = 0;
  std::uint64_t readableCount_ = 0;
};

}  // namespace frame
