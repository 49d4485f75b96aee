// The records of the solver's scratch files "KVTMP.STF" and "KVTMP.STO".
#pragma once

#include <cstdint>

#include "shared/scratch_files.h"
#include "shared/scratch_record.h"

namespace frame {

// "KVTMP.STF" (direct, 4-byte records): for every equation i that leaves
// the solver's window, record NBAND x (i - 1) + 1 is its pivot and records
// NBAND x (i - 1) + m, m = 2 to its row band width, its multipliers.
using FactorRow = float;
inline constexpr std::size_t kFactorRowRecordLength = sizeof(FactorRow);

inline std::int64_t FactorRowRecord(std::int32_t i, std::int32_t m, std::int32_t NBAND) {
  return static_cast<std::int64_t>(NBAND) * (i - 1) + m;
}

// "KVTMP.STO": one displacement DISP per record; record (c - 1) x NEQ + i
// is free equation i in solved load case c.
using DisplacementRecord = float;

}  // namespace frame
