// Bytes on disk of text, sequential scratch and direct files, and the unit rules.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <sstream>

#include "shared/file_unit.h"
#include "shared/scratch_record.h"
#include "tests/test_support.h"

namespace frame {
namespace {

using testing::FileBytes;
using testing::ScratchDirectory;
using testing::WriteFile;

// Gives the bytes as pairs of hex digits with a blank between them. The loop variable is unsigned
// so that 0x82 prints as "82" and is not sign-extended. The buffer holds two digits, the blank and
// the terminating zero. The last blank is removed only if there is one, since pop_back on an empty
// string is undefined.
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

// Members are destroyed in reverse order, so the units go before the directory that holds their
// files. The reference must stay below the object it refers to.
class UnitsTest : public ::testing::Test {
 protected:
  ScratchDirectory dir;
  testing::QuietUnits quiet;
  FileUnit& units = quiet.units;
};

// The file opens with 4B and closes with 82. Each record has its length before and after the
// payload, whose low byte comes first: 1 + 3 * (1 + 4 + 1) + 1 = 20 bytes.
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
  // A block holds at most 128 bytes. Length 81 marks a full block with more to follow, and 80 a
  // full block that ends the record. So 129 bytes become a block marked 81 and one of length 01,
  // while 256 become 81 and then 80. An empty record still has one block of length 00.
  for (const Case& c : {Case{0, "00 00"}, Case{128, "80 80"}, Case{129, "81 81 01 01"}, Case{256, "81 81 80 80"}}) {
    // Opening with status New fails on an existing file, so the one from the previous case has to
    // go.
    std::remove("KVTMP.X");
    units.open(1, "KVTMP.X", OpenStatus::New, FileKind::Unformatted);
    // The filler 55 equals none of the expected framing bytes, so dropping it from the file leaves
    // just the framing.
    std::vector<std::byte> record(c.n, std::byte{0x55});
    units.scratch(1).writeRecord(record);
    units.close(1);
    std::string bytes = FileBytes("KVTMP.X");
    // Payload, two bytes for the file and two for each block, rounded up, with one block for the
    // empty record. For 129 bytes: 129 + 2 + 2 * 2 = 135.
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
  // Asks for 44 bytes of a 48-byte record. A shorter read is allowed, and the next one starts at
  // the following record.
  units.scratch(2).readRecord(std::as_writable_bytes(std::span(eleven)));
  EXPECT_EQ(eleven[10], 11);
  std::int32_t next = 0;
  ReadRecord(units.scratch(2), next);
  EXPECT_EQ(next, 99);  // the rest of the first record was skipped
  EXPECT_RUN_TIME_ERROR(ReadRecord(units.scratch(2), next), code::kEndOfFile);
  units.rewind(2);
  std::vector<std::int32_t> thirteen(13);
  // Thirteen values need 52 bytes but the record has 48, and the read must not run on into the
  // record after it.
  EXPECT_RUN_TIME_ERROR(units.scratch(2).readRecord(std::as_writable_bytes(std::span(thirteen))),
                        code::kRecordTooShort);
}

TEST_F(UnitsTest, ScratchFramingFaults) {
  WriteFile("KVTMP.A", "\x4C\x04\x01\x00\x00\x00\x04\x82");
  units.open(1, "KVTMP.A", OpenStatus::Unknown, FileKind::Unformatted);
  std::int32_t v;
  EXPECT_RUN_TIME_ERROR(ReadRecord(units.scratch(1), v), code::kBadScratchFraming);
  // The length after the payload is 05 while the one before it is 04. Opening accepts the file;
  // the mismatch is reported when the record is read.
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
  // Writing after record 1 cuts off records 2 and 3. What remains is 1 + 6 + 6 + 1 = 14 bytes.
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
  // The direct file holds a bare float without the 4B at its start. Opening it as sequential must
  // not fail on that, because the first write replaces the content.
  units.open(6, "KVTMP.STF", OpenStatus::Unknown, FileKind::Unformatted);
  WriteRecord(units.scratch(6), std::int32_t{1});
  units.close(6);
  EXPECT_EQ(Hex(FileBytes("KVTMP.STF")), "4B 04 01 00 00 00 04 82");
}

TEST_F(UnitsTest, DirectRecordsByNumber) {
  units.open(9, "KVTMP.SHR", OpenStatus::New, FileKind::Direct, 32);
  // Two floats fill 8 of the 32 bytes; the other 24 must read back as zeros.
  units.direct(9).writeRecord(1, testing::PackValues(1.0f, 2.0f));  // short: zero-filled
  // Skips record 2, whose content is therefore not checked below.
  units.direct(9).writeRecord(3, testing::PackValues(3.0f));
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
  units.direct(9).writeNext(testing::PackValues(4.0f));
  units.direct(9).readRecord(2, std::as_writable_bytes(std::span(&b, 1)));  // skipped over: any bytes
  // Reading record 2 moved the position, so the next record is 3. In the same way writeNext,
  // coming after a read of record 3, wrote record 4.
  units.direct(9).readNext(std::as_writable_bytes(std::span(&a, 1)));
  EXPECT_EQ(a, 3.0f);
  units.direct(9).rewind();
  units.direct(9).readNext(std::as_writable_bytes(std::span(&a, 1)));
  EXPECT_EQ(a, 1.0f);
  units.direct(9).readRecord(4, std::as_writable_bytes(std::span(&a, 1)));
  EXPECT_EQ(a, 4.0f);
  // Record 5 lies past the four in the file, while 0 is no record number at all and has an error
  // of its own.
  EXPECT_RUN_TIME_ERROR(units.direct(9).readFloat(5), code::kEndOfFile);
  EXPECT_RUN_TIME_ERROR(units.direct(9).readFloat(0), code::kRecordNumberBelowOne);
  units.close(9);
  // Four records of 32 bytes, with no framing around them.
  EXPECT_EQ(FileBytes("KVTMP.SHR").size(), 128u);
}

TEST_F(UnitsTest, DirectFileLargerThanItsCacheKeepsEveryRecord) {
  // 6 M records of 4 bytes: more than the cache holds, so pages are evicted.
  const std::int64_t n = 6'000'000;
  units.open(6, "KVTMP.FSM", OpenStatus::New, FileKind::Direct, 4);
  DirectRecordFile& fsm = units.direct(6);
  for (std::int64_t r = 1; r <= n; ++r) fsm.writeFloat(r, 0.0f);
  // Goes back from the end in long strides, reading each record before changing it, so pages
  // written out earlier must come back intact. The values stay below 1000, which a float holds
  // exactly: record 5,990,027 gets 27.
  for (std::int64_t r = n; r >= 1; r -= 9973) fsm.writeFloat(r, fsm.readFloat(r) + static_cast<float>(r % 1000));
  units.close(6);
  const std::string bytes = FileBytes("KVTMP.FSM");
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(4 * n));
  for (std::int64_t r = n; r >= 1; r -= 9973) {
    float v;
    // The bytes in a string need not be aligned for a float, so they are copied out. Record r
    // starts at 4 * (r - 1), and the size check above keeps that inside the string.
    std::memcpy(&v, bytes.data() + 4 * (r - 1), 4);
    ASSERT_EQ(v, static_cast<float>(r % 1000)) << r;
  }
}

TEST_F(UnitsTest, OpenRules) {
  WriteFile("KVTMP.EST", "old");
  EXPECT_RUN_TIME_ERROR(units.open(4, "KVTMP.EST", OpenStatus::New, FileKind::Unformatted), code::kFileExists);
  // The refused open must leave the old content alone. Unit 4 also stays free, since the next
  // lines open it again.
  EXPECT_EQ(FileBytes("KVTMP.EST"), "old");
  EXPECT_RUN_TIME_ERROR(units.open(4, "KVMOD.XYZ", OpenStatus::Old), code::kFileMissing);
  EXPECT_FALSE(FileUnit::exists("KVMOD.XYZ"));
  units.open(4, "KVMOD.GEN");  // UNKNOWN creates a missing file, empty
  EXPECT_TRUE(FileUnit::exists("KVMOD.GEN"));
  // An empty text file gives no record instead of throwing, unlike a scratch file read at its end.
  EXPECT_FALSE(units.text(4).readRecord().has_value());
  units.close(4, Disposition::Delete);
  EXPECT_FALSE(FileUnit::exists("KVMOD.GEN"));
  // Unit 4 was closed above, so units 1 to 20 are opened together here and the next one is
  // refused.
  for (int unit = 1; unit <= 20; ++unit) units.open(unit, "F" + std::to_string(unit));
  EXPECT_RUN_TIME_ERROR(units.open(21, "F21"), code::kTooManyUnits);
  units.closeAll();
}

TEST_F(UnitsTest, ReadsThatAskToBeToldGoOn) {
  static const RecordLayout layout("(2I5)");
  WriteFile("KVMOD.NOD", "    1    2\r\n   1x\r\n");
  units.open(5, "KVMOD.NOD");
  std::int32_t a = 0, b = 0;
  // The layout has two integer fields of five columns. The first record gives 1 and 2; the second
  // has an x in column 5 of its first field. tryRead returns such errors in its result rather than
  // throwing.
  EXPECT_TRUE(RecordReader::tryRead(units, 5, layout, {Item::Into(a), Item::Into(b)}).ok());
  EXPECT_EQ(b, 2);
  EXPECT_EQ(RecordReader::tryRead(units, 5, layout, {Item::Into(a), Item::Into(b)}).code,
            code::kInvalidIntegerCharacter);
  // The failed read still used up its record, so this one finds the end of the file.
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
  // The write comes right after "one", so that line stays and everything behind it is cut. Written
  // records end in a carriage return and line feed.
  units.text(5).writeRecord("new");
  units.close(5);
  EXPECT_EQ(FileBytes("KVMOD.NOD"), "one\r\nnew\r\n");
  units.open(5, "KVMOD.NOD");
  units.text(5).writeRecord("x");  // written at once: replaced
  units.close(5);
  EXPECT_EQ(FileBytes("KVMOD.NOD"), "x\r\n");
}

// Writes past a file size limit of 100 bytes; exits 0 when the unit
// reported the refused write as a full disk.
[[noreturn]] void WritePastTheSizeLimit() {
  // By default this signal ends the process. Ignored, it lets the write fail with an error that
  // the unit can report.
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{100, 100};
  setrlimit(RLIMIT_FSIZE, &limit);
  testing::QuietUnits quiet;
  FileUnit& units = quiet.units;
  int code = 0;
  try {
    units.open(1, "KVSTIFF.OUT");
    // Each record takes 42 bytes with its line end, so two fit under the limit and the third would
    // reach 126. The close is inside the try as well, so a refusal that appears only there is
    // caught too.
    for (int i = 0; i < 10; ++i) units.text(1).writeRecord(std::string(40, 'x'));
    units.close(1);
  } catch (const RunTimeError& error) {
    code = error.code();
    // EXPECT_EXIT matches its pattern against the error output, so the message must go there.
    std::fputs(error.what(), stderr);
  }
  std::exit(code == code::kDiskFull ? 0 : 1);
}

// As a user who may only read the file: exits 0 when the file reads and a
// write to it is refused as access denied.
[[noreturn]] void ReadAndWriteAReadOnlyFile() {
  // Root is not held back by file permissions, so the process gives up that identity first. The
  // group goes before the user, because after setuid it may no longer change its group. Exit codes
  // 2 and 3 tell a failed setup from a wrong result.
  if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::exit(2);
  testing::QuietUnits quiet;
  FileUnit& units = quiet.units;
  int code = 0;
  try {
    units.open(5, "KVMOD.GEN");
    if (units.text(5).readRecord() != "    1") std::exit(3);
    units.rewind(5);
    units.text(5).writeRecord("x");
    units.close(5);
  } catch (const RunTimeError& error) {
    code = error.code();
    std::fputs(error.what(), stderr);
  }
  std::exit(code == code::kWriteAccessDenied ? 0 : 1);
}

TEST(FileUnitDeath, ReadOnlyFileCanBeReadButNotWritten) {
  // In this style the child process runs the test again from its start up to the EXPECT_EXIT
  // statement, so it makes its own scratch directory and file.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ScratchDirectory dir;
  // The child may have changed to another user, who needs access to the directory as well.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  WriteFile("KVMOD.GEN", "    1\r\n");
  // The owner's bit serves a run as an ordinary user, the others' bit a run that began as root and
  // changed its user.
  std::filesystem::permissions("KVMOD.GEN", std::filesystem::perms::owner_read | std::filesystem::perms::others_read);
  EXPECT_EXIT(ReadAndWriteAReadOnlyFile(), ::testing::ExitedWithCode(0), "F6421: WRITE\\(KVMOD.GEN\\)");
  EXPECT_EQ(FileBytes("KVMOD.GEN"), "    1\r\n");
}

// A write that the system refuses because the disk (here: the file size
// limit) is full ends with F6422 on that unit.
TEST(FileUnitDeath, RefusedWriteIsReported) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ScratchDirectory dir;
  // The size limit and the ignored signal are set in the child process, so the tests that follow
  // do not inherit them.
  EXPECT_EXIT(WritePastTheSizeLimit(), ::testing::ExitedWithCode(0), "F6422: WRITE\\(KVSTIFF.OUT\\)");
}

}  // namespace
}  // namespace frame
