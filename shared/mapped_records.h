// The mapped back end of a direct record file: the file mapped into memory,
// so that its records are read and written in the system's own cache of the
// file, with no copy of ours.
//
// The file is grown on disk, its space reserved, before a byte past its end
// is touched: a full disk or a file-size limit then refuses the growth,
// reported as a refused write, where a store into the mapping would have
// ended the process. While it is mapped the file may be longer than its
// records (it grows ahead of them); cutToRecords makes it as long as they
// are.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shared/direct_file_state.h"

namespace frame {

class MappedRecords {
 public:
  MappedRecords() = default;
  MappedRecords(const MappedRecords&) = delete;
  MappedRecords& operator=(const MappedRecords&) = delete;
  ~MappedRecords() { release(); }

  // Maps the file; false when it cannot be mapped for reading and writing
  // (it may only be read, or the system refuses).
  bool map(const DirectFileState& file);
  bool active() const { return bytes_ != nullptr; }
  // The file's bytes from its start; the file's records all lie there.
  char* bytes() const { return bytes_; }
  // Whether writes may go to the mapping up to the file's length on disk:
  // its space is reserved there.
  bool writable() const { return writable_; }

  // Makes the bytes up to end writable in the mapping: space on disk is
  // reserved up to end at least (ahead of it unless exact), and holes that
  // an existing file has are filled, so that no store into the mapping
  // meets a full disk. False where the file system cannot reserve space
  // (or the mapping cannot grow): the records must then be kept in pages of
  // the file's own. A refusal for want of space is raised as a refused
  // write.
  bool reserve(DirectFileState& file, std::int64_t end, bool exact);
  // Cuts the file on disk to its records (after the mapping grew it ahead).
  static void cutToRecords(DirectFileState& file);
  // Stops mapping the file, its length on disk left as it is.
  void release();

 private:
  char* bytes_ = nullptr;
  std::size_t length_ = 0;  // address space of the mapping
  bool writable_ = false;
};

}  // namespace frame
