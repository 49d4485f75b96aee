// Moving the ends of a member that sit at rigid-link slaves onto the masters.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "shared/model_files.h"
#include "stiff/member_stiffness.h"

namespace frame::stiff {

// For every rigid link L (MSEC = 99, in member order) whose slave MJB(L) is an
// end of member m, gives that end the master's equation numbers and carries
// its stiffness over the rigid offset: K = T x K x T^T. Member positions m and
// joint indices count from 1 (MJA[m-1], X[j-1]); JEQ has index 6(j-1)+d.
void RigidLinkTransform(std::int32_t m, std::span<const std::int32_t> MJA, std::span<const std::int32_t> MJB,
                        std::span<const std::int32_t> MSEC, std::span<const float> X, std::span<const float> Y,
                        std::span<const float> Z, std::span<const std::int32_t> JEQ, std::array<std::int32_t, 12>& LM,
                        Matrix12& K);

}  // namespace frame::stiff
