// The records of the stiffness stage's scratch files "KVTMP.*": their file
// names, their fields in order, and the record numbers of the two direct files.
#pragma once

#include <array>
#include <cstdint>

#include "shared/record_files.h"

namespace frame {

// The scratch files of the stiffness stage, in the order it creates them.
inline constexpr const char* kElementStiffnessFile = "KVTMP.EST";
inline constexpr const char* kBandFile = "KVTMP.FSM";
inline constexpr const char* kMemberGeometryFile = "KVTMP.MEB";
inline constexpr const char* kSupportStiffnessFile = "KVTMP.SMR";
inline constexpr const char* kRowBandWidthFile = "KVTMP.MAP";
inline constexpr const char* kPrescribedValueFile = "KVTMP.RDS";
inline constexpr const char* kSupportColumnRangeFile = "KVTMP.RMP";
inline constexpr const char* kEquationNumberFile = "KVTMP.JN";
inline constexpr const char* kSupportLoadFile = "KVTMP.RPD";
inline constexpr const char* kAnalysisCountsFile = "KVTMP.G2";

// Record length in bytes of "KVTMP.FSM" and "KVTMP.SMR".
inline constexpr std::size_t kCoefficientRecordLength = 4;

// "KVTMP.G2": the counts of the whole stage and the profile density.
struct AnalysisCountsRecord {
  std::int32_t NTOT = 0, NSTIFF = 0, NBAND = 0, IR0 = 0, NLC = 0, NEQ = 0, IFLAG0 = 0, ISOLVE = 0, IS0 = 0, N99 = 0,
               NZL = 0;
  float DENS = 0.0f;

  void write(ScratchRecordFile& file) const {
    file.writeValues(NTOT, NSTIFF, NBAND, IR0, NLC, NEQ, IFLAG0, ISOLVE, IS0, N99, NZL, DENS);
  }
  void read(ScratchRecordFile& file) {
    file.readValues(NTOT, NSTIFF, NBAND, IR0, NLC, NEQ, IFLAG0, ISOLVE, IS0, N99, NZL, DENS);
  }
  // The first eleven fields, without the density.
  void readCounts(ScratchRecordFile& file) {
    file.readValues(NTOT, NSTIFF, NBAND, IR0, NLC, NEQ, IFLAG0, ISOLVE, IS0, N99, NZL);
  }
};

// "KVTMP.MEB": one record per member, rigid links included.
struct MemberGeometryRecord {
  std::int32_t MNO = 0, MJA = 0, MJB = 0;
  float XL = 0.0f, W = 0.0f;
  std::int32_t IPIN1 = 0, IPIN2 = 0;
  std::array<float, 9> R{};  // R11, R12, R13, R21, ..., R33
  float RLEN1 = 0.0f, RLEN2 = 0.0f;
  std::int32_t MSEC = 0;

  void write(ScratchRecordFile& file) const {
    file.writeValues(MNO, MJA, MJB, XL, W, IPIN1, IPIN2, R[0], R[1], R[2], R[3], R[4], R[5], R[6], R[7], R[8], RLEN1,
                     RLEN2, MSEC);
  }
  void read(ScratchRecordFile& file) {
    file.readValues(MNO, MJA, MJB, XL, W, IPIN1, IPIN2, R[0], R[1], R[2], R[3], R[4], R[5], R[6], R[7], R[8], RLEN1,
                    RLEN2, MSEC);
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
  void write(ScratchRecordFile& file) const {
    file.writeValues(JCMIN);
    file.writeValues(JCMAX);
  }
  void read(ScratchRecordFile& file) {
    file.readValues(JCMIN);
    file.readValues(JCMAX);
  }
};

}  // namespace frame
