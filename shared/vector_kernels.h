// The arithmetic kernels that the machine's vector lanes can speed up: the
// solver's row update, the member stiffness product and the support sums.
// Each has a plain entry, one value at a time, and may have a vector entry
// (AVX) that gives the same bits: the same operations on the same values in
// the same order, each rounded where the plain entry rounds it, and no
// exception that the plain entry would not raise.
#pragma once

#include <cstddef>
#include <cstdint>

namespace frame::kernels {

struct KernelSet {
  // Row update: to[k] = from[k] - b[k] x c, formed in double and rounded to
  // 32 bits, for k = 0 to n - 1 where use[k] is not 0.0, and to[k] =
  // from[k] elsewhere; to is from, or a place that ends before it. b holds
  // 32-bit values widened to double, so that b[k] x c is the exact product.
  // A lane the vector entry forms but does not keep raises nothing: its
  // b[k] is 0.0 or its c is a load already formed.
  void (*reduceWhere)(float* to, const float* from, const double* b, const float* use, std::int32_t n, float c);
  // The same with every lane used (no b[k] is 0.0).
  void (*reduceAll)(float* to, const float* from, const double* b, std::int32_t n, float c);
  // Member product: out (rows x 12) = a (rows x 6) x m (6 x 12), row-major,
  // each sum rounded to 32 bits after every term, the terms in the order of
  // the six columns of a; rows is a multiple of three.
  void (*memberProduct)(const float* a, std::size_t rows, const float* m, float* out);
  // One term of the support sums of n equations: s[i] = s[i] - value x
  // K[i], formed in double and rounded to 32 bits.
  void (*subtractTerms)(float* s, const float* K, std::size_t n, double value);
};

// The plain entries, which every build has and every processor runs.
const KernelSet& PlainKernels();

// The vector entries, or nullptr where the build has none (configured with
// FRAME_VECTOR_KERNELS off, or not for x86-64) or the processor lacks AVX.
const KernelSet* VectorKernels();

// The entries the programs use: the vector ones where there are any.
const KernelSet& Kernels();

}  // namespace frame::kernels
