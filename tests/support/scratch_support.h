// The scratch files of the stages through the record layer: every record of
// a sequential file or its first ones, a sequential file written anew, and
// the counts of "KVTMP.G2".
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "shared/file_unit.h"
#include "shared/stiff_records.h"
#include "tests/support/test_support.h"

namespace frame::test_support {

// Whether a sequential scratch file was closed (its end mark written) or
// left as it stood, as after a floating-point trap.
enum class EndMark { Written, Missing };

// Every record of the sequential scratch file name, each exactly one Record
// long: the file's length must be that of its records framed one block each,
// with or without the end mark.
template <ScratchRecord Record>
std::vector<Record> ReadScratchRecords(const std::string& name, EndMark endMark = EndMark::Written) {
  static_assert(RecordBytes<Record>() <= ScratchRecordFile::kBlock);
  std::vector<Record> records;
  QuietUnits quiet;
  constexpr int kUnit = 1;
  quiet.units.open(kUnit, name, OpenStatus::Old, FileKind::Unformatted);
  for (;;) {
    Record record{};
    try {
      ReadRecord(quiet.units.scratch(kUnit), record);
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.code(), code::kEndOfFile) << name << " after " << records.size() << " records";
      break;
    }
    records.push_back(record);
  }
  const std::size_t framed = 1 + records.size() * (RecordBytes<Record>() + 2) + (endMark == EndMark::Written ? 1 : 0);
  EXPECT_EQ(FileBytes(name).size(), framed)
      << name << ": " << records.size() << " records of " << RecordBytes<Record>() << " bytes";
  return records;
}

// The first n records of the sequential scratch file name, whatever follows
// them.
template <ScratchRecord Record>
std::vector<Record> ReadLeadingRecords(const std::string& name, std::size_t n) {
  QuietUnits quiet;
  quiet.units.open(1, name, OpenStatus::Old, FileKind::Unformatted);
  std::vector<Record> records(n);
  for (Record& r : records) ReadRecord(quiet.units.scratch(1), r);
  quiet.units.close(1);
  return records;
}

// Replaces the sequential scratch file name by a new one holding the
// records.
template <ScratchRecord Record>
void WriteScratchRecords(const std::string& name, const std::vector<Record>& records) {
  std::filesystem::remove(name);
  QuietUnits quiet;
  quiet.units.open(1, name, OpenStatus::New, FileKind::Unformatted);
  for (const Record& r : records) WriteRecord(quiet.units.scratch(1), r);
  quiet.units.close(1);
}

// Every record of a direct file of 4-byte floats ("KVTMP.FSM", "KVTMP.SMR"),
// from record 1 on.
inline std::vector<float> ReadDirectFloats(const std::string& name) {
  const std::size_t bytes = FileBytes(name).size();
  EXPECT_EQ(bytes % kCoefficientRecordLength, 0u) << name;
  std::vector<float> records(bytes / kCoefficientRecordLength);
  QuietUnits quiet;
  constexpr int kUnit = 1;
  quiet.units.open(kUnit, name, OpenStatus::Old, FileKind::Direct, kCoefficientRecordLength);
  for (std::size_t r = 0; r < records.size(); ++r) {
    records[r] = quiet.units.direct(kUnit).readFloat(static_cast<std::int64_t>(r + 1));
  }
  return records;
}

// The one record of "KVTMP.G2".
inline AnalysisCountsRecord ReadAnalysisCounts() {
  const std::vector<AnalysisCountsRecord> records = ReadScratchRecords<AnalysisCountsRecord>(kAnalysisCountsFile);
  EXPECT_EQ(records.size(), 1u) << kAnalysisCountsFile;
  return records.empty() ? AnalysisCountsRecord{} : records.front();
}

// The eleven counts of "KVTMP.G2" in file order, NTOT to NZL.
inline std::vector<std::int32_t> StageCounts() {
  const AnalysisCountsRecord c = ReadAnalysisCounts();
  return {c.NTOT, c.NSTIFF, c.NBAND, c.IR0, c.NLC, c.NEQ, c.IFLAG0, c.ISOLVE, c.IS0, c.N99, c.NZL};
}

}  // namespace frame::test_support
