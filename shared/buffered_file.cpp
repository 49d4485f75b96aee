// Buffered file descriptor with the cut-on-first-write rule.
#include "shared/buffered_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace frame {

namespace {
// Keeps one logical position for reading and writing over a descriptor that is used with explicit
// offsets. Reads are served from a chunk read ahead, writes gather in a second chunk, and writing_
// tells which of the two is in use. The first write drops the bytes read ahead and cuts the file,
// or notes a cut to make later. The next read, rewind, flush or close writes the buffer out and
// then makes that cut, in this order, because the cut falls where the written bytes end.
constexpr std::size_t kReadChunk = 1 << 16;

// A directory in a file's place is refused as a file that may not be read.
int OpenFailureCode(int error) {
  switch (error) {
    case EEXIST: return code::kFileExists;
    case ENOENT: return code::kFileMissing;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return code::kAccessDenied;
    case EMFILE:
    case ENFILE: return code::kTooManyOpenFiles;
    case ENOMEM: return code::kNoMemory;
    default: return code::kUnusableName;
  }
}
}  // namespace

int OpenFileDescriptor(const std::string& name, OpenStatus status, bool& created) {
  created = false;
  // A name with a NUL inside would be cut there by c_str and open another file.
  if (name.empty() || name.find('\0') != std::string::npos) {
    throw RunTimeError(code::kUnusableName, Statement::Open, name);
  }
  const int mode = 0666;
  int fd = -1;
  switch (status) {
    case OpenStatus::New:
      fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      created = fd >= 0;
      break;
    case OpenStatus::Old: fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC); break;
    case OpenStatus::Unknown:
      fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
      if (fd < 0 && errno == ENOENT) {
        // O_EXCL makes the open fail if the file has appeared since the first try, so that created
        // is true only when this call made the file.
        fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        created = fd >= 0;
      }
      break;
  }
  if (fd < 0 && (errno == EACCES || errno == EROFS) && status != OpenStatus::New) {
    // A file that may only be read is still opened for reading; a write to
    // it is then refused as access denied.
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  }
  // After a second try for reading, errno is that of the second open.
  if (fd < 0) throw RunTimeError(OpenFailureCode(errno), Statement::Open, name);
  struct stat info {};
  // Reading and writing at offsets and cutting need a regular file; a pipe or a terminal is
  // refused here.
  if (::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw RunTimeError(code::kUnusableName, Statement::Open, name);
  }
  return fd;
}

// Takes over the descriptor: close or the destructor closes it.
BufferedFile::BufferedFile(int fd, std::string name, Cut cut) : fd_(fd), name_(std::move(name)), cut_(cut) {}

BufferedFile::~BufferedFile() {
  if (fd_ < 0) return;
  // What was buffered is lost; the file keeps the bytes written, as far as
  // they reached, after the cut.
  if (cutPending_ && diskSize_ > dataEnd_) {
    // A destructor must not throw, so a failed cut is passed over.
    const int ignored = ::ftruncate(fd_, dataEnd_);
    (void)ignored;
  }
  ::close(fd_);
}

void BufferedFile::fillReadBuffer() {
  if (readBuffer_.size() < kReadChunk) readBuffer_.resize(kReadChunk);
  readNext_ = 0;
  readEnd_ = 0;
  for (;;) {
    // Reads at the logical position, so the descriptor's own offset plays no part. A result of 0
    // leaves the buffer empty, which the callers take as the end of the file.
    const ssize_t got = ::pread(fd_, readBuffer_.data(), kReadChunk, position_);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw RunTimeError(code::kEndOfFile, Statement::Read, name_);
    readEnd_ = static_cast<std::size_t>(got);
    return;
  }
}

int BufferedFile::getByte() {
  char c;
  // The cast keeps byte 255 apart from the -1 of the end.
  return getBytes(&c, 1) == 1 ? static_cast<unsigned char>(c) : -1;
}

void BufferedFile::startReading() {
  if (!writing_) return;
  writeBuffer();
  finishCut();
  writing_ = false;
  // Empties the read buffer, so that the next read fetches from the file what has just been
  // written.
  readNext_ = readEnd_ = 0;
}

bool BufferedFile::getLine(std::string& line) {
  startReading();
  line.clear();
  bool any = false;
  for (;;) {
    if (readNext_ == readEnd_) {
      fillReadBuffer();
      if (readEnd_ == 0) return any;
    }
    // A last line without LF still counts: "ab\ncd" gives "ab", then "cd", then false.
    any = true;
    const char* start = readBuffer_.data() + readNext_;
    const std::size_t available = readEnd_ - readNext_;
    const auto* end = static_cast<const char*>(std::memchr(start, '\n', available));
    const std::size_t take = end == nullptr ? available : static_cast<std::size_t>(end - start);
    line.append(start, take);
    const std::size_t consumed = end == nullptr ? take : take + 1;
    readNext_ += consumed;
    position_ += static_cast<std::int64_t>(consumed);
    if (end != nullptr) return true;
  }
}

