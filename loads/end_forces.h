// End loads of one span load in its bending plane: a point load, and a
// uniform or linear load over part of the member, for each release case and
// with rigid end zones; and their record as fixed-end forces.
#pragma once

#include <cstdint>

#include "shared/loads_records.h"
#include "shared/record_files.h"

namespace frame::loads {

// ReleaseCase values: which ends of a bending plane turn freely.
inline constexpr std::int32_t kBothEndsHeld = 0;
inline constexpr std::int32_t kEnd1Released = 10;
inline constexpr std::int32_t kEnd2Released = 1;
inline constexpr std::int32_t kBothEndsReleased = 11;

// The DIR character that puts a span load along local z; every other
// character means local y.
inline constexpr char kLocalZ = 'Z';

// The equivalent joint loads of a span load in its bending plane: forces
// along the load's axis at end 1 and end 2, and moments at the two ends,
// positive when they turn local x towards the load's axis.
struct EndLoads {
  float R1 = 0.0f, R2 = 0.0f, R3 = 0.0f, R4 = 0.0f;
};

// The point load W1 at the fraction X1 of the joint-to-joint length XL.
// With both ends held the load on a zone goes straight to that zone's
// joint; the released cases span joint to joint.
EndLoads PointLoadEndLoads(float XL, std::int32_t K, float W1, float X1, float RLEN1, float RLEN2);

// The load running linearly from W1 at X1 to W2 at X2 (X1 < X2). With both
// ends held it is the integral of the point-load end loads over the load;
// the released cases take the load on the flexible part alone.
EndLoads DistributedLoadEndLoads(float XL, std::int32_t K, float W1, float W2, float X1, float X2, float RLEN1,
                                 float RLEN2);

// Adds a span load's end loads to record `record` of "KVTMP.SHR" as
// fixed-end forces (their negation), in the bending plane that DIR names:
// local z into FZ1, FZ2, MY1, MY2, local y into FY1, FY2, MZ1, MZ2. A moment
// that turns x towards z is a moment about -y, so MY takes R3 and R4 with
// their sign as it stands.
void AccumulateFixedEndForces(DirectRecordFile& shr, std::int64_t record, const EndLoads& R, char DIR);

// The two operations that a span load or a self-weight part goes through:
// the end loads, recorded in the member's fixed-end force record.
EndLoads PointLoadEndForces(DirectRecordFile& shr, std::int64_t record, float XL, std::int32_t K, char DIR, float W1,
                            float X1, float RLEN1, float RLEN2);
EndLoads DistributedLoadEndForces(DirectRecordFile& shr, std::int64_t record, float XL, std::int32_t K, char DIR,
                                  float W1, float W2, float X1, float X2, float RLEN1, float RLEN2);

// The working lengths that the formulas divide by, formed as the formulas
// form them: the flexible length between the zones, and the loaded length.
float FlexibleLength(float XL, float RLEN1, float RLEN2);
float LoadedLength(float XL, float X1, float X2);

}  // namespace frame::loads
