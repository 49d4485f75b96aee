// The page-cache back end of a direct record file, for a file that cannot
// be mapped (it may only be read, or its file system cannot reserve space):
// its bytes cached in pages of memory of the file's own, which reach the
// disk when a page is evicted or the cache is written back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "shared/direct_file_state.h"

namespace frame {

class PageCache {
 public:
  static constexpr std::int64_t kPageBytes = 1 << 14;

  struct Page {
    std::int64_t index = -1;
    std::uint64_t lastUse = 0;
    bool dirty = false;
    char* bytes = nullptr;
  };
  enum class Access { Load, Store, Clear };

  PageCache() = default;
  PageCache(const PageCache&) = delete;
  PageCache& operator=(const PageCache&) = delete;
  ~PageCache();

  // The page that holds the bytes of the file from pageIndex x kPageBytes:
  // the one used last, another one cached, or one read in from disk in
  // place of the page used longest ago.
  Page& page(DirectFileState& file, std::int64_t pageIndex);
  // Copies n bytes between data and the file from offset (or clears them,
  // data unused).
  void access(DirectFileState& file, std::int64_t offset, char* data, std::size_t n, Access how);
  // The page used last; nullptr before the first.
  Page* lastPage() const { return last_; }
  // Writes every changed page to disk and makes the file on disk as long
  // as its records. A page the system refuses is raised as a refused write.
  void writeBack(DirectFileState& file);
  // The same, a refused page not keeping the others from the disk.
  void writeBackQuietly(DirectFileState& file) noexcept;

 private:
  void writeBack(DirectFileState& file, Page& page);
  // Makes the file on disk as long as its records (after the pages are written).
  static void extendOnDisk(DirectFileState& file);
  // The memory of the pages: a closed file's, or reserved anew.
  void takeArena();

  Page* last_ = nullptr;  // the page used last
  std::uint64_t clock_ = 0;
  char* arena_ = nullptr;           // the memory of every page, reserved once
  std::size_t usedArenaPages_ = 0;  // pages of the arena that held another file's bytes
  std::vector<Page> pages_;
  std::vector<int> slotOfPage_;  // page index -> slot + 1, 0 when not cached
};

}  // namespace frame
