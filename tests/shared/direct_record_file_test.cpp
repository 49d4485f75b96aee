// The two ways a direct file caches its records (the mapping of the file
// and pages of its own) against each other, and the cases in which the
// mapping grows, fills, cuts or gives way to the pages.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>

#include "shared/file_unit.h"
#include "shared/scratch_record.h"
#include "tests/support/test_support.h"

namespace frame {
namespace {

using test_support::FileBytes;
using test_support::ScratchDirectory;
using test_support::WriteFile;
using Caching = DirectRecordFile::Caching;

std::unique_ptr<DirectRecordFile> OpenDirect(const std::string& name, std::size_t recl, Caching caching,
                                             OpenStatus status = OpenStatus::Unknown) {
  bool created = false;
  return std::make_unique<DirectRecordFile>(OpenFileDescriptor(name, status, created), name, recl, caching);
}

std::vector<std::byte> Pattern(std::size_t n, std::uint64_t seed) {
  std::vector<std::byte> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::byte>((seed * 2654435761u + i * 40503u) >> 13);
  return bytes;
}

// The same writes (short ones too), zero fills, reads and read-add-writes,
// record numbers skipping ahead and reaching back, applied to a mapped file
// and to one cached in pages: every read agrees, and so do the files.
TEST(DirectRecordFile, MappedAndPagedFilesAgreeRecordByRecord) {
  for (const std::size_t recl : {std::size_t{4}, std::size_t{12}, std::size_t{32}, std::size_t{300}}) {
    SCOPED_TRACE(recl);
    ScratchDirectory dir;
    auto mapped = OpenDirect("KVTMP.M", recl, Caching::Mapped, OpenStatus::New);
    auto paged = OpenDirect("KVTMP.P", recl, Caching::OwnPages, OpenStatus::New);
    ASSERT_TRUE(mapped->mapped());
    ASSERT_FALSE(paged->mapped());
    std::uint64_t state = 99;
    auto next = [&state](std::uint64_t n) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      return (state >> 33) % n;
    };
    const std::int64_t span = static_cast<std::int64_t>(12'000'000 / recl);
    std::int64_t at = 1, last = 0;
    std::vector<std::byte> a(recl), b(recl);
    for (int op = 0; op < 30'000; ++op) {
      // Mostly near the last record; now and then a jump far ahead.
      at = next(40) == 0 ? 1 + static_cast<std::int64_t>(next(static_cast<std::uint64_t>(span)))
                         : std::clamp<std::int64_t>(at + static_cast<std::int64_t>(next(64)) - 32, 1, span);
      const std::uint64_t kind = next(10);
      if (kind < 4) {
        const auto given = Pattern(kind == 0 ? next(recl + 1) : recl, static_cast<std::uint64_t>(op));
        mapped->writeRecord(at, given);
        paged->writeRecord(at, given);
        last = std::max(last, at);
      } else if (kind == 4) {
        const std::int64_t to = std::min(span, at + static_cast<std::int64_t>(next(3000)));
        mapped->writeZeros(at, to);
        paged->writeZeros(at, to);
        last = std::max(last, to);
      } else if (at <= last) {
        const std::size_t n = 1 + next(recl);
        mapped->readRecord(at, std::span(a).first(n));
        paged->readRecord(at, std::span(b).first(n));
        ASSERT_TRUE(std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), b.begin())) << "record " << at;
      } else {
        EXPECT_RUN_TIME_ERROR(mapped->readRecord(at, a), code::kEndOfFile);
        EXPECT_RUN_TIME_ERROR(paged->readRecord(at, b), code::kEndOfFile);
      }
    }
    mapped->close();
    paged->close();
    const std::string bytes = FileBytes("KVTMP.M");
    EXPECT_EQ(bytes.size(), static_cast<std::size_t>(last) * recl);
    EXPECT_TRUE(bytes == FileBytes("KVTMP.P"));
  }
}

