// End loads of point and distributed span loads, and their record.
//
// Every working value is a 32-bit float; an expression is evaluated in
// double and rounded where its value is stored. The variables below are
// doubles that hold values already rounded to 32 bits (Stored), so that the
// arithmetic between them runs in double as the expressions want.
#include "loads/end_forces.h"

#include <cmath>

#include "shared/scratch_record.h"

namespace frame::loads {

namespace {

double Stored(double value) { return static_cast<float>(value); }

double Cube(double value) { return std::pow(value, 3.0); }

EndLoads Rounded(double R1, double R2, double R3, double R4) {
  return {static_cast<float>(R1), static_cast<float>(R2), static_cast<float>(R3), static_cast<float>(R4)};
}

// The moment about joint 1 of a load running from w1 at x1 to w2 at x2:
// the integral of w(x) x over the load. Stands for resultant x centroid when
// the resultant is zero and the centroid has no meaning.
double FirstMoment(double w1, double w2, double x1, double x2) {
  return (x2 - x1) * (w1 * (x1 * 2.0 + x2) + w2 * (x1 + x2 * 2.0)) / 6.0;
}

}  // namespace

float FlexibleLength(float XL, float RLEN1, float RLEN2) {
  const double L = XL;
  const double e1 = Stored(RLEN1 * L), e2 = Stored(RLEN2 * L);
  return static_cast<float>(L - (e2 + e1));
}

float LoadedLength(float XL, float X1, float X2) {
  const double L = XL;
  return static_cast<float>(Stored(X2 * L) - Stored(X1 * L));
}

EndLoads PointLoadEndLoads(float XL, std::int32_t K, float W1, float X1, float RLEN1, float RLEN2) {
  const double L = XL, P = W1;
  const double a = Stored(X1 * L);
  const double e1 = Stored(RLEN1 * L);
  const double e2 = Stored(RLEN2 * L);
  const double Lc = Stored(L - (e1 + e2));
  const double b = Stored((1.0 - X1) * L);

  switch (K) {
    case kBothEndsHeld: {
      if (a <= e1) return Rounded(P, 0.0, P * a, 0.0);
      if (b <= e2) return Rounded(0.0, P, 0.0, -(b * P));
      // Distances of the load from the two zone boundaries.
      const double ap = Stored(a - e1);
      const double bp = Stored(Lc - ap);
      const double R2 = Stored((bp * 2.0 + Lc) * (ap * ap) * P / Cube(Lc));
      const double R1 = Stored(P - R2);
      const double R3 = Stored(R1 * e1 + bp * bp * ap * P / (Lc * Lc));
      const double R4 = Stored(-(bp * (ap * ap) * P / (Lc * Lc)) - R2 * e2);
      return Rounded(R1, R2, R3, R4);
    }
    case kEnd1Released: {
      const double R1 = Stored((L - a) * (L - a) * (L * 2.0 + a) * P / (Cube(L) * 2.0));
      const double R2 = Stored(P - R1);
      const double R4 = Stored(-((a + L) * (L - a) * a * P / (L * L * 2.0)));
      return Rounded(R1, R2, 0.0, R4);
    }
    case kEnd2Released: {
      const double R2 = Stored((L * 3.0 - a) * (a * a) * P / (Cube(L) * 2.0));
      const double R1 = Stored(P - R2);
      const double R3 = Stored((L * 2.0 - a) * (L - a) * a * P / (L * L * 2.0));
      return Rounded(R1, R2, R3, 0.0);
    }
    default:
      // Both ends free to turn (11, or any other value): a simple beam.
      return Rounded((L - a) * P / L, a * P / L, 0.0, 0.0);
  }
}

EndLoads DistributedLoadEndLoads(float XL, std::int32_t K, float W1f, float W2f, float X1, float X2, float RLEN1,
                                 float RLEN2) {
  const double W1 = W1f, W2 = W2f;
  // The working values, in the order they are formed.
  const double L = XL;
  const double e1 = Stored(RLEN1 * L), e2 = Stored(RLEN2 * L);
  const double Lc = Stored(L - (e2 + e1));
  const double x1 = Stored(X1 * L), x2 = Stored(X2 * L);
  const double c = Stored(x2 - x1);
  const double k = Stored((W2 - W1) / c);
  const double b2 = Stored(L - x2);
  const double z2 = Stored(L - e2);
  const double F1 = x1 < e1 ? 1.0 : 0.0, G1 = 1.0 - F1;  // the load begins on the end-1 zone
  const double F2 = b2 < e2 ? 1.0 : 0.0, G2 = 1.0 - F2;  // the load ends on the end-2 zone
  const double w1z = Stored(((e1 - x1) * k + W1) * F1);
  double cf = Stored(c - (e1 - x1) * F1);
  cf = Stored(cf - (x2 - z2) * F2);
  const double w2z = Stored((W2 - (x2 - z2) * k) * F2);
  const double d1 = x1 > e1 ? Stored(x1 - e1) : 0.0;
  const double d2 = b2 > e2 ? Stored(b2 - e2) : 0.0;
  const double u1 = Stored(d1 + cf / 2.0), u2 = Stored(d2 + cf / 2.0);
  const double tc2 = Stored(cf / 3.0 + d2), tc2j = Stored(tc2 + e2);
  const double tc1 = Stored(cf * 2.0 / 3.0 + d1), tc1j = Stored(tc1 + e1);
  const double wa = Stored(G1 * W1 + w1z), wb = Stored(G2 * W2 + w2z);

  switch (K) {
    case kBothEndsHeld: {
      if (x1 >= z2) {
        // Wholly on the end-2 zone: straight to joint 2 with its moment.
        const double R2 = Stored((W1 + W2) / 2.0 * (x2 - x1));
        double R4;
        if (W1 + W2 != 0.0) {
          const double g = Stored(L - x1 - (W2 * 2.0 + W1) * (x2 - x1) / ((W1 + W2) * 3.0));
          R4 = -((W1 + W2) * (x2 - x1) * g / 2.0);
        } else {
          // No resultant: only the couple of the load remains.
          R4 = FirstMoment(W1, W2, x1, x2);
        }
        return Rounded(0.0, R2, 0.0, R4);
      }
      if (x2 <= e1) {
        // Wholly on the end-1 zone: straight to joint 1 with its moment.
        const double R1 = Stored((W1 + W2) / 2.0 * (x2 - x1));
        double R3;
        if (W1 + W2 != 0.0) {
          const double g = Stored((W2 * 2.0 + W1) * (x2 - x1) / ((W1 + W2) * 3.0) + x1);
          R3 = (W1 + W2) * (x2 - x1) * g / 2.0;
        } else {
          R3 = FirstMoment(W1, W2, x1, x2);
        }
        return Rounded(R1, 0.0, R3, 0.0);
      }
      // The uniform part wa and the triangular part of slope k on the
      // flexible length, carried through the zones; the parts on the zones
      // go straight to their joints.
      const double Lc3 = Cube(Lc);
      const double S1u = Stored(((u1 * 2.0 + Lc) * (u2 * u2) * 4.0 - (d2 - d1) * cf * cf) * wa * cf / (Lc3 * 4.0));
      const double S1t =
          Stored((Cube(cf) * 56.0 - (Lc - d1 * 2.0) * cf * cf * 45.0 + (tc1 * 2.0 + Lc) * tc2 * tc2 * 270.0) * cf * cf *
                 k / (Lc3 * 540.0));
      const double R1 = Stored((W1 + wa) * (e1 - x1) * F1 / 2.0 + S1u + S1t);
      const double R2 = Stored((W2 + wb) * (x2 - z2) * F2 / 2.0 + (wa + wb) / 2.0 * cf - S1u - S1t);
      const double M1t = Stored(-(((Lc * 30.0 - d1 * 45.0 - cf * 28.0) * (cf * cf) - tc2 * tc2 * tc1 * 270.0) *
                                  (cf * cf) * k / (Lc * Lc * 540.0)));
      const double M1u =
          Stored(-((((d2 - d1) * 3.0 + Lc) * cf * cf - u2 * u2 * u1 * 24.0) * wa * cf / (Lc * Lc * 24.0)));
      const double g1r = Stored((e1 - x1) / 2.0 + x1);
      const double g1t = Stored((e1 - x1) * 2.0 / 3.0 + x1);
      const double R3 =
          Stored(((w1z - W1) * ((e1 - x1) / 2.0) * g1t + (e1 - x1) * g1r * W1) * F1 + (S1u + S1t) * e1 + M1t + M1u);
      const double M2u = Stored(S1u * Lc - wa * cf * u2 - M1u);
      const double M2t = Stored(S1t * Lc - cf * cf * k * tc2 / 2.0 - M1t);
      const double g2r = Stored(e2 - (x2 - z2) / 2.0);
      const double g2t = Stored(e2 - (x2 - z2) * 2.0 / 3.0);
      const double S2f = Stored((wa + wb) * cf / 2.0 - S1t - S1u);
      const double R4 =
          Stored(M2u - (W2 - wb) / 2.0 * (x2 - z2) * g2t * F2 - (x2 - z2) * wb * g2r * F2 - S2f * e2 + M2t);
      return Rounded(R1, R2, R3, R4);
    }
    case kEnd1Released: {
      const double Lc3 = Cube(Lc);
      const double S1u = Stored((u2 * u2 * Lc * 12.0 + cf * cf * u1 - Cube(u2) * 4.0) * cf * W1 / (Lc3 * 8.0));
      const double M2u = Stored((u2 * u2 * Lc * 12.0 + cf * cf * u1 - u2 * (Lc * Lc) * 8.0 - Cube(u2) * 4.0) * cf * W1 /
                                (Lc * Lc * 8.0));
      const double R1 = Stored(((Lc * 2.0 + tc1j) * tc2 * tc2 * 270.0 + x1 * (cf * cf) * 45.0 + Cube(cf) * 28.0) * cf *
                                   cf * k / (Lc3 * 1080.0) +
                               S1u);
      const double R2 = Stored((W2 + W1) * cf / 2.0 - R1);
      const double R4 = Stored((R1 - S1u) * Lc - R2 * e2 - cf * cf * k * tc2 / 2.0 + M2u);
      return Rounded(R1, R2, 0.0, R4);
    }
    case kEnd2Released: {
      const double Lc3 = Cube(Lc);
      const double S2u = Stored((u1 * u1 * Lc * 12.0 + cf * cf * u2 - Cube(u1) * 4.0) * cf * W1 / (Lc3 * 8.0));
      const double S1t =
          Stored((tc2j * (Lc * Lc) * 810.0 - b2 * (cf * cf) * 45.0 - Cube(cf) * 17.0 - Cube(tc2j) * 270.0) * cf * cf *
                 k / (Lc3 * 1080.0));
      const double M1u = Stored(
          -((u1 * u1 * Lc * 12.0 + cf * cf * u2 - u1 * (Lc * Lc) * 8.0 - Cube(u1) * 4.0) * cf * W1 / (Lc * Lc * 8.0)));
      const double M1t = Stored(
          -(((cf * 17.0 + b2 * 45.0) * cf * cf - (Lc + tc2j) * tc1 * tc2j * 270.0) * cf * cf * k / (Lc * Lc * 1080.0)));
      const double S1u = Stored(cf * W1 - S2u);
      const double R1 = Stored(S1u + S1t);
      const double R2 = Stored((W2 + W1) * cf / 2.0 - R1);
      const double R3 = Stored(R1 * e1 + M1u + M1t);
      return Rounded(R1, R2, R3, 0.0);
    }
    default: {
      // Both ends free to turn: a simple beam between the joints.
      const double S1u = Stored((u2 + e2) * (cf * W1) / L);
      const double R1 = Stored(cf * cf * k / 2.0 * tc2j / L + S1u);
      const double R2 = Stored((W2 + W1) / 2.0 * cf - R1);
      return Rounded(R1, R2, 0.0, 0.0);
    }
  }
}

void AccumulateFixedEndForces(DirectRecordFile& shr, std::int64_t record, const EndLoads& R, char DIR) {
  FixedEndForceRecord f;
  ReadRecord(shr, record, f);
  if (DIR == kLocalZ) {
    f.FZ1 -= R.R1;
    f.FZ2 -= R.R2;
    f.MY1 += R.R3;
    f.MY2 += R.R4;
  } else {
    f.FY1 -= R.R1;
    f.FY2 -= R.R2;
    f.MZ1 -= R.R3;
    f.MZ2 -= R.R4;
  }
  WriteRecord(shr, record, f);
}

EndLoads PointLoadEndForces(DirectRecordFile& shr, std::int64_t record, float XL, std::int32_t K, char DIR, float W1,
                            float X1, float RLEN1, float RLEN2) {
  const EndLoads R = PointLoadEndLoads(XL, K, W1, X1, RLEN1, RLEN2);
  AccumulateFixedEndForces(shr, record, R, DIR);
  return R;
}

EndLoads DistributedLoadEndForces(DirectRecordFile& shr, std::int64_t record, float XL, std::int32_t K, char DIR,
                                  float W1, float W2, float X1, float X2, float RLEN1, float RLEN2) {
  const EndLoads R = DistributedLoadEndLoads(XL, K, W1, W2, X1, X2, RLEN1, RLEN2);
  AccumulateFixedEndForces(shr, record, R, DIR);
  return R;
}

}  // namespace frame::loads
