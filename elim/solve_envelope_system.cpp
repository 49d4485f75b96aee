// The out-of-core envelope solver: Gauss elimination without pivoting inside
// each row's envelope, the band read through a window of at most 178
// equations that slides down the system, finished rows parked in
// "KVTMP.STF", and back substitution from the window and then the file.
//
// Every value is stored as a 32-bit float: an update a - b x c is formed in
// double and rounded once as it is stored, a quotient is rounded as it is
// stored. Exact zeros cost no arithmetic and change nothing.
#include <algorithm>
#include <cstring>

#include "elim/elimination_stage.h"

namespace frame::elim {

namespace {

constexpr int kBandUnit = 4;
constexpr int kFactorUnit = 6;

// The packed upper triangle of the window: window row r holds the columns
// r to NWIN, one after the other, rows one after the other.
class PackedWindow {
 public:
  PackedWindow(float* positions, std::int32_t NWIN) : W_(positions), NWIN_(NWIN) {}

  // The diagonal of window row r; the row's column r + k is at [k].
  float* row(std::int32_t r) const {
    const std::int64_t off = static_cast<std::int64_t>(r - 1) * NWIN_ - static_cast<std::int64_t>(r) * (r - 1) / 2;
    return W_ + off + r - 1;
  }
  float& at(std::int32_t r, std::int32_t c) const { return row(r)[c - r]; }

 private:
  float* W_;
  std::int32_t NWIN_;
};

float Reduced(float a, float b, float c) {
  return static_cast<float>(static_cast<double>(a) - static_cast<double>(b) * static_cast<double>(c));
}

float Quotient(float a, float d) { return static_cast<float>(static_cast<double>(a) / static_cast<double>(d)); }

// target[k] = target[k] - pivot[k] x c for k = 0 to n - 1, where pivot[k]
// is not 0.0. The reduced value is formed in every lane and kept only where
// the pivot row holds a coefficient; in the others it is target[k] itself,
// as c is finite, so no lane can raise a flag that the skip would not.
__attribute__((target_clones("avx2", "default"))) void ReduceRow(float* target, const float* pivot, std::int32_t n,
                                                                 float c) {
  const double cd = c;
  for (std::int32_t k = 0; k < n; ++k) {
    const float b = pivot[k];
    const float reduced = static_cast<float>(static_cast<double>(target[k]) - static_cast<double>(b) * cd);
    target[k] = b != 0.0f ? reduced : target[k];
  }
}

}  // namespace

void SolveEnvelopeSystem(EliminationStage& stage, std::int32_t NBAND, std::int32_t NEQ, std::int32_t NLC,
                         std::int32_t NWIN) {
  FileUnit& units = stage.units;
  units.open(kBandUnit, kBandFile, OpenStatus::Unknown, FileKind::Direct, kCoefficientRecordLength);
  units.open(kFactorUnit, kFactorRowFile, OpenStatus::New, FileKind::Direct, kFactorRowRecordLength);
  // No free equation: nothing to factor and no displacement to find.
  if (NEQ <= 0) return;

  DirectRecordFile& fsm = units.direct(kBandUnit);
  DirectRecordFile& stf = units.direct(kFactorUnit);
  const PackedWindow W(stage.ActiveWindow.data(), NWIN);
  auto RowBandWidth = [&stage](std::int32_t i) { return stage.RowBandWidth[static_cast<std::size_t>(i - 1)]; };
  float* const LoadArray = stage.LoadArray.data();
  // P_l(i), load case l and equation i.
  auto P = [LoadArray, NEQ](std::int32_t l, std::int32_t i) -> float& {
    return LoadArray[static_cast<std::size_t>(l - 1) * NEQ + (i - 1)];
  };
  const std::int32_t NOUT = NEQ - NWIN;

  // The window starts with equations 1 to NWIN, inside the band.
  for (std::int32_t j = 1; j <= NWIN; ++j) {
    for (std::int32_t i = std::max(1, j - NBAND + 1); i <= j; ++i) {
      W.at(i, j) = fsm.readFloat(BandCoefficientRecord(i, j, NBAND));
    }
  }

  // Forward elimination; s equations have left the window.
  std::int32_t s = 0;
  for (std::int32_t I = 1; I <= NEQ - 1; ++I) {
    const std::int32_t p = I - s;
    float* const pivot = W.row(p);
    const float d = pivot[0];
    const std::int32_t R = RowBandWidth(I);
    for (std::int32_t m = 2; m <= R; ++m) {
      const std::int32_t K = I + m - 1;
      const float a = pivot[m - 1];
      if (a == 0.0f) continue;
      const float c = Quotient(a, d);
      // Columns K to I + R - 1 of the target row, the diagonal first.
      ReduceRow(W.row(p + m - 1), pivot + (m - 1), R - m + 1, c);
      pivot[m - 1] = c;
      for (std::int32_t l = 1; l <= NLC; ++l) P(l, K) = Reduced(P(l, K), P(l, I), c);
    }
    for (std::int32_t l = 1; l <= NLC; ++l) P(l, I) = Quotient(P(l, I), d);

    if (I > NOUT) continue;
    // Equation I leaves the window from its first row: its pivot and
    // multipliers go to the file, every later row moves up by one, and the
    // equation I + NWIN enters at the bottom.
    for (std::int32_t m = 1; m <= R; ++m) stf.writeFloat(FactorRowRecord(I, m, NBAND), pivot[m - 1]);
    const std::int32_t entering = I + NWIN;
    for (std::int32_t r = 1; r <= NWIN - 1; ++r) {
      const std::int32_t G = I + r;
      const std::int32_t width = RowBandWidth(G);
      // The diagonal moves with its row whatever the row's width: a row
      // without coefficients keeps its own zero pivot, not what the row
      // before left in its place.
      const std::int32_t kept = std::min(NWIN - r, std::max(1, width));
      float* const to = W.row(r);
      std::memcpy(to, W.row(r + 1), sizeof(float) * static_cast<std::size_t>(kept));
      if (width > NWIN - r) to[NWIN - r] = fsm.readFloat(BandCoefficientRecord(G, entering, NBAND));
    }
    W.at(NWIN, NWIN) = fsm.readFloat(BandCoefficientRecord(entering, entering, NBAND));
    ++s;
  }

  const float last = W.at(NWIN, NWIN);
  for (std::int32_t l = 1; l <= NLC; ++l) P(l, NEQ) = Quotient(P(l, NEQ), last);

  // Back substitution over the rows still in the window.
  for (std::int32_t I = NEQ - 1; I >= NEQ - NWIN + 1; --I) {
    const float* const row = W.row(I - s);
    for (std::int32_t m = 2; m <= RowBandWidth(I); ++m) {
      const float c = row[m - 1];
      if (c == 0.0f) continue;
      for (std::int32_t l = 1; l <= NLC; ++l) P(l, I) = Reduced(P(l, I), P(l, I + m - 1), c);
    }
  }
  // Then over the rows parked in the file, each multiplier read once.
  float multipliers[kMaxBand];
  for (std::int32_t I = NOUT; I >= 1; --I) {
    const std::int32_t R = RowBandWidth(I);
    for (std::int32_t m = 2; m <= R; ++m) multipliers[m - 1] = stf.readFloat(FactorRowRecord(I, m, NBAND));
    for (std::int32_t m = 2; m <= R; ++m) {
      const float c = multipliers[m - 1];
      if (c == 0.0f) continue;
      for (std::int32_t l = 1; l <= NLC; ++l) P(l, I) = Reduced(P(l, I), P(l, I + m - 1), c);
    }
  }
}

}  // namespace frame::elim