// A file cached in pages that is larger than its cache (20 MB of records,
// 16 MiB of pages): the pages written out as they are evicted come back from
// disk when they are needed again, and the file holds every record.
TEST(DirectRecordFile, PagedFileLargerThanItsCacheKeepsEveryRecord) {
  ScratchDirectory dir;
  const std::int64_t n = 5'000'000;
  auto value = [](std::int64_t r) { return static_cast<float>(r % 4096); };
  auto touched = [n](std::int64_t r) { return (n - r) % 9973 == 0; };
  {
    auto file = OpenDirect("KVTMP.FSM", 4, Caching::OwnPages, OpenStatus::New);
    ASSERT_FALSE(file->mapped());
    for (std::int64_t r = 1; r <= n; ++r) file->writeFloat(r, value(r));
    // From the last record back to the first: the early pages were evicted.
    for (std::int64_t r = n; r >= 1; r -= 9973) file->writeFloat(r, file->readFloat(r) + 0.5f);
    EXPECT_EQ(file->readFloat(1), value(1) + (touched(1) ? 0.5f : 0.0f));
    file->close();
  }
  const std::string bytes = FileBytes("KVTMP.FSM");
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(4 * n));
  for (std::int64_t r = 1; r <= n; ++r) {
    float v;
    std::memcpy(&v, bytes.data() + 4 * (r - 1), 4);
    ASSERT_EQ(v, value(r) + (touched(r) ? 0.5f : 0.0f)) << "record " << r;
  }
}

// A run of one-float records read at once, as readFloat reads them one by
// one: in the mapping, cached in pages, and from records longer than a float.
TEST(DirectRecordFile, RunOfFloatRecordsReadsAsSingleReads) {
  struct Case {
    Caching caching;
    std::size_t recl;
  };
  for (const Case c : {Case{Caching::Mapped, 4}, Case{Caching::OwnPages, 4}, Case{Caching::Mapped, 8}}) {
    SCOPED_TRACE(c.recl);
    ScratchDirectory dir;
    auto file = OpenDirect("KVTMP.SMR", c.recl, c.caching, OpenStatus::New);
    for (std::int64_t r = 1; r <= 10; ++r) file->writeFloat(r, static_cast<float>(r) / 4.0f);
    std::vector<float> five(5);
    file->readFloats(3, five);
    EXPECT_EQ(five, (std::vector<float>{0.75f, 1.0f, 1.25f, 1.5f, 1.75f}));
    // The next record is the one after the run; an empty run moves nothing.
    file->readFloats(9, std::span(five).first(0));
    std::vector<float> two(2);
    file->readNext(std::as_writable_bytes(std::span(two).first(1)));
    EXPECT_EQ(two[0], 2.0f);
    EXPECT_RUN_TIME_ERROR(file->readFloats(8, five), code::kEndOfFile);
    EXPECT_RUN_TIME_ERROR(file->readFloats(0, two), code::kRecordNumberBelowOne);
  }
}

// Runs of one-float records written at once leave the file that writeFloat
// leaves record by record: runs that grow the file, skip ahead past its end,
// cross a cached page, reach past the space reserved ahead, and overwrite.
TEST(DirectRecordFile, RunOfFloatRecordsWritesAsSingleWrites) {
  struct Case {
    Caching caching;
    std::size_t recl;
  };
  struct Run {
    std::int64_t first;
    std::int64_t count;
  };
  // 4,096 four-byte records to a cached page; 16,384 to the least growth.
  const Run runs[] = {{1, 178}, {179, 3}, {4000, 200}, {9000, 16384}, {50, 7}, {4095, 2}, {30000, 1}, {2, 0}};
  for (const Case c : {Case{Caching::Mapped, 4}, Case{Caching::OwnPages, 4}, Case{Caching::Mapped, 8}}) {
    SCOPED_TRACE(c.recl);
    ScratchDirectory dir;
    auto byRuns = OpenDirect("KVTMP.R", c.recl, c.caching, OpenStatus::New);
    auto byRecords = OpenDirect("KVTMP.S", c.recl, c.caching, OpenStatus::New);
    float value = 0.5f;
    for (const Run run : runs) {
      std::vector<float> values(static_cast<std::size_t>(run.count));
      for (float& v : values) v = value += 0.25f;
      byRuns->writeFloats(run.first, values);
      for (std::int64_t k = 0; k < run.count; ++k) byRecords->writeFloat(run.first + k, values[k]);
      // The next record is the one after the run.
      if (run.count > 0) {
        byRuns->writeNext(std::as_bytes(std::span(&value, 1)));
        byRecords->writeNext(std::as_bytes(std::span(&value, 1)));
      }
      EXPECT_EQ(byRuns->readFloat(run.first + std::max<std::int64_t>(0, run.count - 1)),
                byRecords->readFloat(run.first + std::max<std::int64_t>(0, run.count - 1)));
    }
    EXPECT_RUN_TIME_ERROR(byRuns->writeFloats(0, std::span(&value, 1)), code::kRecordNumberBelowOne);
    byRuns->close();
    byRecords->close();
    EXPECT_EQ(FileBytes("KVTMP.R").size(), static_cast<std::size_t>(30001) * c.recl);
    EXPECT_TRUE(FileBytes("KVTMP.R") == FileBytes("KVTMP.S"));
  }
}

