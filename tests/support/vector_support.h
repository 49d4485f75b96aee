// Three-vectors in double precision for the tests' independent geometry.
#pragma once

#include <array>
#include <cmath>

namespace frame::test_support {

using Vec3 = std::array<double, 3>;

// A point of the model (32-bit co-ordinates) as a vector.
inline Vec3 ToVec3(const std::array<float, 3>& p) { return {p[0], p[1], p[2]}; }
inline Vec3 Minus(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline double Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline double Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline Vec3 Unit(const Vec3& a) {
  const double n = Length(a);
  return {a[0] / n, a[1] / n, a[2] / n};
}

// Local axes from their definition: x from end 1 to end 2; z the part of the
// vector from end 1 to the Z-axis joint normal to x; y = z cross x.
inline std::array<Vec3, 3> AxesFromDefinition(const Vec3& end1, const Vec3& end2, const Vec3& zAxisJoint) {
  const Vec3 x = Unit(Minus(end2, end1));
  const Vec3 p = Minus(zAxisJoint, end1);
  const double along = Dot(p, x);
  const Vec3 z = Unit({p[0] - along * x[0], p[1] - along * x[1], p[2] - along * x[2]});
  return {x, Cross(z, x), z};
}

}  // namespace frame::test_support
