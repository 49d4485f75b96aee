// An open direct-access file as the record file and its two back ends (the
// mapping and the page cache) share it.
#pragma once

#include <cstdint>
#include <string>

namespace frame {

struct DirectFileState {
  int fd = -1;
  std::string name;
  std::int64_t size = 0;      // logical length of the file in bytes
  std::int64_t diskSize = 0;  // length on disk: what a page read can find there
};

}  // namespace frame
