// Text record files, sequential scratch files and direct record files.
#include "shared/record_files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <new>

namespace frame {

// ---------------------------------------------------------------- text

const std::string* TextRecordFile::nextRecord() {
  if (!file_.getLine(record_)) return nullptr;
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
    written_ = true;
    atStart_ = false;
  }
}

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
  if (record.size() <= kBlock) {
    // One block: its length byte, the data and the length byte again.
    char block[kBlock + 2];
    block[0] = static_cast<char>(record.size());
    if (!record.empty()) std::memcpy(block + 1, data, record.size());
    block[record.size() + 1] = block[0];
    file_.put(std::string_view(block, record.size() + 2));
    return;
  }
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
    if (length < 0 || length == kEnd) throw RunTimeError(code::kEndOfFile, Statement::Read, name);
    if (length != kContinued && length > static_cast<int>(kBlock)) {
      throw RunTimeError(code::kBadScratchFraming, Statement::Read, name);
    }
    const std::size_t n = length == kContinued ? kBlock : static_cast<std::size_t>(length);
    if (file_.getBytes(block, n) != n) throw RunTimeError(code::kEndOfFile, Statement::Read, name);
    const int closing = file_.getByte();
    if (closing < 0) throw RunTimeError(code::kEndOfFile, Statement::Read, name);
    if (closing != length) throw RunTimeError(code::kBadScratchFraming, Statement::Read, name);
    const std::size_t take = std::min(n, out.size() - stored);
    if (take > 0) std::memcpy(out.data() + stored, block, take);
    stored += take;
    if (length != kContinued) break;
  }
  if (stored < out.size()) throw RunTimeError(code::kRecordTooShort, Statement::Read, name);
}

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

namespace {
constexpr std::int64_t kPageBytes = 1 << 14;
constexpr std::size_t kMaxPages = 1024;  // 16 MiB of cache per file at most
constexpr std::size_t kArenaBytes = kMaxPages * static_cast<std::size_t>(kPageBytes);

// The page memory of closed direct files, kept for the next ones. Memory
// touched for the first time costs far more than copying bytes into it, and
// a stage typically closes a file and opens the next one (or the same one
// again to read it back). Plain data, so that it outlives every file.
struct SpareArena {
  char* bytes;
  std::size_t usedPages;  // pages of it that held bytes of an earlier file
};
constexpr std::size_t kSpareArenas = 2;
struct SpareArenas {
  std::mutex lock;
  SpareArena arenas[kSpareArenas];
  std::size_t count = 0;
};
SpareArenas& Spares() {
  static SpareArenas spares;
  return spares;
}
}  // namespace

DirectRecordFile::DirectRecordFile(int fd, std::string name, std::size_t recordLength, Caching caching)
    : fd_(fd), name_(std::move(name)), recordLength_(recordLength) {
  struct stat info {};
  const bool known = ::fstat(fd_, &info) == 0;
  if (known) size_ = diskSize_ = info.st_size;
  if (known && caching == Caching::Mapped) mapFile();
}

DirectRecordFile::~DirectRecordFile() {
  if (map_ != nullptr) ::munmap(map_, mapLength_);
  if (fd_ >= 0) ::close(fd_);
  if (arena_ == nullptr) return;
  SpareArenas& spares = Spares();
  {
    const std::lock_guard<std::mutex> hold(spares.lock);
    if (spares.count < kSpareArenas) {
      spares.arenas[spares.count++] = SpareArena{arena_, std::max(pages_.size(), usedArenaPages_)};
      return;
    }
  }
  ::munmap(arena_, kArenaBytes);
}

namespace {
// Address space of a mapping comes in steps of this size.
constexpr std::size_t kMapStep = std::size_t{1} << 21;
// Growth of a file ahead of its records, at least and at most.
constexpr std::int64_t kLeastGrowth = std::int64_t{1} << 16;
constexpr std::int64_t kMostGrowth = std::int64_t{1} << 26;

std::size_t MapLengthFor(std::int64_t bytes) {
  const auto n = static_cast<std::size_t>(std::max<std::int64_t>(bytes, 1));
  return (n + kMapStep - 1) / kMapStep * kMapStep;
}

bool RefusedForSpace(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }
}  // namespace

bool DirectRecordFile::mapFile() {
  // A file that may only be read keeps its records in pages of its own,
  // whose writes are refused as a write to it must be.
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) != O_RDWR) return false;
  const std::size_t length = MapLengthFor(diskSize_);
  void* map = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (map == MAP_FAILED) return false;
#ifdef MADV_HUGEPAGE
  // Large pages in the system's cache of the file: far fewer faults.
  ::madvise(map, length, MADV_HUGEPAGE);
