// Record numbers of the direct files and the framing of the stage's records.
#include "shared/stiff_records.h"

#include <gtest/gtest.h>

#include <sstream>

#include "shared/file_unit.h"
#include "tests/support/test_support.h"

namespace frame {
namespace {

// The expected numbers follow (column - 1) x NBAND + NBAND - (column - row): a column owns NBAND
// records and its diagonal is the last of them. K(1, 2) with NBAND 3 gives 3 + 3 - 1 = 5.
TEST(ScratchRecords, BandRecordNumbers) {
  // NBAND 3, NEQ 3: records 1, 2 and 4 hold no coefficient.
  EXPECT_EQ(BandCoefficientRecord(1, 1, 3), 3);
  EXPECT_EQ(BandCoefficientRecord(1, 2, 3), 5);
  EXPECT_EQ(BandCoefficientRecord(2, 2, 3), 6);
  EXPECT_EQ(BandCoefficientRecord(1, 3, 3), 7);
  EXPECT_EQ(BandCoefficientRecord(3, 3, 3), 9);
  // Free equations 1..4, NBAND 3: K(2, 4) in record 10, column 4 owns 10..12.
  EXPECT_EQ(BandCoefficientRecord(2, 4, 3), 10);
  EXPECT_EQ(BandCoefficientRecord(4, 4, 3), 12);
}

TEST(ScratchRecords, SupportRecordNumbers) {
  // NTOT 12, two restrained equations: 1..12, then 13..24.
  EXPECT_EQ(SupportStiffnessRecord(1, 1, 12), 1);
  EXPECT_EQ(SupportStiffnessRecord(12, 1, 12), 12);
  // Record 12 ends the block of the first restrained equation, so the second one starts at (2 - 1)
  // x 12 + 1 = 13.
  EXPECT_EQ(SupportStiffnessRecord(1, 2, 12), 13);
  EXPECT_EQ(SupportStiffnessRecord(12, 2, 12), 24);
}

TEST(ScratchRecords, CountsAndGeometryRecordsHaveTheirLengths) {
  test_support::ScratchDirectory dir;
  test_support::QuietUnits quiet;
  FileUnit& units = quiet.units;
  units.open(5, kAnalysisCountsFile, OpenStatus::New, FileKind::Unformatted);
  // The counts agree with one another: NSTIFF = NBAND x NEQ = 18 x 24 = 432, and IS0 = NEQ + 1 =
  // 25.
  const AnalysisCountsRecord counts{.NTOT = 48,
                                    .NSTIFF = 432,
                                    .NBAND = 18,
                                    .IR0 = 31,
                                    .NLC = 2,
                                    .NEQ = 24,
                                    .IFLAG0 = 0,
                                    .ISOLVE = -1,
                                    .IS0 = 25,
                                    .N99 = 1,
                                    .NZL = 1,
                                    .DENS = 0.09f};
  WriteRecord(units.scratch(5), counts);
  MemberGeometryRecord geometry;
  // MSEC is the last field of the record, so reading 99 back shows that the fields before it take
  // the same length both ways.
  geometry.MSEC = 99;
  WriteRecord(units.scratch(5), geometry);
  // The close adds the end mark 82, which the size below counts.
  units.close(5);
  const std::string bytes = test_support::FileBytes(kAnalysisCountsFile);
  // One byte 4B, then each record between two length bytes: 12 fields x 4 + 2 = 50 and 19 values x
  // 4 + 2 = 78, then the end mark.
  ASSERT_EQ(bytes.size(), 1 + 50 + 78 + 1u);
  EXPECT_EQ(bytes[1], 0x30);
  // The second record starts at 1 + 50 = 51 with its own length, 76 = 0x4C.
  EXPECT_EQ(bytes[51], 0x4C);
  units.open(5, kAnalysisCountsFile, OpenStatus::Old, FileKind::Unformatted);
  AnalysisCountsRecord back;
  // The short read leaves DENS at its initial 0 although the file holds 0.09. The next read must
  // still start at the following record, not at the four bytes left over, or MSEC would not come
  // back as 99.
  ReadRecord(units.scratch(5), back, AnalysisCountsRecord::kCountFields);  // eleven of the twelve fields
  EXPECT_EQ(back.NZL, 1);
  EXPECT_EQ(back.DENS, 0.0f);
  MemberGeometryRecord geometryBack;
  ReadRecord(units.scratch(5), geometryBack);
  EXPECT_EQ(geometryBack.MSEC, 99);
}

// Every field at its place in the file: the values 1, 2, 3, ... in field
// order, framed as one block each.
TEST(ScratchRecords, CountsAndGeometryFieldsLieInFileOrder) {
  test_support::ScratchDirectory dir;
  test_support::QuietUnits quiet;
  FileUnit& units = quiet.units;
  units.open(5, kAnalysisCountsFile, OpenStatus::New, FileKind::Unformatted);
  // Reading back alone would not show two fields of one type swapped, since writing and reading
  // would swap them alike. Distinct values compared with bytes packed by hand do show it.
  const AnalysisCountsRecord counts{.NTOT = 1,
                                    .NSTIFF = 2,
                                    .NBAND = 3,
                                    .IR0 = 4,
                                    .NLC = 5,
                                    .NEQ = 6,
                                    .IFLAG0 = 7,
                                    .ISOLVE = 8,
                                    .IS0 = 9,
                                    .N99 = 10,
                                    .NZL = 11,
                                    .DENS = 12.5f};
  // R takes a value of its own for each element, 8 to 16, so the order inside the array is checked
  // too.
  const MemberGeometryRecord geometry{.MNO = 1,
                                      .MJA = 2,
                                      .MJB = 3,
                                      .XL = 4.5f,
                                      .W = 5.5f,
                                      .IPIN1 = 6,
                                      .IPIN2 = 7,
                                      .R = {8, 9, 10, 11, 12, 13, 14, 15, 16},
                                      .RLEN1 = 17.5f,
                                      .RLEN2 = 18.5f,
                                      .MSEC = 19};
  WriteRecord(units.scratch(5), counts);
  WriteRecord(units.scratch(5), geometry);
  units.close(5);
  // The length is passed because the packed integers contain zero bytes, at which a string built
  // from the pointer alone would end.
  auto text = [](const std::vector<std::byte>& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  };
  using I = std::int32_t;
  const std::string countBytes =
      text(test_support::PackValues(I{1}, I{2}, I{3}, I{4}, I{5}, I{6}, I{7}, I{8}, I{9}, I{10}, I{11}, 12.5f));
  const std::string geometryBytes =
      text(test_support::PackValues(I{1}, I{2}, I{3}, 4.5f, 5.5f, I{6}, I{7}, 8.0f, 9.0f, 10.0f, 11.0f, 12.0f, 13.0f,
                                    14.0f, 15.0f, 16.0f, 17.5f, 18.5f, I{19}));
  // In the middle literal 30 closes the counts record and 4C opens the geometry record.
  EXPECT_EQ(test_support::FileBytes(kAnalysisCountsFile),
            "\x4B\x30" + countBytes + "\x30\x4C" + geometryBytes + "\x4C\x82");
}

}  // namespace
}  // namespace frame
