// Helpers for the solver's tests: symmetric envelope systems, the scratch
// files that the earlier stages would leave for them, two independent
// solutions (the same elimination held wholly in memory, and a dense solve
// in double precision), and the solver's files read back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "shared/elim_records.h"
#include "shared/loads_records.h"
#include "shared/stiff_records.h"
#include "tests/support/scratch_support.h"
#include "tests/support/test_support.h"

namespace frame::test_support {

// A symmetric system of NEQ free equations given by its upper envelope:
// row i holds columns i to i + width[i] - 1.
struct EnvelopeSystem {
  std::int32_t NEQ = 0, NBAND = 0;
  std::vector<std::int32_t> width;  // by equation, from index 0
  std::vector<float> upper;         // K(i, j), i <= j, at (i - 1) x NEQ + j - 1

  EnvelopeSystem(std::int32_t neq, std::int32_t nband)
      : NEQ(neq),
        NBAND(nband),
        width(static_cast<std::size_t>(neq), 0),
        upper(static_cast<std::size_t>(neq) * static_cast<std::size_t>(neq), 0.0f) {}
  float& K(std::int32_t i, std::int32_t j) {
    return upper[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(NEQ) + static_cast<std::size_t>(j - 1)];
  }
  float K(std::int32_t i, std::int32_t j) const { return const_cast<EnvelopeSystem*>(this)->K(i, j); }
  std::int32_t& RowBandWidth(std::int32_t i) { return width[static_cast<std::size_t>(i - 1)]; }
  std::int32_t RowBandWidth(std::int32_t i) const { return width[static_cast<std::size_t>(i - 1)]; }
};

// Closes the envelope downwards: no row ends before the row above it.
inline void CloseEnvelope(EnvelopeSystem& system) {
  for (std::int32_t i = 1; i <= system.NEQ; ++i) {
    for (std::int32_t j = 1; j < system.RowBandWidth(i); ++j) {
      system.RowBandWidth(i + j) = std::max(system.RowBandWidth(i + j), system.RowBandWidth(i) - j);
    }
  }
}

// A random positive definite system: widths drawn up to the band and then
// closed, coefficients in (-1, 1) with a share of exact zeros inside the
// envelopes, the diagonal dominant. The band's full width is reached by
// row 1.
inline EnvelopeSystem RandomEnvelopeSystem(unsigned seed, std::int32_t NEQ, std::int32_t NBAND,
                                           double zeroShare = 0.15) {
  std::mt19937 random(seed);
  EnvelopeSystem system(NEQ, NBAND);
  for (std::int32_t i = 1; i <= NEQ; ++i) {
    const std::int32_t widest = std::min(NBAND, NEQ - i + 1);
    system.RowBandWidth(i) = std::uniform_int_distribution<std::int32_t>(1, widest)(random);
  }
  system.RowBandWidth(1) = std::min(NBAND, NEQ);
  CloseEnvelope(system);
  std::uniform_real_distribution<double> value(-1.0, 1.0), share(0.0, 1.0);
  std::vector<double> offDiagonal(static_cast<std::size_t>(NEQ), 0.0);
  for (std::int32_t i = 1; i <= NEQ; ++i) {
    for (std::int32_t j = i + 1; j < i + system.RowBandWidth(i); ++j) {
      const float k = share(random) < zeroShare ? 0.0f : static_cast<float>(value(random));
      system.K(i, j) = k;
      offDiagonal[static_cast<std::size_t>(i - 1)] += std::fabs(k);
      offDiagonal[static_cast<std::size_t>(j - 1)] += std::fabs(k);
    }
  }
  for (std::int32_t i = 1; i <= NEQ; ++i) {
    system.K(i, i) = static_cast<float>(1.0 + offDiagonal[static_cast<std::size_t>(i - 1)] + share(random));
  }
  return system;
}

// Load vectors by case, equation 1 to NEQ.
using LoadCases = std::vector<std::vector<float>>;

inline LoadCases RandomLoads(unsigned seed, std::int32_t NEQ, std::int32_t NLC) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> value(-100.0, 100.0);
  LoadCases loads(static_cast<std::size_t>(NLC), std::vector<float>(static_cast<std::size_t>(NEQ)));
  for (auto& loadCase : loads)
    for (float& p : loadCase) p = static_cast<float>(value(random));
  return loads;
}

