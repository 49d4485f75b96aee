// Rigid-link transform of one member's equation numbers and stiffness.
#include "stiff/rigid_link.h"

#include <cstddef>

namespace frame::stiff {

void RigidLinkTransform(std::int32_t m, std::span<const std::int32_t> MJA, std::span<const std::int32_t> MJB,
                        std::span<const std::int32_t> MSEC, std::span<const float> X, std::span<const float> Y,
                        std::span<const float> Z, std::span<const std::int32_t> JEQ, std::array<std::int32_t, 12>& LM,
                        Matrix12& K) {
  const std::int32_t end1 = MJA[m - 1];
  const std::int32_t end2 = MJB[m - 1];
  for (std::size_t L = 0; L < MSEC.size(); ++L) {
    if (MSEC[L] != kRigidLinkSection) continue;
    // Only the link's slave is compared: an end at a master stays as it is.
    const std::int32_t master = MJA[L];
    const std::int32_t slave = MJB[L];
    const bool hangs[2] = {end1 == slave, end2 == slave};
    if (!hangs[0] && !hangs[1]) continue;

    Matrix12 T{};
    for (int i = 0; i < 12; ++i) T[i][i] = 1.0f;
    const float dx = static_cast<float>(static_cast<double>(X[slave - 1]) - X[master - 1]);
    const float dy = static_cast<float>(static_cast<double>(Y[slave - 1]) - Y[master - 1]);
    const float dz = static_cast<float>(static_cast<double>(Z[slave - 1]) - Z[master - 1]);
    for (int k = 0; k < 2; ++k) {
      if (!hangs[k]) continue;
      const int o = 6 * k;
      for (int i = 0; i < 6; ++i) LM[o + i] = JEQ[6 * (master - 1) + i];
      // A force at the slave is the same force at the master plus the
      // moment d x force.
      T[o + 3][o + 1] = -dz;
      T[o + 3][o + 2] = dy;
      T[o + 4][o + 0] = dz;
      T[o + 4][o + 2] = -dx;
      T[o + 5][o + 0] = -dy;
      T[o + 5][o + 1] = dx;
    }

    // K = T x K x T^T in two products, each sum rounded to 32 bits per term.
    Matrix12 TK{};
    for (int i = 0; i < 12; ++i) {
      for (int j = 0; j < 12; ++j) {
        float sum = 0.0f;
        for (int k = 0; k < 12; ++k) sum = static_cast<float>(sum + static_cast<double>(T[i][k]) * K[k][j]);
        TK[i][j] = sum;
      }
    }
    for (int i = 0; i < 12; ++i) {
      for (int j = 0; j < 12; ++j) {
        float sum = 0.0f;
        for (int k = 0; k < 12; ++k) sum = static_cast<float>(sum + static_cast<double>(TK[i][k]) * T[j][k]);
        K[i][j] = sum;
      }
    }
  }
}

}  // namespace frame::stiff
