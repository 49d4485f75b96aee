// Bytes on disk of text, sequential scratch and direct files, and the unit rules.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>

#include "shared/file_unit.h"
#include "shared/scratch_record.h"
#include "tests/support/test_support.h"

namespace frame {
namespace {

using test_support::FileBytes;
using test_support::ScratchDirectory;
using test_support::WriteFile;

std::string Hex(const std::string& bytes) {
  std::string out;
  char b[4];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%02X ", c);
    out += b;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

class UnitsTest : public testing::Test {
 protected:
  ScratchDirectory dir;
  test_support::QuietUnits quiet;
  FileUnit& units = quiet.units;
};

TEST_F(UnitsTest, ThreeFourByteRecordsMakeTheTwentyByteFile) {
  units.open(3, "KVTMP.RDS", OpenStatus::New, FileKind::Unformatted);
  for (std::int32_t v : {1, 2, 0x01020304}) WriteRecord(units.scratch(3), v);
  units.close(3);
  EXPECT_EQ(Hex(FileBytes("KVTMP.RDS")), "4B 04 01 00 00 00 04 04 02 00 00 00 04 04 04 03 02 01 04 82");
}

TEST_F(UnitsTest, LongRecordsAreSplitIntoBlocks) {
  struct Case {
    std::size_t n;
    std::string framing;
  };
  for (const Case& c : {Case{0, "00 00"}, Case{128, "80 80"}, Case{129, "81 81 01 01"}, Case{256, "81 81 80 80"}}) {
    std::remove("KVTMP.X");
    units.open(1, "KVTMP.X", OpenStatus::New, FileKind::Unformatted);
    std::vector<std::byte> record(c.n, std::byte{0x55});
    units.scratch(1).writeRecord(record);
    units.close(1);
    std::string bytes = FileBytes("KVTMP.X");
    ASSERT_EQ(bytes.size(), c.n + 2 + 2 * ((c.n + 127) / 128 + (c.n == 0))) << c.n;
    std::string lengths;
    for (unsigned char b : bytes)
      if (b != 0x55) lengths += b;
    EXPECT_EQ(Hex(lengths), "4B " + c.framing + " 82") << c.n;
    // And the record reads back whole.
    units.open(1, "KVTMP.X", OpenStatus::Old, FileKind::Unformatted);
    std::vector<std::byte> back(c.n);
    units.scratch(1).readRecord(back);
    EXPECT_EQ(back, record);
    units.close(1);
  }
}

TEST_F(UnitsTest, ScratchReadsTakeLeadingPartsAndFailPastTheRecord) {
  units.open(2, "KVTMP.G2", OpenStatus::New, FileKind::Unformatted);
  std::vector<std::int32_t> counts(12);
  for (int i = 0; i < 12; ++i) counts[i] = i + 1;
  units.scratch(2).writeRecord(std::as_bytes(std::span(counts)));
  WriteRecord(units.scratch(2), std::int32_t{99});
  units.rewind(2);
  std::vector<std::int32_t> eleven(11);
  units.scratch(2).readRecord(std::as_writable_bytes(std::span(eleven)));
  EXPECT_EQ(eleven[10], 11);
  std::int32_t next = 0;
  ReadRecord(units.scratch(2), next);
  EXPECT_EQ(next, 99);  // the rest of the first record was skipped
  EXPECT_RUN_TIME_ERROR(ReadRecord(units.scratch(2), next), code::kEndOfFile);
  units.rewind(2);
  std::vector<std::int32_t> thirteen(13);
  EXPECT_RUN_TIME_ERROR(units.scratch(2).readRecord(std::as_writable_bytes(std::span(thirteen))),
                        code::kRecordTooShort);
}

TEST_F(UnitsTest, ScratchFramingFaults) {
  WriteFile("KVTMP.A", "\x4C\x04\x01\x00\x00\x00\x04\x82");
  units.open(1, "KVTMP.A", OpenStatus::Unknown, FileKind::Unformatted);
  std::int32_t v;
  EXPECT_RUN_TIME_ERROR(ReadRecord(units.scratch(1), v), code::kBadScratchFraming);
  WriteFile("KVTMP.B", std::string("\x4B\x04\x01\x00\x00\x00\x05\x82", 8));
  units.open(2, "KVTMP.B", OpenStatus::Unknown, FileKind::Unformatted);
  EXPECT_RUN_TIME_ERROR(ReadRecord(units.scratch(2), v), code::kBadScratchFraming);
  // A reader's open creates a missing file, which then holds no record.
  units.open(3, "KVTMP.C", OpenStatus::Unknown, FileKind::Unformatted);
  EXPECT_RUN_TIME_ERROR(ReadRecord(units.scratch(3), v), code::kEndOfFile);
  units.close(3);
  EXPECT_EQ(Hex(FileBytes("KVTMP.C")), "4B 82");
}

TEST_F(UnitsTest, ScratchWriteAfterReadingKeepsTheRecordsRead) {
  units.open(1, "KVTMP.S", OpenStatus::New, FileKind::Unformatted);
  for (std::int32_t v : {1, 2, 3}) WriteRecord(units.scratch(1), v);
  units.rewind(1);
  std::int32_t v;
  ReadRecord(units.scratch(1), v);
  WriteRecord(units.scratch(1), std::int32_t{7});
  units.close(1);
  EXPECT_EQ(Hex(FileBytes("KVTMP.S")), "4B 04 01 00 00 00 04 04 07 00 00 00 04 82");
  // An existing file opened and closed without a write is left as it was.
  units.open(1, "KVTMP.S", OpenStatus::Unknown, FileKind::Unformatted);
  units.close(1);
  EXPECT_EQ(FileBytes("KVTMP.S").size(), 14u);
}

TEST_F(UnitsTest, DirectFileLeftByAStageIsReplacedWhenWrittenAsSequential) {
  units.open(6, "KVTMP.STF", OpenStatus::New, FileKind::Direct, 4);
  units.direct(6).writeFloat(1, 2.5f);
  units.close(6);
  units.open(6, "KVTMP.STF", OpenStatus::Unknown, FileKind::Unformatted);
  WriteRecord(units.scratch(6), std::int32_t{1});
  units.close(6);
  EXPECT_EQ(Hex(FileBytes("KVTMP.STF")), "4B 04 01 00 00 00 04 82");
}

TEST_F(UnitsTest, DirectRecordsByNumber) {
  units.open(9, "KVTMP.SHR", OpenStatus::New, FileKind::Direct, 32);
  units.direct(9).writeRecord(1, test_support::PackValues(1.0f, 2.0f));  // short: zero-filled
  units.direct(9).writeRecord(3, test_support::PackValues(3.0f));
  float a = 0, b = 0;
  units.direct(9).readRecord(1, std::as_writable_bytes(std::span(&a, 1)));
  EXPECT_EQ(a, 1.0f);
  std::array<float, 8> whole{};
  units.direct(9).readRecord(1, std::as_writable_bytes(std::span(whole)));
  EXPECT_EQ(whole[1], 2.0f);
  EXPECT_EQ(whole[7], 0.0f);
  units.direct(9).readRecord(3, std::as_writable_bytes(std::span(&b, 1)));
  EXPECT_EQ(b, 3.0f);
  // Without a number: the record after the one last read or written.
  units.direct(9).writeNext(test_support::PackValues(4.0f));
  units.direct(9).readRecord(2, std::as_writable_bytes(std::span(&b, 1)));  // skipped over: any bytes
  units.direct(9).readNext(std::as_writable_bytes(std::span(&a, 1)));
  EXPECT_EQ(a, 3.0f);
  units.direct(9).rewind();
  units.direct(9).readNext(std::as_writable_bytes(std::span(&a, 1)));
  EXPECT_EQ(a, 1.0f);
  units.direct(9).readRecord(4, std::as_writable_bytes(std::span(&a, 1)));
  EXPECT_EQ(a, 4.0f);
  EXPECT_RUN_TIME_ERROR(units.direct(9).readFloat(5), code::kEndOfFile);
  EXPECT_RUN_TIME_ERROR(units.direct(9).readFloat(0), code::kRecordNumberBelowOne);
  units.close(9);
  EXPECT_EQ(FileBytes("KVTMP.SHR").size(), 128u);
}

TEST_F(UnitsTest, DirectFileLargerThanItsCacheKeepsEveryRecord) {
  // 6 M records of 4 bytes, 24 MB in the mapping of the file.
  const std::int64_t n = 6'000'000;
  units.open(6, "KVTMP.FSM", OpenStatus::New, FileKind::Direct, 4);
  DirectRecordFile& fsm = units.direct(6);
  for (std::int64_t r = 1; r <= n; ++r) fsm.writeFloat(r, 0.0f);
  for (std::int64_t r = n; r >= 1; r -= 9973) fsm.writeFloat(r, fsm.readFloat(r) + static_cast<float>(r % 1000));
  units.close(6);
  const std::string bytes = FileBytes("KVTMP.FSM");
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(4 * n));
  for (std::int64_t r = n; r >= 1; r -= 9973) {
    float v;
    std::memcpy(&v, bytes.data() + 4 * (r - 1), 4);
    ASSERT_EQ(v, static_cast<float>(r % 1000)) << r;
  }
}

// What a direct file must hold, kept independently of its cache: the bytes
// of the records that were written or zero-filled, by the rule that record
// r occupies the RECL bytes from (r - 1) x RECL.
class DirectFileModel {
 public:
  explicit DirectFileModel(std::size_t recl) : recl_(recl) {}
  void write(std::int64_t r, const std::vector<std::byte>& given) {
    place(r);
    std::vector<std::byte> record(given);
    record.resize(recl_, std::byte{0});
    std::memcpy(bytes_.data() + (r - 1) * recl_, record.data(), recl_);
    defined_[static_cast<std::size_t>(r - 1)] = true;
  }
  void zero(std::int64_t first, std::int64_t last) {
    place(last);
    std::memset(bytes_.data() + (first - 1) * recl_, 0, static_cast<std::size_t>(last - first + 1) * recl_);
    std::fill(defined_.begin() + (first - 1), defined_.begin() + last, true);
  }
  std::int64_t records() const { return static_cast<std::int64_t>(defined_.size()); }
  bool defined(std::int64_t r) const { return defined_[static_cast<std::size_t>(r - 1)]; }
  std::string record(std::int64_t r) const {
    return std::string(reinterpret_cast<const char*>(bytes_.data()) + (r - 1) * recl_, recl_);
  }
  // Whether bytes hold every defined record as the model does.
  bool sameRecords(const std::string& bytes) const {
    for (std::int64_t r = 1; r <= records(); ++r) {
      if (defined(r) && std::memcmp(bytes.data() + (r - 1) * recl_, bytes_.data() + (r - 1) * recl_, recl_) != 0) {
        ADD_FAILURE() << "record " << r << " differs";
        return false;
      }
    }
    return true;
  }

