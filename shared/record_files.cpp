// Text record files, sequential scratch files and direct record files.
#include "shared/record_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace frame {

// ---------------------------------------------------------------- text

const std::string* TextRecordFile::nextRecord() {
  // nullptr comes back when getLine reports no further line. record_ is reused by each call, so
  // the result must be copied to outlive the next read, as readRecord does.
  if (!file_.getLine(record_)) return nullptr;
  // A single CR is removed, so a record whose own text ends in CR keeps that one when CR LF
  // follows it.
  if (!record_.empty() && record_.back() == '\r') record_.pop_back();
  return &record_;
}

std::optional<std::string> TextRecordFile::readRecord() {
  const std::string* record = nextRecord();
  if (record == nullptr) return std::nullopt;
  return *record;
}

void TextRecordFile::writeRecord(std::string_view record) {
  file_.put(record);
  file_.put(kLineEnd);
}

// ------------------------------------------------------------- scratch

ScratchRecordFile::ScratchRecordFile(int fd, std::string name, bool created)
    : file_(fd, std::move(name), Cut::WhenWritingEnds) {
  if (created) {
    // A file that the open made counts as being written from that moment.
    file_.put(static_cast<char>(kStart));
    // The end mark is owed even if no record follows: opening a new file and closing it at once
    // puts 0x4B and then 0x82.
    written_ = true;
    atStart_ = false;
  }
}

// Clearing written_ keeps the mark from being put twice when a read, rewind and close follow one
// another. Each of them calls this before it touches the file, so that the mark lands right behind
// the last record.
void ScratchRecordFile::leaveWriting() {
  if (!written_) return;
  file_.put(static_cast<char>(kEnd));
  written_ = false;
}

void ScratchRecordFile::writeRecordSlowly(std::span<const std::byte> record) {
  if (atStart_) {
    // The first write after opening or rewinding starts the file anew.
    file_.put(static_cast<char>(kStart));
    atStart_ = false;
  }
  written_ = true;
  std::size_t at = 0;
  const auto* data = reinterpret_cast<const char*>(record.data());
  // Records of 0 to 128 bytes end here. An empty record still takes two bytes, both zero, so that
  // reading can count it as a record.
  if (record.size() <= kBlock) {
    // One block: its length byte, the data and the length byte again.
    char block[kBlock + 2];
    block[0] = static_cast<char>(record.size());
    if (!record.empty()) std::memcpy(block + 1, data, record.size());
    block[record.size() + 1] = block[0];
    file_.put(std::string_view(block, record.size() + 2));
    return;
  }
  // The comparison is strict, so the last block holds 1 to 128 bytes and carries its true length.
  // A record of 300 bytes becomes blocks of 128, 128 and 44; one of 256 becomes a continued block
  // and a closing block with length byte 128.
  while (record.size() - at > kBlock) {
    file_.put(static_cast<char>(kContinued));
    file_.put(std::string_view(data + at, kBlock));
    file_.put(static_cast<char>(kContinued));
    at += kBlock;
  }
  const char length = static_cast<char>(record.size() - at);
  file_.put(length);
  file_.put(std::string_view(data + at, record.size() - at));
  file_.put(length);
}

void ScratchRecordFile::readRecordSlowly(std::span<std::byte> out) {
  leaveWriting();
  const std::string& name = file_.name();
  if (atStart_) {
    const int first = file_.getByte();
    if (first < 0) throw RunTimeError(code::kEndOfFile, Statement::Read, name);
    if (first != kStart) throw RunTimeError(code::kBadScratchFraming, Statement::Read, name);
    atStart_ = false;
  }
  std::size_t stored = 0;
  char block[kBlock];
  for (;;) {
    const int length = file_.getByte();
    // The end mark is 130 and so above kBlock; it has to be recognised before the range check
    // below, which would report it as damaged framing.
    if (length < 0 || length == kEnd) throw RunTimeError(code::kEndOfFile, Statement::Read, name);
    if (length != kContinued && length > static_cast<int>(kBlock)) {
      throw RunTimeError(code::kBadScratchFraming, Statement::Read, name);
    }
    const std::size_t n = length == kContinued ? kBlock : static_cast<std::size_t>(length);
    if (file_.getBytes(block, n) != n) throw RunTimeError(code::kEndOfFile, Statement::Read, name);
    const int closing = file_.getByte();
    if (closing < 0) throw RunTimeError(code::kEndOfFile, Statement::Read, name);
    if (closing != length) throw RunTimeError(code::kBadScratchFraming, Statement::Read, name);
    // Once out is full, take is 0 and the remaining blocks are read and dropped. With 200 bytes
    // asked of a 300-byte record, the three blocks give 128, 72 and 0.
    const std::size_t take = std::min(n, out.size() - stored);
    if (take > 0) std::memcpy(out.data() + stored, block, take);
    stored += take;
    if (length != kContinued) break;
  }
  // Tested after the last block, so a record that is too short has been passed over whole by the
  // time the error is raised.
  if (stored < out.size()) throw RunTimeError(code::kRecordTooShort, Statement::Read, name);
}

