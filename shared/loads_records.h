// The records of the load stage's scratch files "KVTMP.PLD" and "KVTMP.SHR".
#pragma once

#include <cstdint>
#include <tuple>

#include "shared/scratch_files.h"
#include "shared/scratch_record.h"

namespace frame {

// "KVTMP.PLD": one value per record; per load case the NTOT loads by
// equation number, then the six load totals FX, FY, FZ, MX, MY, MZ.
using LoadVectorRecord = float;
inline constexpr std::int32_t kLoadTotals = 6;

// "KVTMP.SHR": the fixed-end forces of one member in one load case, in
// member axes; record (case - 1) x NM + member.
struct FixedEndForceRecord {
  float FY1 = 0.0f, FY2 = 0.0f, FZ1 = 0.0f, FZ2 = 0.0f, MZ1 = 0.0f, MZ2 = 0.0f, MY1 = 0.0f, MY2 = 0.0f;

  static constexpr auto Fields() {
    using F = FixedEndForceRecord;
    return std::tuple{&F::FY1, &F::FY2, &F::FZ1, &F::FZ2, &F::MZ1, &F::MZ2, &F::MY1, &F::MY2};
  }
};
inline constexpr std::size_t kFixedEndForceRecordLength = RecordBytes<FixedEndForceRecord>();
static_assert(kFixedEndForceRecordLength == 32);

// "KVTMP.SHR" holds no axial forces: the axial part of a member's self
// weight reaches the joints the member can push against, which the results
// stage must know to add the matching axial fixed-end forces. End 1 carries
// no axial force when its pin code IPIN1 is 100 or more (its hundreds
// step); the whole axial weight then hangs on end 2. The hundreds digit of
// IPIN2 releases the torque at end 2, never the axial force, so every other
// member puts half of its axial weight on each joint.
constexpr bool AxialForceReleasedAtEnd1(std::int32_t IPIN1) { return IPIN1 >= 100; }

inline std::int64_t FixedEndForceRecordNumber(std::int32_t loadCase, std::int32_t NM, std::int32_t member) {
  return static_cast<std::int64_t>(loadCase - 1) * NM + member;
}

}  // namespace frame