#endif
  map_ = static_cast<char*>(map);
  mapLength_ = length;
  // An empty file has no hole to fill; an existing one is made writable by
  // its first write that takes the slow path.
  writable_ = diskSize_ == 0;
  setMappedWindow();
  return true;
}

void DirectRecordFile::setMappedWindow() {
  current_ = &mapPage_;
  windowFirst_ = 1;
  windowRecords_ = map_;
  windowCount_ = writable_ ? static_cast<std::uint64_t>(diskSize_) / recordLength_ : 0;
  updateReadable();
}

void DirectRecordFile::unmap() {
  ::munmap(map_, mapLength_);
  map_ = nullptr;
  mapLength_ = 0;
  writable_ = false;
  current_ = nullptr;
  windowRecords_ = nullptr;
  windowCount_ = readableCount_ = 0;
  // The records written so far are in the file; what lies after them goes.
  cutToRecords();
}

void DirectRecordFile::cutToRecords() {
  if (diskSize_ == size_) return;
  if (::ftruncate(fd_, size_) != 0) throw RefusedWrite(errno, name_);
  diskSize_ = size_;
}

void DirectRecordFile::reserve(std::int64_t end, bool exact) {
  // Space from `from` on is reserved; an existing file's own length is
  // reserved too, the first time, to fill any holes it has.
  const std::int64_t from = writable_ ? diskSize_ : 0;
  const std::int64_t needed = std::max(end, diskSize_);
  std::int64_t target = needed;
  if (!exact && end > diskSize_) {
    target = std::max(needed, diskSize_ + std::clamp(diskSize_, kLeastGrowth, kMostGrowth));
  }
  if (static_cast<std::uint64_t>(target) > mapLength_) {
    const std::size_t length = std::max(MapLengthFor(target), 2 * mapLength_);
    void* map = ::mremap(map_, mapLength_, length, MREMAP_MAYMOVE);
    if (map == MAP_FAILED) {
      unmap();
      return;
    }
    map_ = static_cast<char*>(map);
    mapLength_ = length;
  }
  while (target > from) {
    if (::fallocate(fd_, 0, from, target - from) == 0) break;
    const int error = errno;
    if (error == EINTR) continue;
    // Space refused ahead of the records is tried again for the records.
    if (RefusedForSpace(error) && target > needed) {
      target = needed;
      continue;
    }
    // A refusal can leave part of the range allocated and the file longer;
    // cutting it back to its length only frees space.
    [[maybe_unused]] const int cut = ::ftruncate(fd_, diskSize_);
    // Where no space can be reserved, or an existing file's holes cannot
    // be filled, the records go to pages of the file's own, whose writes
    // meet the disk as they come.
    if (error == EOPNOTSUPP || error == ENOSYS || !writable_) {
      unmap();
      return;
    }
    throw RefusedWrite(error, name_);
  }
  diskSize_ = std::max(diskSize_, target);
  writable_ = true;
  setMappedWindow();
}

void DirectRecordFile::writeBack(Page& page) {
  if (!page.dirty) return;
  const std::int64_t start = page.index * kPageBytes;
  const std::int64_t length = std::min<std::int64_t>(kPageBytes, size_ - start);
  std::int64_t done = 0;
  while (done < length) {
    const ssize_t put = ::pwrite(fd_, page.bytes + done, static_cast<std::size_t>(length - done), start + done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) throw RefusedWrite(put < 0 ? errno : ENOSPC, name_);
    done += put;
  }
  page.dirty = false;
  // A page read in again later finds these bytes on disk.
  diskSize_ = std::max(diskSize_, start + length);
}

void DirectRecordFile::extendOnDisk() {
  // Zero records after the last page written: the bytes that extending the
  // file adds read as zeros.
  if (diskSize_ >= size_) return;
  if (::ftruncate(fd_, size_) != 0) throw RefusedWrite(errno, name_);
  diskSize_ = size_;
}