// Additions to scattered one-float records, a record twice among them, as
// single reads and writes make them: in the mapping, cached in pages, and in
// an existing file that its first write has not yet made writable.
TEST(DirectRecordFile, AdditionsToFloatRecordsAsSingleReadAddWrites) {
  struct Case {
    Caching caching;
    OpenStatus status;
  };
  for (const Case c : {Case{Caching::Mapped, OpenStatus::New}, Case{Caching::OwnPages, OpenStatus::New},
                       Case{Caching::Mapped, OpenStatus::Unknown}}) {
    SCOPED_TRACE(static_cast<int>(c.caching));
    ScratchDirectory dir;
    if (c.status == OpenStatus::Unknown) {
      auto first = OpenDirect("KVTMP.FSM", 4, Caching::OwnPages, OpenStatus::New);
      for (std::int64_t r = 1; r <= 10; ++r) first->writeFloat(r, static_cast<float>(r) / 4.0f);
      first->close();
    }
    auto file = OpenDirect("KVTMP.FSM", 4, c.caching, c.status);
    if (c.status == OpenStatus::New) {
      for (std::int64_t r = 1; r <= 10; ++r) file->writeFloat(r, static_cast<float>(r) / 4.0f);
    }
    const std::vector<std::int64_t> records = {3, 10, 3, 7};
    const std::vector<float> values = {1e8f, 0.5f, -1e8f, 2.0f};
    file->addToFloats(records, values);
    std::vector<float> all(10);
    file->readFloats(1, all);
    EXPECT_EQ(all,
              (std::vector<float>{0.25f, 0.5f, (0.75f + 1e8f) + -1e8f, 1.0f, 1.25f, 1.5f, 3.75f, 2.0f, 2.25f, 3.0f}));
    // The next record is the one after the last added to.
    file->addToFloats(std::vector<std::int64_t>{9, 5}, std::vector<float>{1.0f, 1.0f});
    float next = 0.0f;
    file->readNext(std::as_writable_bytes(std::span(&next, 1)));
    EXPECT_EQ(next, 1.5f);
    EXPECT_RUN_TIME_ERROR(file->addToFloats(std::vector<std::int64_t>{4, 11}, std::vector<float>{1.0f, 1.0f}),
                          code::kEndOfFile);
    EXPECT_RUN_TIME_ERROR(file->addToFloats(std::vector<std::int64_t>{0}, std::vector<float>{1.0f}),
                          code::kRecordNumberBelowOne);
    file->close();
    // What the additions left is on disk; record 4 took its addition before
    // the record past the end was refused.
    const std::string bytes = FileBytes("KVTMP.FSM");
    ASSERT_EQ(bytes.size(), 40u);
    float fourth = 0.0f;
    std::memcpy(&fourth, bytes.data() + 12, 4);
    EXPECT_EQ(fourth, 2.0f);
  }
}

// A file written record by record grows ahead of its records while it is
// open; writing it out after a trap, and closing it, leave its records only.
TEST(DirectRecordFile, MappedFileIsCutToItsRecords) {
  ScratchDirectory dir;
  auto file = OpenDirect("KVTMP.STF", 4, Caching::Mapped, OpenStatus::New);
  for (std::int64_t r = 1; r <= 1000; ++r) file->writeFloat(r, static_cast<float>(r));
  file->writeOutAsIs();
  EXPECT_EQ(FileBytes("KVTMP.STF").size(), 4000u);
  // Still open and mapped: the file grows again, and a record written past
  // the cut is kept.
  file->writeFloat(5000, 5.0f);
  EXPECT_EQ(file->readFloat(1000), 1000.0f);
  EXPECT_EQ(file->readFloat(4999), 0.0f);
  EXPECT_RUN_TIME_ERROR(file->readFloat(5001), code::kEndOfFile);
  file->close();
  const std::string bytes = FileBytes("KVTMP.STF");
  ASSERT_EQ(bytes.size(), 20000u);
  float v;
  std::memcpy(&v, bytes.data() + 4 * 999, 4);
  EXPECT_EQ(v, 1000.0f);
  std::memcpy(&v, bytes.data() + 4 * 4999, 4);
  EXPECT_EQ(v, 5.0f);
  EXPECT_EQ(bytes.find_first_not_of('\0', 4000), 4u * 4999 + 2);  // 5.0f is 00 00 A0 40
}

