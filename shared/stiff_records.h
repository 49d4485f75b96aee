// The records of the stiffness stage's scratch files: their fields in file
// order and the record numbers of its two direct files.
#pragma once

#include <array>
#include <cstdint>
#include <tuple>

#include "shared/scratch_files.h"
#include "shared/scratch_record.h"

namespace frame {

// Record length in bytes of "KVTMP.FSM" and "KVTMP.SMR".
inline constexpr std::size_t kCoefficientRecordLength = 4;

// "KVTMP.G2": the counts of the whole stage and the profile density.
struct AnalysisCountsRecord {
  std::int32_t NTOT = 0, NSTIFF = 0, NBAND = 0, IR0 = 0, NLC = 0, NEQ = 0, IFLAG0 = 0, ISOLVE = 0, IS0 = 0, N99 = 0,
               NZL = 0;
  float DENS = 0.0f;

  static constexpr auto Fields() {
    using R = AnalysisCountsRecord;
    return std::tuple{&R::NTOT,   &R::NSTIFF, &R::NBAND, &R::IR0, &R::NLC, &R::NEQ,
                      &R::IFLAG0, &R::ISOLVE, &R::IS0,   &R::N99, &R::NZL, &R::DENS};
  }
  // The load stage reads the eleven counts, without the density.
  static constexpr std::size_t kCountFields = 11;
};

// "KVTMP.MEB": one record per member, rigid links included.
struct MemberGeometryRecord {
  std::int32_t MNO = 0, MJA = 0, MJB = 0;
  float XL = 0.0f, W = 0.0f;
  std::int32_t IPIN1 = 0, IPIN2 = 0;
  std::array<float, 9> R{};  // R11, R12, R13, R21, ..., R33
  float RLEN1 = 0.0f, RLEN2 = 0.0f;
  std::int32_t MSEC = 0;

  static constexpr auto Fields() {
    using M = MemberGeometryRecord;
    return std::tuple{&M::MNO,   &M::MJA, &M::MJB,   &M::XL,    &M::W,   &M::IPIN1,
                      &M::IPIN2, &M::R,   &M::RLEN1, &M::RLEN2, &M::MSEC};
  }
};

// "KVTMP.EST": row p of a member's stiffness in global axes, columns 1 to 12.
using ElementStiffnessRow = std::array<float, 12>;

// Record number in "KVTMP.FSM" of K(i, j), free equations i <= j: column j
// owns the NBAND records ending with its diagonal.
inline std::int64_t BandCoefficientRecord(std::int32_t i, std::int32_t j, std::int32_t NBAND) {
  return i + static_cast<std::int64_t>(NBAND - 1) * j;
}

// Record number in "KVTMP.SMR" of K(IR0 + r - 1, q): the NTOT records of
// restrained index r follow each other.
inline std::int64_t SupportStiffnessRecord(std::int32_t q, std::int32_t r, std::int32_t NTOT) {
  return q + static_cast<std::int64_t>(NTOT) * (r - 1);
}

// The one-value sequential records: "KVTMP.JN" (EquationNumberRecord),
// "KVTMP.MAP" (RowBandWidthRecord), "KVTMP.RDS" (PrescribedValueRecord),
// "KVTMP.RPD" (SupportLoadRecord), and "KVTMP.RMP", whose SupportColumnRange
// of restrained index r is the two records JCMIN(r), JCMAX(r).
using EquationNumberRecord = std::int32_t;
using RowBandWidthRecord = std::int32_t;
using PrescribedValueRecord = float;
using SupportLoadRecord = float;

struct SupportColumnRange {
  std::int32_t JCMIN = 0, JCMAX = 0;
};
// The pair as its two records.
inline void WriteRecord(ScratchRecordFile& file, const SupportColumnRange& range) {
  WriteRecord(file, range.JCMIN);
  WriteRecord(file, range.JCMAX);
}
inline void ReadRecord(ScratchRecordFile& file, SupportColumnRange& range) {
  ReadRecord(file, range.JCMIN);
  ReadRecord(file, range.JCMAX);
}

}  // namespace frame