 private:
  void place(std::int64_t r) {
    if (r > records()) {
      bytes_.resize(static_cast<std::size_t>(r) * recl_);
      defined_.resize(static_cast<std::size_t>(r), false);
    }
  }
  std::size_t recl_;
  std::vector<std::byte> bytes_;
  std::vector<bool> defined_;
};

std::vector<std::byte> Pattern(std::size_t n, std::uint32_t seed) {
  std::vector<std::byte> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::byte>((seed * 2654435761u + i * 40503u) >> 13);
  return bytes;
}

// Writes (short ones too), zero fills, reads and read-add-writes at record
// numbers spread over more than the cache holds, for record lengths that
// divide the cache's pages and lengths that cross them; every read and
// then the file on disk, and a second open that reads it back, agree with
// the model.
TEST_F(UnitsTest, DirectFileAgreesWithItsRecordsThroughTheCache) {
  struct Case {
    std::size_t recl;
    std::int64_t span;  // record numbers used: 1 to span
  };
  for (const Case c : {Case{4, 6'000'000}, Case{12, 60'000}, Case{32, 700'000}, Case{300, 80'000}}) {
    SCOPED_TRACE(c.recl);
    std::remove("KVTMP.D");
    DirectFileModel model(c.recl);
    units.open(7, "KVTMP.D", OpenStatus::New, FileKind::Direct, c.recl);
    DirectRecordFile& file = units.direct(7);
    std::uint64_t state = 12345;
    auto next = [&state](std::uint64_t n) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      return (state >> 33) % n;
    };
    std::vector<std::byte> back(c.recl);
    for (int op = 0; op < 40'000; ++op) {
      // Mostly near the last record, as an assembly goes; now and then far.
      static std::int64_t at = 1;
      at = next(16) == 0 ? 1 + static_cast<std::int64_t>(next(static_cast<std::uint64_t>(c.span)))
                         : std::clamp<std::int64_t>(at + static_cast<std::int64_t>(next(64)) - 32, 1, c.span);
      const std::uint64_t kind = next(10);
      if (kind < 4) {
        const auto given = Pattern(kind == 0 ? next(c.recl + 1) : c.recl, static_cast<std::uint32_t>(op));
        file.writeRecord(at, given);
        model.write(at, given);
      } else if (kind == 4) {
        const std::int64_t last = std::min(c.span, at + static_cast<std::int64_t>(next(5000)));
        file.writeZeros(at, last);
        model.zero(at, last);
      } else if (at <= model.records() && model.defined(at)) {
        const std::size_t n = 1 + next(c.recl);
        file.readRecord(at, std::span(back).first(n));
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(back.data()), n), model.record(at).substr(0, n))
            << "record " << at << " op " << op;
        if (kind == 9 && c.recl == 4) {
          const float v = file.readFloat(at) + 1.0f;
          file.writeFloat(at, v);
          model.write(at, test_support::PackValues(v));
        }
      }
    }
    units.close(7);
    const std::string bytes = FileBytes("KVTMP.D");
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(model.records()) * c.recl);
    ASSERT_TRUE(model.sameRecords(bytes));
    units.open(7, "KVTMP.D", OpenStatus::Unknown, FileKind::Direct, c.recl);
    for (std::int64_t r = 1; r <= model.records(); r += 1 + r / 50) {
      if (!model.defined(r)) continue;
      units.direct(7).readRecord(r, back);
      ASSERT_EQ(std::string(reinterpret_cast<const char*>(back.data()), c.recl), model.record(r)) << r;
    }
    EXPECT_RUN_TIME_ERROR(units.direct(7).readRecord(model.records() + 1, back), code::kEndOfFile);
    units.close(7);
  }
}