// The end mark must go out before the position moves. With atStart_ set, the next write begins
// with the start byte again and the next read expects to find it.
void ScratchRecordFile::rewind() {
  leaveWriting();
  file_.rewind();
  atStart_ = true;
}

void ScratchRecordFile::close() {
  leaveWriting();
  file_.close();
}

// -------------------------------------------------------------- direct

DirectRecordFile::DirectRecordFile(int fd, std::string name, std::size_t recordLength, Caching caching)
    : file_{.fd = fd, .name = std::move(name)}, recordLength_(recordLength) {
  struct stat info {};
  const bool known = ::fstat(fd, &info) == 0;
  if (known) file_.size = file_.diskSize = info.st_size;
  // Without a mapping the window stays empty, so the first access of a record takes the slow path,
  // which brings in a page.
  if (known && caching == Caching::Mapped && mapping_.map(file_)) setMappedWindow();
}

DirectRecordFile::~DirectRecordFile() {
  mapping_.release();
  if (file_.fd >= 0) ::close(file_.fd);
}

void DirectRecordFile::setMappedWindow() {
  current_ = &mapPage_;
  windowFirst_ = 1;
  windowRecords_ = mapping_.bytes();
  // A mapping that cannot be written gets a count of 0: writable() then refuses every record and
  // the write reaches writeThroughCache, which calls reserve. Reads go by readableCount_ and still
  // work in place.
  windowCount_ = mapping_.writable() ? static_cast<std::uint64_t>(file_.diskSize) / recordLength_ : 0;
  updateReadable();
}

// The window is emptied along with the mapping, because its pointer leads into memory that is
// given back here. The next access sets a page window.
void DirectRecordFile::unmap() {
  mapping_.release();
  current_ = nullptr;
  windowRecords_ = nullptr;
  windowCount_ = readableCount_ = 0;
  // The records written so far are in the file; what lies after them goes.
  MappedRecords::cutToRecords(file_);
}

// Either outcome replaces the window, so pointers taken from it earlier must not be used
// afterwards. Callers test mapping_.active() again to learn which back end they have.
void DirectRecordFile::reserve(std::int64_t end, bool exact) {
  if (mapping_.reserve(file_, end, exact)) {
    setMappedWindow();
  } else {
    unmap();
  }
}

void DirectRecordFile::setPageWindow() {
  PageCache::Page& page = *pages_.lastPage();
  const auto length = static_cast<std::int64_t>(recordLength_);
  const std::int64_t start = page.index * PageCache::kPageBytes;
  // Records that straddle a page edge are left out of the window. If pages had 4096 bytes, page 1
  // with 100-byte records would give first = 4195 / 100 + 1 = 42 and last = 8192 / 100 = 81: 40
  // records, the first of them 4 bytes into the page.
  const std::int64_t first = (start + length - 1) / length + 1;        // the first record starting in the page
  const std::int64_t last = (start + PageCache::kPageBytes) / length;  // the last record ending in it
  current_ = &page;
  windowFirst_ = first;
  windowCount_ = last >= first ? static_cast<std::uint64_t>(last - first + 1) : 0;
  windowRecords_ = page.bytes + ((first - 1) * length - start);
  updateReadable();
}