std::size_t BufferedFile::getBytes(char* out, std::size_t n) {
  startReading();
  std::size_t done = 0;
  while (done < n) {
    if (readNext_ == readEnd_) {
      fillReadBuffer();
      if (readEnd_ == 0) break;
    }
    const std::size_t take = std::min(n - done, readEnd_ - readNext_);
    std::copy_n(readBuffer_.data() + readNext_, take, out + done);
    readNext_ += take;
    position_ += static_cast<std::int64_t>(take);
    done += take;
  }
  return done;
}

void BufferedFile::startWriting() {
  // Everything from the current position to the old end is gone. A file
  // open for reading only refuses the cut at once, as it would refuse the
  // write.
  bool deferred = false;
  if (cut_ == Cut::WhenWritingEnds) {
    const int flags = ::fcntl(fd_, F_GETFL);
    struct stat info {};
    // A cut can wait only when the descriptor may write and the old length is known; otherwise it
    // is tried at once below.
    if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && (diskSize_ >= 0 || ::fstat(fd_, &info) == 0)) {
      if (diskSize_ < 0) diskSize_ = info.st_size;
      deferred = true;
    }
  }
  if (deferred) {
    cutPending_ = true;
    // With 100 bytes on disk and the position at 40, writing 10 bytes moves this to 50, and the
    // later cut shortens the file to 50. Writing 70 bytes moves it to 110, and no cut is needed.
    dataEnd_ = position_;
  } else {
    if (::ftruncate(fd_, position_) != 0) throw RefusedWrite(errno, name_);
    if (diskSize_ >= 0) diskSize_ = position_;
  }
  readNext_ = readEnd_ = 0;
  if (!writeBuffer_) writeBuffer_.reset(new char[kWriteChunk]);
  // Set last, so that a refused cut leaves the object out of writing.
  writing_ = true;
}

void BufferedFile::putAndWrite(std::string_view bytes) {
  if (!writing_) startWriting();
  while (!bytes.empty()) {
    // Not 0, since a full buffer is written out at the end of the loop and writeRoom refuses a
    // piece that would fill it. With 65000 bytes waiting, 1000 more go in as 536, a write-out,
    // then 464.
    const std::size_t take = std::min(bytes.size(), kWriteChunk - writeUsed_);
    std::memcpy(writeBuffer_.get() + writeUsed_, bytes.data(), take);
    wrote(take);
    bytes.remove_prefix(take);
    if (writeUsed_ == kWriteChunk) writeBuffer();
  }
}

void BufferedFile::writeBuffer() {
  std::size_t done = 0;
  // position_ already counts the buffered bytes: at position 70000 with 4464 waiting, they belong
  // at 65536.
  const std::int64_t start = position_ - static_cast<std::int64_t>(writeUsed_);
  while (done < writeUsed_) {
    const ssize_t put =
        ::pwrite(fd_, writeBuffer_.get() + done, writeUsed_ - done, start + static_cast<std::int64_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // A write that takes no bytes is reported as a full disk; trying again could loop without
      // end.
      const int error = put < 0 ? errno : ENOSPC;
      // The refused bytes are dropped, so that a later flush or close does not try them again.
      // dataEnd_ keeps what did reach the file.
      writeUsed_ = 0;
      throw RefusedWrite(error, name_);
    }
    done += static_cast<std::size_t>(put);
    const std::int64_t end = start + static_cast<std::int64_t>(done);
    dataEnd_ = std::max(dataEnd_, end);
    if (diskSize_ >= 0) diskSize_ = std::max(diskSize_, end);
  }
  writeUsed_ = 0;
}

void BufferedFile::finishCut() {
  if (!cutPending_) return;
  // Cleared before the attempt, so that a refused cut is not tried again by close or the
  // destructor.
  cutPending_ = false;
  if (diskSize_ <= dataEnd_) return;
  if (::ftruncate(fd_, dataEnd_) != 0) throw RefusedWrite(errno, name_);
  diskSize_ = dataEnd_;
}

void BufferedFile::flush() {
  // writing_ stays set, so further bytes follow on without a new cut.
  writeBuffer();
  finishCut();
}

void BufferedFile::writeOutQuietly() noexcept {
  if (!writing_) return;
  try {
    writeBuffer();
  } catch (...) {
  }
  // A separate try, so that the cut is still made, at the end of what was written, when the
  // write-out fails.
  try {
    finishCut();
  } catch (...) {
  }
}

void BufferedFile::rewind() {
  if (writing_) {
    writeBuffer();
    finishCut();
  }
  writing_ = false;
  position_ = 0;
  readNext_ = readEnd_ = 0;
}

void BufferedFile::close() {
  if (fd_ < 0) return;
  if (writing_) {
    // Cleared first, so that a second close after a refused write only closes the descriptor. If
    // the write-out throws, the descriptor is still open and the destructor makes the waiting cut
    // and closes it.
    writing_ = false;
    writeBuffer();
    finishCut();
  }
  ::close(fd_);
  fd_ = -1;
}

}  // namespace frame
