// Record numbers of the direct files and the framing of the stage's records.
#include "shared/stiff_records.h"

#include <gtest/gtest.h>

#include <sstream>

#include "shared/file_unit.h"
#include "tests/test_support.h"

namespace frame {
namespace {

// Column j owns NBAND consecutive records ending with its diagonal, so K(i, j) lies j - i records
// before record j * NBAND. For K(1, 2) with NBAND 3 that is 2 * 3 - 1 = 5.
TEST(ScratchRecords, BandRecordNumbers) {
  // NBAND 3, NEQ 3: records 1, 2 and 4 hold no coefficient.
  EXPECT_EQ(BandCoefficientRecord(1, 1, 3), 3);
  EXPECT_EQ(BandCoefficientRecord(1, 2, 3), 5);
  EXPECT_EQ(BandCoefficientRecord(2, 2, 3), 6);
  // Row 1 is NBAND - 1 = 2 rows above the diagonal, the farthest the band reaches, so it takes the
  // first record of column 3.
  EXPECT_EQ(BandCoefficientRecord(1, 3, 3), 7);
  EXPECT_EQ(BandCoefficientRecord(3, 3, 3), 9);
  // Free equations 1..4, NBAND 3: K(2, 4) in record 10, column 4 owns 10..12.
  EXPECT_EQ(BandCoefficientRecord(2, 4, 3), 10);
  EXPECT_EQ(BandCoefficientRecord(4, 4, 3), 12);
}

// Each restrained equation owns a full column of NTOT records, with no band: row i of column k is
// record (k - 1) * NTOT + i.
TEST(ScratchRecords, SupportRecordNumbers) {
  // NTOT 12, two restrained equations: 1..12, then 13..24.
  EXPECT_EQ(SupportStiffnessRecord(1, 1, 12), 1);
  EXPECT_EQ(SupportStiffnessRecord(12, 1, 12), 12);
  // 1 * 12 + 1 = 13, directly after the last row of the first column.
  EXPECT_EQ(SupportStiffnessRecord(1, 2, 12), 13);
  EXPECT_EQ(SupportStiffnessRecord(12, 2, 12), 24);
}

TEST(ScratchRecords, CountsAndGeometryRecordsHaveTheirLengths) {
  testing::ScratchDirectory dir;
  testing::QuietUnits quiet;
  FileUnit& units = quiet.units;
  units.open(5, kAnalysisCountsFile, OpenStatus::New, FileKind::Unformatted);
  AnalysisCountsRecord counts{48, 432, 18, 31, 2, 24, 0, -1, 25, 1, 1, 0.09f};
  WriteRecord(units.scratch(5), counts);
  MemberGeometryRecord geometry;
  geometry.MSEC = 99;
  WriteRecord(units.scratch(5), geometry);
  units.close(5);
  const std::string bytes = testing::FileBytes(kAnalysisCountsFile);
  ASSERT_EQ(bytes.size(), 1 + 50 + 78 + 1u);
  EXPECT_EQ(bytes[1], 0x30);
  EXPECT_EQ(bytes[51], 0x4C);
  units.open(5, kAnalysisCountsFile, OpenStatus::Old, FileKind::Unformatted);
  AnalysisCountsRecord back;
  ReadRecord(units.scratch(5), back, AnalysisCountsRecord::kCountFields);  // eleven of the twelve fields
  EXPECT_EQ(back.NZL, 1);
  EXPECT_EQ(back.DENS, 0.0f);
  MemberGeometryRecord geometryBack;
  ReadRecord(units.scratch(5), geometryBack);
  EXPECT_EQ(geometryBack.MSEC, 99);
}

}  // namespace
}  // namespace frame