DirectRecordFile::Page& DirectRecordFile::pageFor(std::int64_t pageIndex) {
  if (current_ != nullptr && current_->index == pageIndex) return *current_;
  if (static_cast<std::size_t>(pageIndex) >= slotOfPage_.size())
    slotOfPage_.resize(static_cast<std::size_t>(pageIndex) + 1, 0);
  int& slot = slotOfPage_[static_cast<std::size_t>(pageIndex)];
  if (slot == 0) {
    if (arena_ == nullptr) takeArena();
    std::size_t victim;
    bool needsClearing = true;
    if (pages_.size() < kMaxPages) {
      victim = pages_.size();
      pages_.push_back(Page{.bytes = arena_ + victim * static_cast<std::size_t>(kPageBytes)});
      // Fresh memory is all zeros; memory that held another file's page is
      // cleared where the disk does not fill it.
      needsClearing = victim < usedArenaPages_;
    } else {
      victim = 0;
      for (std::size_t i = 1; i < pages_.size(); ++i) {
        if (pages_[i].lastUse < pages_[victim].lastUse) victim = i;
      }
      writeBack(pages_[victim]);
      slotOfPage_[static_cast<std::size_t>(pages_[victim].index)] = 0;
    }
    Page& page = pages_[victim];
    page.index = pageIndex;
    const std::int64_t start = pageIndex * kPageBytes;
    const std::int64_t onDisk = std::min<std::int64_t>(kPageBytes, diskSize_ - start);
    std::int64_t done = 0;
    while (done < onDisk) {
      const ssize_t got = ::pread(fd_, page.bytes + done, static_cast<std::size_t>(onDisk - done), start + done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += got;
    }
    if (needsClearing) std::memset(page.bytes + done, 0, static_cast<std::size_t>(kPageBytes - done));
    slot = static_cast<int>(victim) + 1;
  }
  Page& page = pages_[static_cast<std::size_t>(slot - 1)];
  // Every access between two changes of page is to the window's page, so
  // stamping a page when it becomes the window orders the pages by their
  // last use.
  page.lastUse = ++clock_;
  setWindow(page);
  return page;
}

void DirectRecordFile::takeArena() {
  SpareArenas& spares = Spares();
  {
    const std::lock_guard<std::mutex> hold(spares.lock);
    if (spares.count > 0) {
      const SpareArena spare = spares.arenas[--spares.count];
      arena_ = spare.bytes;
      usedArenaPages_ = spare.usedPages;
      return;
    }
  }
  // Address space for every page at once; memory comes as pages are first
  // touched, in large pages where the system offers them.
  void* arena =
      ::mmap(nullptr, kArenaBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (arena == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  ::madvise(arena, kArenaBytes, MADV_HUGEPAGE);
#endif
  arena_ = static_cast<char*>(arena);
  usedArenaPages_ = 0;
}

void DirectRecordFile::setWindow(Page& page) {
  const auto length = static_cast<std::int64_t>(recordLength_);
  const std::int64_t start = page.index * kPageBytes;
  const std::int64_t first = (start + length - 1) / length + 1;  // the first record starting in the page
  const std::int64_t last = (start + kPageBytes) / length;       // the last record ending in it
  current_ = &page;
  windowFirst_ = first;
  windowCount_ = last >= first ? static_cast<std::uint64_t>(last - first + 1) : 0;
  windowRecords_ = page.bytes + ((first - 1) * length - start);
  updateReadable();
}

void DirectRecordFile::updateReadable() {
  if (map_ != nullptr) {
    // Every record inside the file lies in the mapping.
    readableCount_ = static_cast<std::uint64_t>(size_) / recordLength_;
    return;
  }
  const std::int64_t inFile = size_ / static_cast<std::int64_t>(recordLength_) - windowFirst_ + 1;
  readableCount_ = std::min(windowCount_, static_cast<std::uint64_t>(std::max<std::int64_t>(0, inFile)));
}

void DirectRecordFile::access(std::int64_t offset, char* data, std::size_t n, Access how) {
  while (n > 0) {
    Page& page = pageFor(offset / kPageBytes);
    const std::size_t in = static_cast<std::size_t>(offset % kPageBytes);
    const std::size_t take = std::min(n, static_cast<std::size_t>(kPageBytes) - in);
    switch (how) {
      case Access::Load: std::memcpy(data, page.bytes + in, take); break;
      case Access::Store: std::memcpy(page.bytes + in, data, take); break;
      case Access::Clear: std::memset(page.bytes + in, 0, take); break;
    }
    if (how != Access::Load) page.dirty = true;
    offset += static_cast<std::int64_t>(take);
    if (data != nullptr) data += take;
    n -= take;
  }
}

void DirectRecordFile::writeThroughCache(std::int64_t r, std::span<const std::byte> bytes) {
  if (r < 1) throw RunTimeError(code::kRecordNumberBelowOne, Statement::Write, name_);
  const auto length = static_cast<std::int64_t>(recordLength_);
  const std::int64_t offset = (r - 1) * length;
  // A short write fills the rest of the record with zero bytes.
  const std::size_t given = std::min(bytes.size(), recordLength_);
  if (map_ != nullptr && (offset + length > diskSize_ || !writable_)) reserve(offset + length, false);
  if (map_ != nullptr) {
    char* const at = map_ + offset;
    if (given > 0) std::memcpy(at, bytes.data(), given);
    std::memset(at + given, 0, recordLength_ - given);
    size_ = std::max(size_, offset + length);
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
  size_ = std::max(size_, offset + length);
  access(offset, buffer, recordLength_, Access::Store);
  updateReadable();
  next_ = r + 1;
}

void DirectRecordFile::readThroughCache(std::int64_t r, std::span<std::byte> out) {
  if (r < 1) throw RunTimeError(code::kRecordNumberBelowOne, Statement::Read, name_);
  const auto length = static_cast<std::int64_t>(recordLength_);
  const std::int64_t offset = (r - 1) * length;
  if (offset + length > size_) throw RunTimeError(code::kEndOfFile, Statement::Read, name_);
  if (out.size() > recordLength_) throw RunTimeError(code::kRecordTooShort, Statement::Read, name_);
  if (map_ != nullptr) {
    if (!out.empty()) std::memcpy(out.data(), map_ + offset, out.size());
  } else if (!out.empty()) {
    access(offset, reinterpret_cast<char*>(out.data()), out.size(), Access::Load);
  }
  next_ = r + 1;
}

float DirectRecordFile::readFloatThroughCache(std::int64_t r) {
  float v;
  readThroughCache(r, std::as_writable_bytes(std::span<float, 1>(&v, 1)));
  return v;
}

void DirectRecordFile::readFloats(std::int64_t first, std::span<float> out) {
  const auto n = static_cast<std::int64_t>(out.size());
  if (n == 0) return;
  if (map_ != nullptr && recordLength_ == sizeof(float) && first >= 1 && first - 1 + n <= size_ / 4) {
    std::memcpy(out.data(), map_ + (first - 1) * 4, out.size_bytes());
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
      std::memcpy(last - (n - 1) * 4, values.data(), values.size_bytes());
      next_ = first + n;
      return;
    }
  }
  for (std::int64_t k = 0; k < n; ++k) writeFloat(first + k, values[static_cast<std::size_t>(k)]);
}

void DirectRecordFile::addToFloats(std::span<const std::int64_t> records, std::span<const float> values) {
  const std::size_t n = std::min(records.size(), values.size());
  bool inMapping = map_ != nullptr && recordLength_ == sizeof(float) && readableCount_ <= windowCount_;
  for (std::size_t k = 0; k < n && inMapping; ++k) inMapping = readable(records[k]);
  if (!inMapping) {
    for (std::size_t k = 0; k < n; ++k) writeFloat(records[k], values[k] + readFloat(records[k]));
    return;
  }
  for (std::size_t k = 0; k < n; ++k) __builtin_prefetch(recordAt(records[k]), 1);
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
  if (first < 1) throw RunTimeError(code::kRecordNumberBelowOne, Statement::Write, name_);
  const auto length = static_cast<std::int64_t>(recordLength_);
  const std::int64_t start = (first - 1) * length;
  const std::int64_t end = last * length;
  // Past the end of the file every byte is zero already, in the cache and
  // on disk: there the file only grows.
  const std::int64_t held = std::min(end, size_);
  if (map_ != nullptr && (end > diskSize_ || (!writable_ && start < held))) reserve(end, true);
  if (map_ != nullptr) {
    if (start < held) std::memset(map_ + start, 0, static_cast<std::size_t>(held - start));
  } else if (start < held) {
    access(start, nullptr, static_cast<std::size_t>(held - start), Access::Clear);
  }
  size_ = std::max(size_, end);
  updateReadable();
  next_ = last + 1;
}

void DirectRecordFile::writeOutAsIs() noexcept {
  if (fd_ < 0) return;
  if (map_ != nullptr) {
    // The records are in the file already; only its length is owed.
    try {
      cutToRecords();
      setMappedWindow();
    } catch (...) {
    }
    return;
  }
  // A page the system refuses does not keep the others from the disk.
  for (Page& page : pages_) {
    try {
      writeBack(page);
    } catch (...) {
    }
  }
  try {
    extendOnDisk();
  } catch (...) {
  }
}

void DirectRecordFile::close() {
  if (fd_ < 0) return;
  if (map_ != nullptr) {
    ::munmap(map_, mapLength_);
    map_ = nullptr;
    mapLength_ = 0;
    windowRecords_ = nullptr;
    windowCount_ = readableCount_ = 0;
    cutToRecords();
    ::close(fd_);
    fd_ = -1;
    return;
  }
  for (Page& page : pages_) writeBack(page);
  extendOnDisk();
  ::close(fd_);
  fd_ = -1;
  windowCount_ = readableCount_ = 0;
}

}  // namespace frame
