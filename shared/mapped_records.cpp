// The mapped back end of a direct record file.
#include "shared/mapped_records.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "shared/run_time_error.h"

namespace frame {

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

bool MappedRecords::map(const DirectFileState& file) {
  // A file that may only be read keeps its records in pages of its own,
  // whose writes are refused as a write to it must be.
  const int flags = ::fcntl(file.fd, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) != O_RDWR) return false;
  const std::size_t length = MapLengthFor(file.diskSize);
  void* map = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, file.fd, 0);
  if (map == MAP_FAILED) return false;
#ifdef MADV_HUGEPAGE
  // Large pages in the system's cache of the file: far fewer faults.
  ::madvise(map, length, MADV_HUGEPAGE);
#endif
  bytes_ = static_cast<char*>(map);
  length_ = length;
  // An empty file has no hole to fill; an existing one is made writable by
  // its first write that takes the slow path.
  writable_ = file.diskSize == 0;
  return true;
}

void MappedRecords::release() {
  if (bytes_ == nullptr) return;
  ::munmap(bytes_, length_);
  bytes_ = nullptr;
  length_ = 0;
  writable_ = false;
}

void MappedRecords::cutToRecords(DirectFileState& file) {
  if (file.diskSize == file.size) return;
  if (::ftruncate(file.fd, file.size) != 0) throw RefusedWrite(errno, file.name);
  file.diskSize = file.size;
}

bool MappedRecords::reserve(DirectFileState& file, std::int64_t end, bool exact) {
  // Space from `from` on is reserved; an existing file's own length is
  // reserved too, the first time, to fill any holes it has.
  const std::int64_t from = writable_ ? file.diskSize : 0;
  const std::int64_t needed = std::max(end, file.diskSize);
  std::int64_t target = needed;
  if (!exact && end > file.diskSize) {
    target = std::max(needed, file.diskSize + std::clamp(file.diskSize, kLeastGrowth, kMostGrowth));
  }
  if (static_cast<std::uint64_t>(target) > length_) {
    const std::size_t length = std::max(MapLengthFor(target), 2 * length_);
    void* map = ::mremap(bytes_, length_, length, MREMAP_MAYMOVE);
    if (map == MAP_FAILED) return false;
    bytes_ = static_cast<char*>(map);
    length_ = length;
  }
  while (target > from) {
    if (::fallocate(file.fd, 0, from, target - from) == 0) break;
    const int error = errno;
    if (error == EINTR) continue;
    // Space refused ahead of the records is tried again for the records.
    if (RefusedForSpace(error) && target > needed) {
      target = needed;
      continue;
    }
    // A refusal can leave part of the range allocated and the file longer;
    // cutting it back to its length only frees space.
    [[maybe_unused]] const int cut = ::ftruncate(file.fd, file.diskSize);
    // Where no space can be reserved, or an existing file's holes cannot
    // be filled, the records go to pages of the file's own, whose writes
    // meet the disk as they come.
    if (error == EOPNOTSUPP || error == ENOSYS || !writable_) return false;
    throw RefusedWrite(error, file.name);
  }
  file.diskSize = std::max(file.diskSize, target);
  writable_ = true;
  return true;
}

}  // namespace frame