void DirectRecordFile::updateReadable() {
  if (mapping_.active()) {
    // Every record inside the file lies in the mapping.
    readableCount_ = static_cast<std::uint64_t>(file_.size) / recordLength_;
    return;
  }
  // This is negative when the file ends before the window, hence the clamp to 0 before the
  // unsigned cast. In a file of 50 records, a window starting at record 42 has 9 readable ones.
  const std::int64_t inFile = file_.size / static_cast<std::int64_t>(recordLength_) - windowFirst_ + 1;
  readableCount_ = std::min(windowCount_, static_cast<std::uint64_t>(std::max<std::int64_t>(0, inFile)));
}

// The window must follow every page access, since the page used last may have changed and the
// inline paths would go on using the old one.
void DirectRecordFile::access(std::int64_t offset, char* data, std::size_t n, PageCache::Access how) {
  pages_.access(file_, offset, data, n, how);
  setPageWindow();
}

void DirectRecordFile::writeThroughCache(std::int64_t r, std::span<const std::byte> bytes) {
  if (r < 1) throw RunTimeError(code::kRecordNumberBelowOne, Statement::Write, file_.name);
  const auto length = static_cast<std::int64_t>(recordLength_);
  const std::int64_t offset = (r - 1) * length;
  // A short write fills the rest of the record with zero bytes.
  const std::size_t given = std::min(bytes.size(), recordLength_);
  if (mapping_.active() && (offset + length > file_.diskSize || !mapping_.writable())) reserve(offset + length, false);
  // Asked anew, because reserve may just have given up the mapping; the record then goes through
  // the pages below.
  if (mapping_.active()) {
    char* const at = mapping_.bytes() + offset;
    if (given > 0) std::memcpy(at, bytes.data(), given);
    std::memset(at + given, 0, recordLength_ - given);
    file_.size = std::max(file_.size, offset + length);
    updateReadable();
    next_ = r + 1;
    return;
  }
  char record[256];
  std::vector<char> large;
  char* buffer = record;
  if (recordLength_ > sizeof record) {
    large.resize(recordLength_);
    buffer = large.data();
  }
  if (given > 0) std::memcpy(buffer, bytes.data(), given);
  std::memset(buffer + given, 0, recordLength_ - given);
  // The size is raised before the access, since the window set there derives its readable count
  // from it.
  file_.size = std::max(file_.size, offset + length);
  access(offset, buffer, recordLength_, PageCache::Access::Store);
  updateReadable();
  next_ = r + 1;
}

void DirectRecordFile::readThroughCache(std::int64_t r, std::span<std::byte> out) {
  if (r < 1) throw RunTimeError(code::kRecordNumberBelowOne, Statement::Read, file_.name);
  const auto length = static_cast<std::int64_t>(recordLength_);
  const std::int64_t offset = (r - 1) * length;
  // A record must lie whole inside the file: with 4-byte records and 10 bytes, record 3 would end
  // at 12 and counts as past the end. The checks come before next_ moves, so a failed read leaves
  // the position alone.
  if (offset + length > file_.size) throw RunTimeError(code::kEndOfFile, Statement::Read, file_.name);
  if (out.size() > recordLength_) throw RunTimeError(code::kRecordTooShort, Statement::Read, file_.name);
  if (mapping_.active()) {
    if (!out.empty()) std::memcpy(out.data(), mapping_.bytes() + offset, out.size());
  } else if (!out.empty()) {
    access(offset, reinterpret_cast<char*>(out.data()), out.size(), PageCache::Access::Load);
  }
  next_ = r + 1;
}

// Records shorter than a float also come here from readFloat, and readThroughCache rejects them
// with kRecordTooShort.
float DirectRecordFile::readFloatThroughCache(std::int64_t r) {
  float v;
  readThroughCache(r, std::as_writable_bytes(std::span<float, 1>(&v, 1)));
  return v;
}

void DirectRecordFile::readFloats(std::int64_t first, std::span<float> out) {
  const auto n = static_cast<std::int64_t>(out.size());
  if (n == 0) return;
  // Comparing whole records against the file size keeps the copy inside the file. Otherwise the
  // loop reads one by one, and raises the error at the first bad record after filling the ones
  // before it.
  if (mapping_.active() && recordLength_ == sizeof(float) && first >= 1 && first - 1 + n <= file_.size / 4) {
    std::memcpy(out.data(), mapping_.bytes() + (first - 1) * 4, out.size_bytes());
    next_ = first + n;
    return;
  }
  for (std::int64_t k = 0; k < n; ++k) out[static_cast<std::size_t>(k)] = readFloat(first + k);
}

