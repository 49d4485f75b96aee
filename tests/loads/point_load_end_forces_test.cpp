// End loads of a point load against closed-form beam results, and their
// record as fixed-end forces in "KVTMP.SHR".
#include <gtest/gtest.h>

#include <cmath>

#include "loads/end_forces.h"
#include "tests/support/loads_support.h"

namespace frame::loads {
namespace {

using frame::test_support::FileBytes;
using frame::test_support::QuietUnits;
using frame::test_support::ScratchDirectory;

void ExpectEndLoads(const EndLoads& R, double R1, double R2, double R3, double R4, const char* what) {
  const double scale = 1e-6 * (std::abs(R1) + std::abs(R2) + std::abs(R3) + std::abs(R4)) + 1e-6;
  EXPECT_NEAR(R.R1, R1, scale) << what;
  EXPECT_NEAR(R.R2, R2, scale) << what;
  EXPECT_NEAR(R.R3, R3, scale) << what;
  EXPECT_NEAR(R.R4, R4, scale) << what;
}

// Load P = 8 on L = 10 without zones: the fixed-end results of beam tables.
TEST(PointLoadEndForces, WorkedValuesWithoutZones) {
  const double P = 8.0, L = 10.0;
  struct Case {
    const char* what;
    std::int32_t K;
    float X1;
    double R1, R2, R3, R4;
  };
  const Case cases[] = {
      {"held, midspan", kBothEndsHeld, 0.5f, P / 2, P / 2, P * L / 8, -P * L / 8},
      {"held, quarter", kBothEndsHeld, 0.25f, 27 * P / 32, 5 * P / 32, 9 * P * L / 64, -3 * P * L / 64},
      {"held, at joint 1", kBothEndsHeld, 0.0f, P, 0, 0, 0},
      {"held, at joint 2", kBothEndsHeld, 1.0f, 0, P, 0, 0},
      // Beyond the joints: carried to the nearer joint with its lever arm.
      {"held, before joint 1", kBothEndsHeld, -0.1f, P, 0, -P * 1.0, 0},
      {"held, beyond joint 2", kBothEndsHeld, 1.2f, 0, P, 0, P * 2.0},
      {"end 1 released", kEnd1Released, 0.5f, 5 * P / 16, 11 * P / 16, 0, -3 * P * L / 16},
      {"end 2 released", kEnd2Released, 0.5f, 11 * P / 16, 5 * P / 16, 3 * P * L / 16, 0},
      // Propped cantilever with the load at a = L/4: R2 = P a^2 (3L - a) / 2L^3.
      // Propped cantilever, a = L/4 from the pin: R1 = P b^2 (a + 2L) / 2L^3,
      // M2 = P a b (a + L) / 2L^2.
      {"end 1 released, quarter", kEnd1Released, 0.25f, P * 56.25 * 22.5 / 2000, P * 2.5 * 293.75 / 2000, 0,
       -(P * 2.5 * 7.5 * 12.5 / 200)},
      {"end 2 released, quarter", kEnd2Released, 0.75f, P * 2.5 * 293.75 / 2000, P * 56.25 * 22.5 / 2000,
       P * 2.5 * 7.5 * 12.5 / 200, 0},
      {"both released", kBothEndsReleased, 0.25f, 0.75 * P, 0.25 * P, 0, 0},
      {"unexpected case", 7, 0.25f, 0.75 * P, 0.25 * P, 0, 0},
  };
  for (const Case& c : cases) {
    ExpectEndLoads(PointLoadEndLoads(10.0f, c.K, 8.0f, c.X1, 0.0f, 0.0f), c.R1, c.R2, c.R3, c.R4, c.what);
  }
}

// With rigid zones the load on the flexible part acts on a fixed beam of
// the flexible length, whose end forces the zones carry to the joints; a
// load on a zone goes straight to its joint.
TEST(PointLoadEndForces, RigidZonesCarryTheFlexibleBeamToTheJoints) {
  const float L = 10.0f, P = 3.0f, RLEN1 = 0.1f, RLEN2 = 0.2f;
  const double e1 = 1.0, e2 = 2.0, Lc = 7.0;
  for (const float X1 : {0.15f, 0.3f, 0.5f, 0.75f}) {
    const double a = X1 * 10.0 - e1, b = Lc - a;
    const double F1 = P * b * b * (3 * a + b) / (Lc * Lc * Lc), F2 = P * a * a * (a + 3 * b) / (Lc * Lc * Lc);
    const double M1 = P * a * b * b / (Lc * Lc), M2 = -P * a * a * b / (Lc * Lc);
    ExpectEndLoads(PointLoadEndLoads(L, kBothEndsHeld, P, X1, RLEN1, RLEN2), F1, F2, M1 + F1 * e1, M2 - F2 * e2,
                   "flexible part");
  }
  // At the zone boundaries, and inside the zones.
  ExpectEndLoads(PointLoadEndLoads(L, kBothEndsHeld, P, 0.1f, RLEN1, RLEN2), P, 0, P * 1.0, 0, "at e1");
  ExpectEndLoads(PointLoadEndLoads(L, kBothEndsHeld, P, 0.05f, RLEN1, RLEN2), P, 0, P * 0.5, 0, "in zone 1");
  ExpectEndLoads(PointLoadEndLoads(L, kBothEndsHeld, P, 0.8f, RLEN1, RLEN2), 0, P, 0, -P * 2.0, "at z2");
  ExpectEndLoads(PointLoadEndLoads(L, kBothEndsHeld, P, 0.9f, RLEN1, RLEN2), 0, P, 0, -P * 1.0, "in zone 2");
}

// The record holds the fixed-end forces: the end loads with their sign
// changed, in the bending plane the direction names; a moment that turns x
// towards z is a moment about -y, so MY keeps the end loads' sign.
TEST(PointLoadEndForces, RecordsTheNegationInTheLoadsBendingPlane) {
  ScratchDirectory dir;
  QuietUnits quiet;
  quiet.units.open(1, kFixedEndForceFile, OpenStatus::New, FileKind::Direct, kFixedEndForceRecordLength);
  DirectRecordFile& shr = quiet.units.direct(1);
  for (std::int64_t r = 1; r <= 3; ++r) WriteRecord(shr, r, FixedEndForceRecord{});
  const EndLoads y = PointLoadEndForces(shr, 2, 10.0f, kBothEndsHeld, 'Y', 8.0f, 0.5f, 0.0f, 0.0f);
  const EndLoads z = PointLoadEndForces(shr, 2, 10.0f, kBothEndsHeld, 'Z', 16.0f, 0.5f, 0.0f, 0.0f);
  // Any character but the capital Z loads local y: the sums add up.
  PointLoadEndForces(shr, 2, 10.0f, kBothEndsHeld, 'z', 8.0f, 0.5f, 0.0f, 0.0f);
  ExpectEndLoads(y, 4, 4, 10, -10, "y");
  ExpectEndLoads(z, 8, 8, 20, -20, "z");
  quiet.units.close(1);

  const std::vector<FixedEndForceRecord> records = test_support::FixedEndForces(3);
  const std::array<float, 8> expected{-8, -8, -8, -8, -20, 20, 20, -20};
  EXPECT_EQ(test_support::Values(records[1]), expected);
  const std::array<float, 8> zero{};
  EXPECT_EQ(test_support::Values(records[0]), zero);
  EXPECT_EQ(test_support::Values(records[2]), zero);
  // The bytes on disk: record 2 as eight floats in field order.
  const std::string bytes = FileBytes(kFixedEndForceFile);
  for (std::size_t f = 0; f < 8; ++f) {
    float value;
    std::memcpy(&value, bytes.data() + 32 + 4 * f, 4);
    EXPECT_EQ(value, expected[f]) << "field " << f + 1;
  }
}

}  // namespace
}  // namespace frame::loads
