// Text record files, sequential scratch files and direct record files.
#include "shared/record_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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
  file_.put(std::string_view("\r\n"));
}

// ------------------------------------------------------------- scratch

ScratchRecordFile::ScratchRecordFile(int fd, std::string name, bool created) : file_(fd, std::move(name)) {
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

void ScratchRecordFile::writeRecord(std::span<const std::byte> record) {
  if (atStart_) {
    // The first write after opening or rewinding starts the file anew.
    file_.put(static_cast<char>(kStart));
    atStart_ = false;
  }
  written_ = true;
  std::size_t at = 0;
  const auto* data = reinterpret_cast<const char*>(record.data());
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

void ScratchRecordFile::readRecord(std::span<std::byte> out) {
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
}  // namespace

DirectRecordFile::DirectRecordFile(int fd, std::string name, std::size_t recordLength)
    : fd_(fd), name_(std::move(name)), recordLength_(recordLength) {
  struct stat info {};
  if (::fstat(fd_, &info) == 0) size_ = diskSize_ = info.st_size;
}

DirectRecordFile::~DirectRecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

void DirectRecordFile::writeBack(Page& page) {
  if (!page.dirty) return;
  const std::int64_t start = page.index * kPageBytes;
  const std::int64_t length = std::min<std::int64_t>(kPageBytes, size_ - start);
  std::int64_t done = 0;
  while (done < length) {
    const ssize_t put = ::pwrite(fd_, page.bytes.data() + done, static_cast<std::size_t>(length - done), start + done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) throw RunTimeError(WriteFailureCode(put < 0 ? errno : ENOSPC), Statement::Write, name_);
    done += put;
  }
  page.dirty = false;
}

DirectRecordFile::Page& DirectRecordFile::pageFor(std::int64_t pageIndex) {
  if (current_ != nullptr && current_->index == pageIndex) {
    current_->lastUse = ++clock_;
    return *current_;
  }
  if (static_cast<std::size_t>(pageIndex) >= slotOfPage_.size())
    slotOfPage_.resize(static_cast<std::size_t>(pageIndex) + 1, 0);
  int& slot = slotOfPage_[static_cast<std::size_t>(pageIndex)];
  if (slot == 0) {
    std::size_t victim;
    if (pages_.size() < kMaxPages) {
      pages_.emplace_back();
      pages_.back().bytes.resize(kPageBytes);
      victim = pages_.size() - 1;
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
    std::fill(page.bytes.begin(), page.bytes.end(), 0);
    const std::int64_t start = pageIndex * kPageBytes;
    const std::int64_t onDisk = std::min<std::int64_t>(kPageBytes, diskSize_ - start);
    std::int64_t done = 0;
    while (done < onDisk) {
      const ssize_t got = ::pread(fd_, page.bytes.data() + done, static_cast<std::size_t>(onDisk - done), start + done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += got;
    }
    slot = static_cast<int>(victim) + 1;
  }
  current_ = &pages_[static_cast<std::size_t>(slot - 1)];
  current_->lastUse = ++clock_;
  return *current_;
}

void DirectRecordFile::access(std::int64_t offset, char* data, std::size_t n, bool store) {
  while (n > 0) {
    Page& page = pageFor(offset / kPageBytes);
    const std::size_t in = static_cast<std::size_t>(offset % kPageBytes);
    const std::size_t take = std::min(n, static_cast<std::size_t>(kPageBytes) - in);
    if (store) {
      std::memcpy(page.bytes.data() + in, data, take);
      page.dirty = true;
    } else {
      std::memcpy(data, page.bytes.data() + in, take);
    }
    offset += static_cast<std::int64_t>(take);
    data += take;
    n -= take;
  }
}

void DirectRecordFile::writeRecord(std::int64_t r, std::span<const std::byte> bytes) {
  if (r < 1) throw RunTimeError(code::kRecordNumberBelowOne, Statement::Write, name_);
  const std::int64_t offset = (r - 1) * static_cast<std::int64_t>(recordLength_);
  // A short write fills the rest of the record with zero bytes.
  char record[256];
  std::vector<char> large;
  char* buffer = record;
  if (recordLength_ > sizeof record) {
    large.resize(recordLength_);
    buffer = large.data();
  }
  const std::size_t given = std::min(bytes.size(), recordLength_);
  std::memcpy(buffer, bytes.data(), given);
  std::memset(buffer + given, 0, recordLength_ - given);
  size_ = std::max(size_, offset + static_cast<std::int64_t>(recordLength_));
  access(offset, buffer, recordLength_, true);
  next_ = r + 1;
}

void DirectRecordFile::readRecord(std::int64_t r, std::span<std::byte> out) {
  if (r < 1) throw RunTimeError(code::kRecordNumberBelowOne, Statement::Read, name_);
  const std::int64_t offset = (r - 1) * static_cast<std::int64_t>(recordLength_);
  if (offset + static_cast<std::int64_t>(recordLength_) > size_) {
    throw RunTimeError(code::kEndOfFile, Statement::Read, name_);
  }
  if (out.size() > recordLength_) throw RunTimeError(code::kRecordTooShort, Statement::Read, name_);
  access(offset, reinterpret_cast<char*>(out.data()), out.size(), false);
  next_ = r + 1;
}

void DirectRecordFile::writeOutAsIs() noexcept {
  if (fd_ < 0) return;
  for (Page& page : pages_) {
    try {
      writeBack(page);
    } catch (...) {
    }
  }
}

void DirectRecordFile::close() {
  if (fd_ < 0) return;
  for (Page& page : pages_) writeBack(page);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace frame