void DirectRecordFile::writeFloats(std::int64_t first, std::span<const float> values) {
  const auto n = static_cast<std::int64_t>(values.size());
  if (n == 0) return;
  if (recordLength_ == sizeof(float) && inWindow(first) < windowCount_) {
    // The last record's place in the window marks the run as written there,
    // and the file as long as the run when it grows.
    if (char* last = writable(first + n - 1)) {
      // Steps back from the last record to the first: three floats start 8 bytes before it. Both
      // ends lie in the window, so the whole run is contiguous there.
      std::memcpy(last - (n - 1) * 4, values.data(), values.size_bytes());
      next_ = first + n;
      return;
    }
  }
  for (std::int64_t k = 0; k < n; ++k) writeFloat(first + k, values[static_cast<std::size_t>(k)]);
}

void DirectRecordFile::addToFloats(std::span<const std::int64_t> records, std::span<const float> values) {
  const std::size_t n = std::min(records.size(), values.size());
  bool inMapping = mapping_.active() && recordLength_ == sizeof(float) && readableCount_ <= windowCount_;
  // All records are checked before the first is changed, so a bad number sends the whole call
  // through the loop below, with its errors in order.
  for (std::size_t k = 0; k < n && inMapping; ++k) inMapping = readable(records[k]);
  if (!inMapping) {
    for (std::size_t k = 0; k < n; ++k) writeFloat(records[k], values[k] + readFloat(records[k]));
    return;
  }
  for (std::size_t k = 0; k < n; ++k) __builtin_prefetch(recordAt(records[k]), 1);
  // Each sum is stored before the next is read, so a record listed twice receives both values: 1
  // and 2 added to record 5 raise it by 3.
  for (std::size_t k = 0; k < n; ++k) {
    char* const at = recordAt(records[k]);
    float v;
    std::memcpy(&v, at, sizeof v);
    v = values[k] + v;
    std::memcpy(at, &v, sizeof v);
  }
  if (n > 0) {
    current_->dirty = true;
    next_ = records[n - 1] + 1;
  }
}

void DirectRecordFile::writeZeros(std::int64_t first, std::int64_t last) {
  if (last < first) return;
  if (first < 1) throw RunTimeError(code::kRecordNumberBelowOne, Statement::Write, file_.name);
  const auto length = static_cast<std::int64_t>(recordLength_);
  const std::int64_t start = (first - 1) * length;
  const std::int64_t end = last * length;
  // Past the end of the file every byte is zero already, in the cache and
  // on disk: there the file only grows.
  const std::int64_t held = std::min(end, file_.size);
  // A mapping that cannot be written is left as it is when no held byte needs clearing and the end
  // fits the disk size.
  if (mapping_.active() && (end > file_.diskSize || (!mapping_.writable() && start < held))) reserve(end, true);
  if (mapping_.active()) {
    if (start < held) std::memset(mapping_.bytes() + start, 0, static_cast<std::size_t>(held - start));
  } else if (start < held) {
    access(start, nullptr, static_cast<std::size_t>(held - start), PageCache::Access::Clear);
  }
  file_.size = std::max(file_.size, end);
  updateReadable();
  next_ = last + 1;
}

void DirectRecordFile::writeOutAsIs() noexcept {
  if (file_.fd < 0) return;
  if (mapping_.active()) {
    // The records are in the file already; only its length is owed.
    try {
      MappedRecords::cutToRecords(file_);
      // The window is computed again from the disk size after the cut, so that its count does not
      // rest on the earlier length.
      setMappedWindow();
    } catch (...) {
    }
    return;
  }
  pages_.writeBackQuietly(file_);
}

void DirectRecordFile::close() {
  if (file_.fd < 0) return;
  if (mapping_.active()) {
    mapping_.release();
    windowRecords_ = nullptr;
    windowCount_ = readableCount_ = 0;
    MappedRecords::cutToRecords(file_);
  } else {
    pages_.writeBack(file_);
    // With both counts at 0 the inline paths find no record and leave windowRecords_ unused.
    windowCount_ = readableCount_ = 0;
  }
  ::close(file_.fd);
  // Marks the descriptor as closed, so that a second close returns at once and the destructor does
  // not close it again.
  file_.fd = -1;
}

}  // namespace frame
