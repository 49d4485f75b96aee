// The page-cache back end of a direct record file.
#include "shared/page_cache.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "shared/run_time_error.h"

namespace frame {

namespace {
constexpr std::int64_t kPageBytes = PageCache::kPageBytes;
constexpr std::size_t kMaxPages = 1024;  // 16 MiB of cache per file at most
constexpr std::size_t kArenaBytes = kMaxPages * static_cast<std::size_t>(kPageBytes);

// The page memory of closed direct files, kept for the next ones. Memory
// touched for the first time costs far more than copying bytes into it, and
// a stage typically closes a file and opens the next one (or the same one
// again to read it back). Plain data, so that it outlives every file; the
// programs run in one thread, so it needs no lock.
struct SpareArena {
  char* bytes;
  std::size_t usedPages;  // pages of it that held bytes of an earlier file
};
constexpr std::size_t kSpareArenas = 2;
struct SpareArenas {
  SpareArena arenas[kSpareArenas];
  std::size_t count = 0;
};
SpareArenas& Spares() {
  static SpareArenas spares;
  return spares;
}
}  // namespace

PageCache::~PageCache() {
  if (arena_ == nullptr) return;
  SpareArenas& spares = Spares();
  if (spares.count < kSpareArenas) {
    spares.arenas[spares.count++] = SpareArena{arena_, std::max(pages_.size(), usedArenaPages_)};
    return;
  }
  ::munmap(arena_, kArenaBytes);
}

void PageCache::writeBack(DirectFileState& file, Page& page) {
  if (!page.dirty) return;
  const std::int64_t start = page.index * kPageBytes;
  const std::int64_t length = std::min<std::int64_t>(kPageBytes, file.size - start);
  std::int64_t done = 0;
  while (done < length) {
    const ssize_t put = ::pwrite(file.fd, page.bytes + done, static_cast<std::size_t>(length - done), start + done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) throw RefusedWrite(put < 0 ? errno : ENOSPC, file.name);
    done += put;
  }
  page.dirty = false;
  // A page read in again later finds these bytes on disk.
  file.diskSize = std::max(file.diskSize, start + length);
}

void PageCache::extendOnDisk(DirectFileState& file) {
  // Zero records after the last page written: the bytes that extending the
  // file adds read as zeros.
  if (file.diskSize >= file.size) return;
  if (::ftruncate(file.fd, file.size) != 0) throw RefusedWrite(errno, file.name);
  file.diskSize = file.size;
}

void PageCache::writeBack(DirectFileState& file) {
  for (Page& page : pages_) writeBack(file, page);
  extendOnDisk(file);
}

void PageCache::writeBackQuietly(DirectFileState& file) noexcept {
  for (Page& page : pages_) {
    try {
      writeBack(file, page);
    } catch (...) {
    }
  }
  try {
    extendOnDisk(file);
  } catch (...) {
  }
}

PageCache::Page& PageCache::page(DirectFileState& file, std::int64_t pageIndex) {
  if (last_ != nullptr && last_->index == pageIndex) return *last_;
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
      writeBack(file, pages_[victim]);
      slotOfPage_[static_cast<std::size_t>(pages_[victim].index)] = 0;
    }
    Page& page = pages_[victim];
    page.index = pageIndex;
    const std::int64_t start = pageIndex * kPageBytes;
    const std::int64_t onDisk = std::min<std::int64_t>(kPageBytes, file.diskSize - start);
    std::int64_t done = 0;
    while (done < onDisk) {
      const ssize_t got = ::pread(file.fd, page.bytes + done, static_cast<std::size_t>(onDisk - done), start + done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += got;
    }
    if (needsClearing) std::memset(page.bytes + done, 0, static_cast<std::size_t>(kPageBytes - done));
    slot = static_cast<int>(victim) + 1;
  }
  Page& page = pages_[static_cast<std::size_t>(slot - 1)];
  // Every access between two changes of page is to the page used last, so
  // stamping a page when it becomes the last one orders the pages by their
  // last use.
  page.lastUse = ++clock_;
  last_ = &page;
  return page;
}

void PageCache::takeArena() {
  SpareArenas& spares = Spares();
  if (spares.count > 0) {
    const SpareArena spare = spares.arenas[--spares.count];
    arena_ = spare.bytes;
    usedArenaPages_ = spare.usedPages;
    return;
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

void PageCache::access(DirectFileState& file, std::int64_t offset, char* data, std::size_t n, Access how) {
  while (n > 0) {
    Page& page = this->page(file, offset / kPageBytes);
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

}  // namespace frame