// "KVTMP.G2" with the counts the solver reads; the rest as the stiffness
// stage would set them.
inline void WriteAnalysisCounts(std::int32_t NTOT, std::int32_t NBAND, std::int32_t NLC, std::int32_t NEQ) {
  const AnalysisCountsRecord counts{NTOT, NBAND * NEQ,           NBAND,   NTOT + 1, NLC, NEQ,
                                    1,    NBAND <= 126 ? -1 : 1, NEQ + 1, 0,        0,   0.5f};
  WriteScratchRecords(kAnalysisCountsFile, std::vector{counts});
}

inline void WriteRowBandWidths(const std::vector<RowBandWidthRecord>& widths) {
  WriteScratchRecords(kRowBandWidthFile, widths);
}

// "KVTMP.FSM": every record of the band, 0.0 where no coefficient stands.
inline void WriteBand(const EnvelopeSystem& system) {
  QuietUnits quiet;
  quiet.units.open(1, kBandFile, OpenStatus::New, FileKind::Direct, kCoefficientRecordLength);
  DirectRecordFile& fsm = quiet.units.direct(1);
  for (std::int64_t r = 1; r <= static_cast<std::int64_t>(system.NBAND) * system.NEQ; ++r) fsm.writeFloat(r, 0.0f);
  for (std::int32_t j = 1; j <= system.NEQ; ++j) {
    for (std::int32_t i = std::max(1, j - system.NBAND + 1); i <= j; ++i) {
      fsm.writeFloat(BandCoefficientRecord(i, j, system.NBAND), system.K(i, j));
    }
  }
}

// "KVTMP.PLD": per case the NEQ free loads, then NTOT - NEQ further loads
// and the six totals, all given the value filler (which the solver skips).
inline void WriteLoadVectors(std::int32_t NTOT, const LoadCases& loads, float filler = 7777.0f) {
  QuietUnits quiet;
  quiet.units.open(1, kLoadVectorFile, OpenStatus::New, FileKind::Unformatted);
  ScratchRecordFile& pld = quiet.units.scratch(1);
  for (const auto& loadCase : loads) {
    for (const LoadVectorRecord p : loadCase) WriteRecord(pld, p);
    for (std::size_t k = loadCase.size(); k < static_cast<std::size_t>(NTOT + kLoadTotals); ++k) {
      WriteRecord(pld, filler);
    }
  }
}

// All four input files of the solver for a system and its loads.
inline void WriteSolverInput(const EnvelopeSystem& system, const LoadCases& loads, std::int32_t NTOT = -1) {
  if (NTOT < 0) NTOT = system.NEQ;
  WriteAnalysisCounts(NTOT, system.NBAND, static_cast<std::int32_t>(loads.size()), system.NEQ);
  WriteRowBandWidths(system.width);
  WriteBand(system);
  WriteLoadVectors(NTOT, loads);
}

