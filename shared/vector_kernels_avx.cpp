// The vector entries of the arithmetic kernels: four double lanes of AVX.
// Every function is compiled for AVX by its own attribute, and nothing
// outside this file runs AVX code, so the program still runs on a processor
// without it (the choice is made in vector_kernels.cpp).
#include <immintrin.h>

#include "shared/vector_kernels.h"

namespace frame::kernels {

namespace {

#define FRAME_AVX __attribute__((target("avx")))

// to[k] = from[k] - b[k] x c for four lanes, in double, rounded to 32 bits.
FRAME_AVX inline __m128 Reduced4(const float* from, const double* b, __m256d c) {
  return _mm256_cvtpd_ps(_mm256_sub_pd(_mm256_cvtps_pd(_mm_loadu_ps(from)), _mm256_mul_pd(_mm256_loadu_pd(b), c)));
}

// The reduced value is formed in every lane and kept only where it is used.
FRAME_AVX void ReduceWhere(float* to, const float* from, const double* b, const float* use, std::int32_t n, float c) {
  const __m256d cv = _mm256_set1_pd(c);
  const __m128 zero = _mm_setzero_ps();
  std::int32_t k = 0;
  for (; k + 4 <= n; k += 4) {
    const __m128 reduced = Reduced4(from + k, b + k, cv);
    _mm_storeu_ps(to + k, _mm_blendv_ps(_mm_loadu_ps(from + k), reduced, _mm_cmpneq_ps(_mm_loadu_ps(use + k), zero)));
  }
  for (; k < n; ++k) {
    to[k] = use[k] != 0.0f ? static_cast<float>(static_cast<double>(from[k]) - b[k] * c) : from[k];
  }
}

FRAME_AVX void ReduceAll(float* to, const float* from, const double* b, std::int32_t n, float c) {
  const __m256d cv = _mm256_set1_pd(c);
  std::int32_t k = 0;
  for (; k + 4 <= n; k += 4) _mm_storeu_ps(to + k, Reduced4(from + k, b + k, cv));
  if (k < n && n >= 4 && to != from) {
    // The last four lanes once more, from values the stores before left as
    // they were: the lanes done twice get the same result again.
    k = n - 4;
    _mm_storeu_ps(to + k, Reduced4(from + k, b + k, cv));
    return;
  }
  for (; k < n; ++k) to[k] = static_cast<float>(static_cast<double>(from[k]) - b[k] * c);
}

// One term of four sums: sum + c x f, formed in double, rounded to 32 bits.
FRAME_AVX inline __m128 AddTerm(__m128 sum, __m256d c, __m256d f) {
  return _mm256_cvtpd_ps(_mm256_add_pd(_mm256_cvtps_pd(sum), _mm256_mul_pd(c, f)));
}

// Four columns at a time, three rows at once so that nine sums are under
// way together; each sum sees the same terms in the same order as on its
// own.
FRAME_AVX void MemberProduct(const float* a, std::size_t rows, const float* m, float* out) {
  for (std::size_t r = 0; r + 3 <= rows; r += 3) {
    __m128 s00 = _mm_setzero_ps(), s01 = s00, s02 = s00;
    __m128 s10 = s00, s11 = s00, s12 = s00;
    __m128 s20 = s00, s21 = s00, s22 = s00;
    for (std::size_t k = 0; k < 6; ++k) {
      const __m256d f0 = _mm256_cvtps_pd(_mm_loadu_ps(m + 12 * k));
      const __m256d f1 = _mm256_cvtps_pd(_mm_loadu_ps(m + 12 * k + 4));
      const __m256d f2 = _mm256_cvtps_pd(_mm_loadu_ps(m + 12 * k + 8));
      const __m256d c0 = _mm256_set1_pd(a[6 * r + k]);
      const __m256d c1 = _mm256_set1_pd(a[6 * (r + 1) + k]);
      const __m256d c2 = _mm256_set1_pd(a[6 * (r + 2) + k]);
      s00 = AddTerm(s00, c0, f0);
      s01 = AddTerm(s01, c0, f1);
      s02 = AddTerm(s02, c0, f2);
      s10 = AddTerm(s10, c1, f0);
      s11 = AddTerm(s11, c1, f1);
      s12 = AddTerm(s12, c1, f2);
      s20 = AddTerm(s20, c2, f0);
      s21 = AddTerm(s21, c2, f1);
      s22 = AddTerm(s22, c2, f2);
    }
    float* row = out + 12 * r;
    _mm_storeu_ps(row, s00);
    _mm_storeu_ps(row + 4, s01);
    _mm_storeu_ps(row + 8, s02);
    _mm_storeu_ps(row + 12, s10);
    _mm_storeu_ps(row + 16, s11);
    _mm_storeu_ps(row + 20, s12);
    _mm_storeu_ps(row + 24, s20);
    _mm_storeu_ps(row + 28, s21);
    _mm_storeu_ps(row + 32, s22);
  }
}

FRAME_AVX void SubtractTerms(float* s, const float* K, std::size_t n, double value) {
  const __m256d v = _mm256_set1_pd(value);
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m256d product = _mm256_mul_pd(v, _mm256_cvtps_pd(_mm_loadu_ps(K + i)));
    _mm_storeu_ps(s + i, _mm256_cvtpd_ps(_mm256_sub_pd(_mm256_cvtps_pd(_mm_loadu_ps(s + i)), product)));
  }
  for (; i < n; ++i) s[i] = static_cast<float>(static_cast<double>(s[i]) - value * static_cast<double>(K[i]));
}

#undef FRAME_AVX

constexpr KernelSet kAvx{
    .reduceWhere = ReduceWhere, .reduceAll = ReduceAll, .memberProduct = MemberProduct, .subtractTerms = SubtractTerms};

}  // namespace

const KernelSet& AvxKernels() { return kAvx; }

}  // namespace frame::kernels