// A file left with holes (only its last bytes were written) is read through
// the mapping, holes as zeros, and written there once its space is filled.
TEST(DirectRecordFile, ExistingFileWithHolesIsReadAndWrittenInPlace) {
  ScratchDirectory dir;
  {
    WriteFile("KVTMP.SMR", "");
    ASSERT_EQ(::truncate("KVTMP.SMR", 3'999'999), 0);  // a hole of all but the last byte
    const int fd = ::open("KVTMP.SMR", O_WRONLY);
    ASSERT_EQ(::pwrite(fd, "\x7f", 1, 3'999'999), 1);
    ::close(fd);
  }
  auto file = OpenDirect("KVTMP.SMR", 4, Caching::Mapped);
  ASSERT_TRUE(file->mapped());
  EXPECT_EQ(file->readFloat(1), 0.0f);
  float last;
  std::memcpy(&last, "\0\0\0\x7f", 4);
  EXPECT_EQ(file->readFloat(1'000'000), last);
  file->writeFloat(500'000, 2.5f);
  file->writeZeros(999'999, 1'000'001);
  EXPECT_TRUE(file->mapped());
  file->close();
  const std::string bytes = FileBytes("KVTMP.SMR");
  ASSERT_EQ(bytes.size(), 4'000'004u);
  EXPECT_EQ(bytes.find_first_not_of('\0'), 4u * 499'999 + 2);  // 2.5f is 00 00 20 40
  EXPECT_EQ(bytes.find_first_not_of('\0', 4u * 500'000), std::string::npos);
}

// Writes 40 4-byte records under a file-size limit of 100 bytes. Exits 0
// when the refusal is a full disk, comes where expected (the mapped file
// refuses the 26th write, which passes the limit; the paged file its close)
// and the file holds the 25 records before it.
[[noreturn]] void RecordsPastTheSizeLimit(Caching caching) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{100, 100};
  setrlimit(RLIMIT_FSIZE, &limit);
  std::int64_t written = 0;
  bool atClose = false;
  {
    auto file = OpenDirect("KVTMP.STF", 4, caching, OpenStatus::New);
    try {
      for (; written < 40; ++written) file->writeFloat(written + 1, static_cast<float>(written + 1));
      atClose = true;
      file->close();
      std::exit(1);
    } catch (const RunTimeError& error) {
      std::fputs(error.what(), stderr);
      if (error.code() != code::kDiskFull) std::exit(1);
    }
    try {
      file->close();
    } catch (const RunTimeError&) {
    }
  }
  if (caching == Caching::Mapped && (written != 25 || atClose)) std::exit(2);
  if (caching == Caching::OwnPages && !atClose) std::exit(3);
  const std::string bytes = FileBytes("KVTMP.STF");
  if (bytes.size() != 100) std::exit(4);
  for (std::size_t r = 1; r <= 25; ++r) {
    float v;
    std::memcpy(&v, bytes.data() + 4 * (r - 1), 4);
    if (v != static_cast<float>(r)) std::exit(5);
  }
  std::exit(0);
}

TEST(DirectRecordFileDeath, RecordPastTheSizeLimitIsRefused) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ScratchDirectory dir;
  EXPECT_EXIT(RecordsPastTheSizeLimit(Caching::Mapped), testing::ExitedWithCode(0), "F6422: WRITE\\(KVTMP.STF\\)");
  std::filesystem::remove("KVTMP.STF");
  EXPECT_EXIT(RecordsPastTheSizeLimit(Caching::OwnPages), testing::ExitedWithCode(0), "F6422: WRITE\\(KVTMP.STF\\)");
}

TEST(DirectRecordFileDeath, ReadOnlyFileIsReadButNotWritten) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ScratchDirectory dir;
  const std::string records("\0\0\x80\x3f\0\0\0\x40", 8);  // 1.0f, 2.0f
  test_support::WriteReadOnlyFile(dir, "KVTMP.FSM", records);
  // Its records read, and a write to it is refused.
  EXPECT_EXIT(test_support::ExitZeroWhenWriteIsDenied([](FileUnit& units) {
                units.open(4, "KVTMP.FSM", OpenStatus::Unknown, FileKind::Direct, 4);
                if (units.direct(4).mapped()) std::exit(3);
                if (units.direct(4).readFloat(2) != 2.0f) std::exit(4);
                units.direct(4).writeFloat(1, 7.0f);
                units.close(4);
              }),
              testing::ExitedWithCode(0), "F6421: WRITE\\(KVTMP.FSM\\)");
  EXPECT_EQ(FileBytes("KVTMP.FSM"), records);
}

}  // namespace
}  // namespace frame
