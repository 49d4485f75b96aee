// End loads of a distributed load: the worked values of beam tables, with
// and without rigid zones, and over random loads the integral of the
// point-load end loads over the load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "loads/end_forces.h"

namespace frame::loads {
namespace {

struct Expected {
  double R1, R2, R3, R4;
};

void ExpectEndLoads(const EndLoads& R, const Expected& e, double tolerance, const std::string& what) {
  EXPECT_NEAR(R.R1, e.R1, tolerance) << what << " R1";
  EXPECT_NEAR(R.R2, e.R2, tolerance) << what << " R2";
  EXPECT_NEAR(R.R3, e.R3, tolerance) << what << " R3";
  EXPECT_NEAR(R.R4, e.R4, tolerance) << what << " R4";
}

struct Case {
  const char* what;
  std::int32_t K;
  float W1, W2, X1, X2, RLEN;  // RLEN at both ends
  Expected R;
};

// L = 10 throughout.
TEST(DistributedLoadEndForces, WorkedValues) {
  const double w = 4.0, L = 10.0;
  const Case cases[] = {
      {"uniform, held", kBothEndsHeld, 4, 4, 0, 1, 0, {w * L / 2, w * L / 2, w * L * L / 12, -w * L * L / 12}},
      {"uniform, end 1 released", kEnd1Released, 4, 4, 0, 1, 0, {3 * w * L / 8, 5 * w * L / 8, 0, -w * L * L / 8}},
      {"uniform, end 2 released", kEnd2Released, 4, 4, 0, 1, 0, {5 * w * L / 8, 3 * w * L / 8, w * L * L / 8, 0}},
      {"uniform, both released", kBothEndsReleased, 4, 4, 0, 1, 0, {20, 20, 0, 0}},
      {"triangular, held",
       kBothEndsHeld,
       0,
       4,
       0,
       1,
       0,
       {3 * w * L / 20, 7 * w * L / 20, w * L * L / 30, -w * L * L / 20}},
      {"linear part, held", kBothEndsHeld, 3, 7, 0.2f, 0.7f, 0, {13.0375, 11.9625, 29.35417, -28.14583}},
      // Zones of 1 at both ends: flexible length 8.
      {"zones, uniform, held", kBothEndsHeld, 1, 1, 0, 1, 0.1f, {5, 5, 9.83333, -9.83333}},
      {"zones, uniform, both released", kBothEndsReleased, 1, 1, 0, 1, 0.1f, {4, 4, 0, 0}},
      {"zones, uniform, end 2 released", kEnd2Released, 1, 1, 0, 1, 0.1f, {5, 3, 13, 0}},
      {"zones, uniform, end 1 released", kEnd1Released, 1, 1, 0, 1, 0.1f, {3, 5, 0, -13}},
      {"wholly on zone 1", kBothEndsHeld, 2, 4, 0.02f, 0.08f, 0.1f, {1.8, 0, 0.96, 0}},
      {"wholly on zone 2", kBothEndsHeld, 2, 4, 0.92f, 0.98f, 0.1f, {0, 1.8, 0, -0.84}},
      // From the zone boundary to the zone boundary: a fixed beam of 8
      // under w = 1, its end forces carried through the zones.
      {"between the zone boundaries", kBothEndsHeld, 1, 1, 0.1f, 0.9f, 0.1f, {4, 4, 64.0 / 12 + 4, -64.0 / 12 - 4}},
      // A load with no resultant on a zone leaves its couple, -W1 c^2 / 6.
      {"couple on zone 1", kBothEndsHeld, 2, -2, 0.02f, 0.08f, 0.1f, {0, 0, -0.12, 0}},
      {"couple on zone 2", kBothEndsHeld, 2, -2, 0.92f, 0.98f, 0.1f, {0, 0, 0, -0.12}},
      {"nothing on a zone", kBothEndsHeld, 0, 0, 0.02f, 0.08f, 0.1f, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    ExpectEndLoads(DistributedLoadEndLoads(10.0f, c.K, c.W1, c.W2, c.X1, c.X2, c.RLEN, c.RLEN), c.R, 2e-5 * 40, c.what);
  }
}

// Gauss-Legendre rule of five points on [-1, 1]: exact for a linear load
// times the cubic end loads of a point load.
constexpr double kNodes[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831, 0.9061798459386640};
constexpr double kWeights[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                                0.2369268850561891};

// The integral over the load of the point-load end loads of a unit load at
// x, times the intensity there; split where the point loads change form
// (the zone boundaries), each piece by the five-point rule.
Expected IntegratedPointLoads(float L, std::int32_t K, double W1, double W2, double x1, double x2, float RLEN1,
                              float RLEN2) {
  const double e1 = static_cast<double>(RLEN1) * L, z2 = L - static_cast<double>(RLEN2) * L;
  std::vector<double> cuts{x1};
  for (const double cut : {e1, z2}) {
    if (cut > x1 && cut < x2) cuts.push_back(cut);
  }
  cuts.push_back(x2);
  std::sort(cuts.begin(), cuts.end());
  Expected sum{0, 0, 0, 0};
  for (std::size_t piece = 0; piece + 1 < cuts.size(); ++piece) {
    const double lo = cuts[piece], hi = cuts[piece + 1], half = (hi - lo) / 2;
    for (int n = 0; n < 5; ++n) {
      const double x = lo + half * (1.0 + kNodes[n]);
      const double w = W1 + (W2 - W1) * (x - x1) / (x2 - x1);
      const EndLoads R = PointLoadEndLoads(L, K, 1.0f, static_cast<float>(x / L), RLEN1, RLEN2);
      const double f = kWeights[n] * half * w;
      sum.R1 += f * R.R1, sum.R2 += f * R.R2, sum.R3 += f * R.R3, sum.R4 += f * R.R4;
    }
  }
  return sum;
}

// Over random members and loads: with both ends held, zones included, and
// in the released cases without zones, the closed forms give the integral
// of the point-load end loads, to single-precision accuracy of the load's
// scale (its largest intensity over the length, and that times the length
// for the moments).
TEST(DistributedLoadEndForces, EqualsTheIntegralOfThePointLoadEndLoads) {
  std::mt19937 random(20240611);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f), intensity(-10.0f, 10.0f), length(0.5f, 500.0f),
      zone(0.0f, 0.25f);
  struct Plane {
    std::int32_t K;
    bool zones;
  };
  for (const Plane plane : {Plane{kBothEndsHeld, true}, Plane{kBothEndsHeld, false}, Plane{kEnd1Released, false},
                            Plane{kEnd2Released, false}, Plane{kBothEndsReleased, false}}) {
    for (int trial = 0; trial < 2000; ++trial) {
      const float L = length(random);
      const float RLEN1 = plane.zones ? zone(random) : 0.0f, RLEN2 = plane.zones ? zone(random) : 0.0f;
      float X1 = unit(random), X2 = unit(random);
      if (X2 < X1) std::swap(X1, X2);
      if (X2 - X1 < 1e-3f) continue;
      const bool uniform = trial % 3 == 0;
      const float W1 = intensity(random), W2 = uniform ? W1 : intensity(random);
      const EndLoads R = DistributedLoadEndLoads(L, plane.K, W1, W2, X1, X2, RLEN1, RLEN2);
      // The load's ends as the closed forms place them.
      const double x1 = static_cast<float>(static_cast<double>(X1) * L);
      const double x2 = static_cast<float>(static_cast<double>(X2) * L);
      const Expected I = IntegratedPointLoads(L, plane.K, W1, W2, x1, x2, RLEN1, RLEN2);
      const double force = 1e-6 * std::max(std::abs(W1), std::abs(W2)) * L, moment = force * L;
      const std::string what = "K " + std::to_string(plane.K) + " trial " + std::to_string(trial) + ": L " +
                               std::to_string(L) + " zones " + std::to_string(RLEN1) + " " + std::to_string(RLEN2) +
                               " load " + std::to_string(W1) + " at " + std::to_string(X1) + " to " +
                               std::to_string(W2) + " at " + std::to_string(X2);
      ASSERT_NEAR(R.R1, I.R1, force) << what;
      ASSERT_NEAR(R.R2, I.R2, force) << what;
      ASSERT_NEAR(R.R3, I.R3, moment) << what;
      ASSERT_NEAR(R.R4, I.R4, moment) << what;
    }
  }
}

}  // namespace
}  // namespace frame::loads
