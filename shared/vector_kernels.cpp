// The plain entries of the arithmetic kernels and the choice between them
// and the vector entries.
#include "shared/vector_kernels.h"

namespace frame::kernels {

#if defined(FRAME_VECTOR_KERNELS)
// In vector_kernels_avx.cpp, compiled for AVX function by function.
const KernelSet& AvxKernels();
#endif

namespace {

// An unused lane is still written, as a copy of from[k], so to is complete for all n. A use[k] of
// -0.0 counts as zero; a NaN counts as used.
void ReduceWhere(float* to, const float* from, const double* b, const float* use, std::int32_t n, float c) {
  for (std::int32_t k = 0; k < n; ++k) {
    to[k] = use[k] != 0.0f ? static_cast<float>(static_cast<double>(from[k]) - b[k] * c) : from[k];
  }
}

// With no test per lane, a b[k] of 0.0 against an infinite c would store NaN.
void ReduceAll(float* to, const float* from, const double* b, std::int32_t n, float c) {
  for (std::int32_t k = 0; k < n; ++k) to[k] = static_cast<float>(static_cast<double>(from[k]) - b[k] * c);
}

void MemberProduct(const float* a, std::size_t rows, const float* m, float* out) {
  for (std::size_t r = 0; r < rows; ++r) {
    float* sum = out + 12 * r;
    // Clearing here means out needs no initial values, but it must not overlap a or m, which are
    // still being read.
    for (std::size_t q = 0; q < 12; ++q) sum[q] = 0.0f;
    for (std::size_t k = 0; k < 6; ++k) {
      const double c = a[6 * r + k];
      // Storing into a float rounds after each k; a double accumulator would change the low bits.
      for (std::size_t q = 0; q < 12; ++q) sum[q] = static_cast<float>(sum[q] + c * m[12 * k + q]);
    }
  }
}

// Since value is a full double, the product may itself be rounded, unlike b[k] x c above.
void SubtractTerms(float* s, const float* K, std::size_t n, double value) {
  for (std::size_t i = 0; i < n; ++i)
    s[i] = static_cast<float>(static_cast<double>(s[i]) - value * static_cast<double>(K[i]));
}

constexpr KernelSet kPlain{
    .reduceWhere = ReduceWhere, .reduceAll = ReduceAll, .memberProduct = MemberProduct, .subtractTerms = SubtractTerms};

}  // namespace

const KernelSet& PlainKernels() { return kPlain; }

const KernelSet* VectorKernels() {
#if defined(FRAME_VECTOR_KERNELS)
  static const bool avx = [] {
    // Must precede the query below, in case a static initializer gets here before the processor
    // data is set up.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
  }();
  if (avx) return &AvxKernels();
#endif
  return nullptr;
}

const KernelSet& Kernels() {
  // Chosen once, at the first call, so a whole run uses one set.
  static const KernelSet& chosen = VectorKernels() != nullptr ? *VectorKernels() : PlainKernels();
  return chosen;
}

}  // namespace frame::kernels