// The elimination of the solver with every equation held in a full matrix:
// the same operations in the same order, with nothing moved. Returns the
// displacements by case; the factor (pivots on the diagonal, multipliers
// right of it) is left in factor when it is given. With skipZeros false
// every update inside the envelopes is carried out, exact zeros included.
inline LoadCases InMemoryElimination(const EnvelopeSystem& system, LoadCases P, EnvelopeSystem* factor = nullptr,
                                     bool skipZeros = true) {
  EnvelopeSystem A = system;
  const std::int32_t NEQ = A.NEQ;
  auto reduced = [](float a, float b, float c) {
    return static_cast<float>(static_cast<double>(a) - static_cast<double>(b) * static_cast<double>(c));
  };
  auto p = [&P](std::size_t l, std::int32_t i) -> float& { return P[l][static_cast<std::size_t>(i - 1)]; };
  for (std::int32_t I = 1; I < NEQ; ++I) {
    const float d = A.K(I, I);
    const std::int32_t R = A.RowBandWidth(I);
    for (std::int32_t m = 2; m <= R; ++m) {
      const std::int32_t K = I + m - 1;
      const float a = A.K(I, K);
      if (a == 0.0f && skipZeros) continue;
      const float c = static_cast<float>(static_cast<double>(a) / static_cast<double>(d));
      for (std::int32_t J = K; J <= I + R - 1; ++J) {
        if (A.K(I, J) != 0.0f || !skipZeros) A.K(K, J) = reduced(A.K(K, J), A.K(I, J), c);
      }
      A.K(I, K) = c;
      for (std::size_t l = 0; l < P.size(); ++l) p(l, K) = reduced(p(l, K), p(l, I), c);
    }
    for (std::size_t l = 0; l < P.size(); ++l) p(l, I) = static_cast<float>(double(p(l, I)) / double(d));
  }
  for (std::size_t l = 0; l < P.size(); ++l) p(l, NEQ) = static_cast<float>(double(p(l, NEQ)) / double(A.K(NEQ, NEQ)));
  for (std::int32_t I = NEQ - 1; I >= 1; --I) {
    for (std::int32_t m = 2; m <= A.RowBandWidth(I); ++m) {
      const float c = A.K(I, I + m - 1);
      if (c == 0.0f && skipZeros) continue;
      for (std::size_t l = 0; l < P.size(); ++l) p(l, I) = reduced(p(l, I), p(l, I + m - 1), c);
    }
  }
  if (factor != nullptr) *factor = A;
  return P;
}

// The system solved in double precision by Gauss elimination of the full
// symmetric matrix with partial pivoting.
inline std::vector<std::vector<double>> DenseSolve(const EnvelopeSystem& system, const LoadCases& loads) {
  const std::size_t n = static_cast<std::size_t>(system.NEQ);
  std::vector<std::vector<double>> a(n, std::vector<double>(n + loads.size(), 0.0));
  for (std::int32_t i = 1; i <= system.NEQ; ++i) {
    for (std::int32_t j = i; j < i + system.RowBandWidth(i) || j == i; ++j) {
      a[i - 1][j - 1] = a[j - 1][i - 1] = system.K(i, j);
    }
    for (std::size_t l = 0; l < loads.size(); ++l) a[i - 1][n + l] = loads[l][i - 1];
  }
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t best = k;
    for (std::size_t r = k + 1; r < n; ++r)
      if (std::fabs(a[r][k]) > std::fabs(a[best][k])) best = r;
    std::swap(a[k], a[best]);
    for (std::size_t r = k + 1; r < n; ++r) {
      const double f = a[r][k] / a[k][k];
      if (f == 0.0) continue;
      for (std::size_t c = k; c < a[r].size(); ++c) a[r][c] -= f * a[k][c];
    }
  }
  std::vector<std::vector<double>> x(loads.size(), std::vector<double>(n, 0.0));
  for (std::size_t l = 0; l < loads.size(); ++l) {
    for (std::size_t k = n; k-- > 0;) {
      double s = a[k][n + l];
      for (std::size_t c = k + 1; c < n; ++c) s -= a[k][c] * x[l][c];
      x[l][k] = s / a[k][k];
    }
  }
  return x;
}

// "KVTMP.STO" read back: exactly count values and then the end of the file.
inline std::vector<float> ReadDisplacements(std::size_t count) {
  std::vector<DisplacementRecord> values = ReadScratchRecords<DisplacementRecord>(kDisplacementFile);
  EXPECT_EQ(values.size(), count) << "KVTMP.STO does not hold " << count << " records";
  values.resize(count);
  return values;
}

// "KVTMP.STF" read back by record number.
struct FactorRows {
  QuietUnits quiet;
  FactorRows() { quiet.units.open(1, kFactorRowFile, OpenStatus::Old, FileKind::Direct, kFactorRowRecordLength); }
  float operator()(std::int64_t r) { return quiet.units.direct(1).readFloat(r); }
};

// The bits of a float, to compare values exactly (a -0.0 is not a 0.0).
inline std::uint32_t Bits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace frame::test_support
