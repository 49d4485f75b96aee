// A sequential scratch file written anew over an older, longer one: the
// first write cuts the file, and whatever way the writing ends (a read, a
// rewind, a close, the write-out after a trap) nothing of the old bytes
// after the new ones is left or read.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "shared/file_unit.h"
#include "shared/scratch_record.h"
#include "tests/support/test_support.h"

namespace frame {
namespace {

using test_support::FileBytes;

class ScratchCutTest : public testing::Test {
 protected:
  // "KVTMP.S" with the three 4-byte records 1, 2 and 3: 4B, 3 x 6 bytes, 82.
  void SetUp() override {
    units.open(1, "KVTMP.S", OpenStatus::New, FileKind::Unformatted);
    for (std::int32_t v : {1, 2, 3}) WriteRecord(units.scratch(1), v);
    units.close(1);
    ASSERT_EQ(FileBytes("KVTMP.S").size(), 20u);
    units.open(1, "KVTMP.S", OpenStatus::Old, FileKind::Unformatted);
  }

  test_support::ScratchDirectory dir;
  test_support::QuietUnits quiet;
  FileUnit& units = quiet.units;
};

const std::string kOneRecord("\x4B\x04\x07\x00\x00\x00\x04\x82", 8);

TEST_F(ScratchCutTest, FileEndsWithTheNewRecordsWhenClosed) {
  WriteRecord(units.scratch(1), std::int32_t{7});
  units.close(1);
  EXPECT_EQ(FileBytes("KVTMP.S"), kOneRecord);
}

TEST_F(ScratchCutTest, ReadingBackFindsOnlyTheNewRecords) {
  WriteRecord(units.scratch(1), std::int32_t{7});
  units.rewind(1);
  std::int32_t v = 0;
  ReadRecord(units.scratch(1), v);
  EXPECT_EQ(v, 7);
  EXPECT_RUN_TIME_ERROR(ReadRecord(units.scratch(1), v), code::kEndOfFile);
  // Written again after reading the first record: cut after it.
  units.rewind(1);
  ReadRecord(units.scratch(1), v);
  WriteRecord(units.scratch(1), std::int32_t{8});
  units.close(1);
  EXPECT_EQ(FileBytes("KVTMP.S"), std::string("\x4B\x04\x07\x00\x00\x00\x04\x04\x08\x00\x00\x00\x04\x82", 14));
}

TEST_F(ScratchCutTest, WriteOutAfterATrapLeavesTheNewRecordsOnly) {
  WriteRecord(units.scratch(1), std::int32_t{7});
  units.writeOutAfterTrap();
  EXPECT_EQ(FileBytes("KVTMP.S"), kOneRecord.substr(0, 7));
}

// The results stage writes a file of the same length again in every load
// case: the new bytes replace the old ones.
TEST_F(ScratchCutTest, RecordsOfTheSameLengthReplaceTheOldOnes) {
  for (std::int32_t v : {4, 5, 6}) WriteRecord(units.scratch(1), v);
  units.close(1);
  EXPECT_EQ(FileBytes("KVTMP.S"),
            std::string("\x4B\x04\x04\x00\x00\x00\x04\x04\x05\x00\x00\x00\x04\x04\x06\x00\x00\x00\x04\x82", 20));
}

}  // namespace
}  // namespace frame