TEST_F(UnitsTest, ZeroFillWritesZeroRecords) {
  units.open(9, "KVTMP.SHR", OpenStatus::New, FileKind::Direct, 32);
  DirectRecordFile& shr = units.direct(9);
  shr.writeRecord(2, test_support::PackValues(1.0f, 2.0f, 3.0f));
  shr.writeZeros(1, 1);  // before a record written: record 2 stays
  shr.writeZeros(3, 5);  // past the end: the file grows
  shr.writeZeros(4, 3);  // no record
  // The record after the last one zero-filled comes next.
  shr.writeNext(test_support::PackValues(6.0f));
  std::array<float, 3> v{};
  shr.readRecord(2, std::as_writable_bytes(std::span(v)));
  EXPECT_EQ(v, (std::array<float, 3>{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(shr.readFloat(5), 0.0f);
  EXPECT_EQ(shr.readFloat(6), 6.0f);
  EXPECT_RUN_TIME_ERROR(shr.writeZeros(0, 2), code::kRecordNumberBelowOne);
  units.close(9);
  std::string expected(6 * 32, '\0');
  const auto two = test_support::PackValues(1.0f, 2.0f, 3.0f);
  const auto six = test_support::PackValues(6.0f);
  std::memcpy(expected.data() + 32, two.data(), two.size());
  std::memcpy(expected.data() + 5 * 32, six.data(), six.size());
  EXPECT_EQ(FileBytes("KVTMP.SHR"), expected);

  // Zero records over records that the file holds clear them.
  units.open(9, "KVTMP.SHR", OpenStatus::Unknown, FileKind::Direct, 32);
  units.direct(9).writeZeros(2, 6);
  units.close(9);
  EXPECT_EQ(FileBytes("KVTMP.SHR"), std::string(6 * 32, '\0'));
}

TEST_F(UnitsTest, ZeroRecordsReadAsZerosInMemoryAnotherFileUsed) {
  // The first file leaves its page memory full of ones for the next file.
  units.open(6, "KVTMP.FSM", OpenStatus::New, FileKind::Direct, 4);
  for (std::int64_t r = 1; r <= 1'000'000; ++r) units.direct(6).writeRecord(r, Pattern(4, 7));
  units.close(6);
  units.open(8, "KVTMP.SMR", OpenStatus::New, FileKind::Direct, 4);
  DirectRecordFile& smr = units.direct(8);
  smr.writeZeros(1, 900'000);
  smr.writeFloat(950'000, 1.5f);
  for (std::int64_t r = 1; r <= 900'000; r += 997) ASSERT_EQ(smr.readFloat(r), 0.0f) << r;
  units.close(8);
  const std::string bytes = FileBytes("KVTMP.SMR");
  ASSERT_EQ(bytes.size(), 4u * 950'000);
  EXPECT_EQ(bytes.find_first_not_of('\0'), 4u * 949'999 + 2);  // 1.5f is 00 00 C0 3F
}

TEST_F(UnitsTest, RecordsWrittenBeforeATrapAreOnDiskZeroFilledOnesToo) {
  units.open(6, "KVTMP.FSM", OpenStatus::New, FileKind::Direct, 4);
  units.direct(6).writeZeros(1, 100'000);
  units.direct(6).writeFloat(3, 2.5f);
  units.direct(6).writeOutAsIs();
  const std::string bytes = FileBytes("KVTMP.FSM");
  ASSERT_EQ(bytes.size(), 400'000u);
  EXPECT_EQ(Hex(bytes.substr(8, 4)), "00 00 20 40");
  EXPECT_EQ(bytes.find_first_not_of('\0', 12), std::string::npos);
}

TEST_F(UnitsTest, OpenRules) {
  WriteFile("KVTMP.EST", "old");
  EXPECT_RUN_TIME_ERROR(units.open(4, "KVTMP.EST", OpenStatus::New, FileKind::Unformatted), code::kFileExists);
  EXPECT_EQ(FileBytes("KVTMP.EST"), "old");
  EXPECT_RUN_TIME_ERROR(units.open(4, "KVMOD.XYZ", OpenStatus::Old), code::kFileMissing);
  EXPECT_FALSE(FileUnit::exists("KVMOD.XYZ"));
  // A directory in a model file's place cannot be read: refused as access
  // denied, whether the file is asked for as existing or not.
  std::filesystem::create_directory("KVMOD.MEM");
  EXPECT_RUN_TIME_ERROR(units.open(4, "KVMOD.MEM", OpenStatus::Old), code::kAccessDenied);
  EXPECT_RUN_TIME_ERROR(units.open(4, "KVMOD.MEM"), code::kAccessDenied);
  EXPECT_RUN_TIME_ERROR(units.open(4, "KVMOD.MEM", OpenStatus::New), code::kFileExists);
  units.open(4, "KVMOD.GEN");  // UNKNOWN creates a missing file, empty
  EXPECT_TRUE(FileUnit::exists("KVMOD.GEN"));
  EXPECT_FALSE(units.text(4).readRecord().has_value());
  units.close(4, Disposition::Delete);
  EXPECT_FALSE(FileUnit::exists("KVMOD.GEN"));
  for (int unit = 1; unit <= 20; ++unit) units.open(unit, "F" + std::to_string(unit));
  EXPECT_RUN_TIME_ERROR(units.open(21, "F21"), code::kTooManyUnits);
  units.closeAll();
}

TEST_F(UnitsTest, ReadsThatAskToBeToldGoOn) {
  static const RecordLayout layout("(2I5)");
  WriteFile("KVMOD.NOD", "    1    2\r\n   1x\r\n");
  units.open(5, "KVMOD.NOD");
  std::int32_t a = 0, b = 0;
  EXPECT_TRUE(RecordReader::tryRead(units, 5, layout, {Item::Into(a), Item::Into(b)}).ok());
  EXPECT_EQ(b, 2);
  EXPECT_EQ(RecordReader::tryRead(units, 5, layout, {Item::Into(a), Item::Into(b)}).code,
            code::kInvalidIntegerCharacter);
  EXPECT_TRUE(RecordReader::tryRead(units, 5, layout, {Item::Into(a), Item::Into(b)}).endOfFile());
}

TEST_F(UnitsTest, TextFilesCutOnTheirFirstWrite) {
  WriteFile("KVMOD.NOD", "one\r\ntwo\nthree");
  units.open(5, "KVMOD.NOD");
  EXPECT_EQ(units.text(5).readRecord(), "one");
  EXPECT_EQ(units.text(5).readRecord(), "two");
  EXPECT_EQ(units.text(5).readRecord(), "three");  // a last line without a line end
  EXPECT_FALSE(units.text(5).readRecord().has_value());
  units.rewind(5);
  EXPECT_EQ(units.text(5).readRecord(), "one");
  units.text(5).writeRecord("new");
  units.close(5);
  EXPECT_EQ(FileBytes("KVMOD.NOD"), "one\r\nnew\r\n");
  units.open(5, "KVMOD.NOD");
  units.text(5).writeRecord("x");  // written at once: replaced
  units.close(5);
  EXPECT_EQ(FileBytes("KVMOD.NOD"), "x\r\n");
}

// Runs writes under a file size limit of 100 bytes; exits 0 when the unit
// reported the refused write as a full disk.
[[noreturn]] void PastTheSizeLimit(const std::function<void(FileUnit&)>& writes) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{100, 100};
  setrlimit(RLIMIT_FSIZE, &limit);
  test_support::ExitZeroWhenItEndsIn(code::kDiskFull, writes);
}

TEST(FileUnitDeath, ReadOnlyFileCanBeReadButNotWritten) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ScratchDirectory dir;
  test_support::WriteReadOnlyFile(dir, "KVMOD.GEN", "    1\r\n");
  // The file reads, and a write to it is refused.
  EXPECT_EXIT(test_support::ExitZeroWhenWriteIsDenied([](FileUnit& units) {
                units.open(5, "KVMOD.GEN");
                if (units.text(5).readRecord() != "    1") std::exit(3);
                units.rewind(5);
                units.text(5).writeRecord("x");
                units.close(5);
              }),
              testing::ExitedWithCode(0), "F6421: WRITE\\(KVMOD.GEN\\)");
  EXPECT_EQ(FileBytes("KVMOD.GEN"), "    1\r\n");
}

// A write that the system refuses because the disk (here: the file size
// limit) is full ends with F6422 on that unit.
TEST(FileUnitDeath, RefusedWriteIsReported) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ScratchDirectory dir;
  const auto writeText = [](FileUnit& units) {
    units.open(1, "KVSTIFF.OUT");
    for (int i = 0; i < 10; ++i) units.text(1).writeRecord(std::string(40, 'x'));
    units.close(1);
  };
  EXPECT_EXIT(PastTheSizeLimit(writeText), testing::ExitedWithCode(0), "F6422: WRITE\\(KVSTIFF.OUT\\)");
  // Zero records past the end extend the file when it is closed.
  const auto zeroFill = [](FileUnit& units) {
    units.open(6, "KVTMP.FSM", OpenStatus::New, FileKind::Direct, 4);
    units.direct(6).writeZeros(1, 1000);
    units.close(6);
  };
  EXPECT_EXIT(PastTheSizeLimit(zeroFill), testing::ExitedWithCode(0), "F6422: WRITE\\(KVTMP.FSM\\)");
}

}  // namespace
}  // namespace frame
