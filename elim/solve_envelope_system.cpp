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
#include <span>

#include "elim/elimination_stage.h"
#include "shared/vector_kernels.h"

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

// The load cases solved side by side in the back substitution.
constexpr std::int32_t kSideBySide = 8;

// Back substitution of one row in Cases load cases side by side: x[k x
// stride] of case k takes the terms of the multipliers c[1] to c[R - 1]
// with x[k x stride + 1] to x[k x stride + R - 1], in column order; a
// multiplier of 0.0 adds no term. The sums stay in registers.
template <std::int32_t Cases>
void SubstituteRow(float* x, std::size_t stride, const float* c, std::int32_t R) {
  float sum[Cases];
  const float* term[Cases];
  for (std::int32_t k = 0; k < Cases; ++k) {
    term[k] = x + k * stride;
    sum[k] = term[k][0];
  }
  for (std::int32_t m = 1; m < R; ++m) {
    if (c[m] == 0.0f) continue;
#pragma GCC unroll 8
    for (std::int32_t k = 0; k < Cases; ++k) sum[k] = Reduced(sum[k], term[k][m], c[m]);
  }
  for (std::int32_t k = 0; k < Cases; ++k) x[k * stride] = sum[k];
}

// The system the phases work on: its sizes, the two files, the window, the
// row band widths and the loads.
struct EnvelopeSystem {
  std::int32_t NBAND, NEQ, NLC, NWIN;
  std::int32_t NOUT;  // the equations that leave the window, NEQ - NWIN
  DirectRecordFile& fsm;
  DirectRecordFile& stf;
  PackedWindow W;
  const std::int32_t* widths;  // RowBandWidth(i) at [i - 1]
  float* LoadArray;
  const kernels::KernelSet& kernel;

  std::int32_t RowBandWidth(std::int32_t i) const { return widths[i - 1]; }
  // P_l(i), load case l and equation i.
  float& P(std::int32_t l, std::int32_t i) const { return LoadArray[static_cast<std::size_t>(l - 1) * NEQ + (i - 1)]; }
};

// The window starts with equations 1 to NWIN, inside the band. The records
// of one column of the band, its diagonal last, follow each other in
// "KVTMP.FSM": a column is read as one run.
void FillWindow(const EnvelopeSystem& sys) {
  float column[capacity::kBand];
  for (std::int32_t j = 1; j <= sys.NWIN; ++j) {
    const std::int32_t top = std::max(1, j - sys.NBAND + 1);
    sys.fsm.readFloats(BandCoefficientRecord(top, j, sys.NBAND),
                       std::span(column, static_cast<std::size_t>(j - top + 1)));
    for (std::int32_t i = top; i <= j; ++i) sys.W.at(i, j) = column[i - top];
  }
}

// Equation I, reduced, leaves the window: its pivot and multipliers (row,
// R values) go to the file. The rows below its envelope move up as they
// are (the rows of its envelope were reduced into their new places), and
// equation I + NWIN enters at the bottom. width holds the row band widths
// from equation I on.
void ParkRowAndSlide(const EnvelopeSystem& sys, std::int32_t I, std::int32_t R, const float* row,
                     const std::int32_t* width) {
  const std::int32_t NWIN = sys.NWIN;
  sys.stf.writeFloats(FactorRowRecord(I, 1, sys.NBAND), std::span(row, static_cast<std::size_t>(R)));
  const std::int32_t entering = I + NWIN;
  // The entering column from the first new row whose envelope reaches it
  // down to its diagonal, read as one run; rows in between that it does
  // not reach still lie inside the band.
  float column[capacity::kBand];
  std::int32_t reaching = std::max(1, NWIN - sys.NBAND + 1);
  while (reaching < NWIN && width[reaching] <= NWIN - reaching) ++reaching;
  sys.fsm.readFloats(BandCoefficientRecord(I + reaching, entering, sys.NBAND),
                     std::span(column, static_cast<std::size_t>(NWIN - reaching + 1)));
  float* to = sys.W.row(1);
  for (std::int32_t r = 1; r <= NWIN - 1; ++r) {
    // Window row r + 1 follows row r, which holds NWIN - r + 1 values.
    float* const next = to + (NWIN - r + 1);
    const std::int32_t rowWidth = width[r];  // of equation I + r
    if (r + 1 > R) {
      // The diagonal moves with its row whatever the row's width: a row
      // without coefficients keeps its own zero pivot, not what the row
      // before left in its place.
      const std::int32_t kept = std::min(NWIN - r, std::max(1, rowWidth));
      std::memcpy(to, next, sizeof(float) * static_cast<std::size_t>(kept));
    }
    if (rowWidth > NWIN - r) to[NWIN - r] = column[r - reaching];
    to = next;
  }
  sys.W.at(NWIN, NWIN) = column[NWIN - reaching];
}

// Forward elimination of every equation and its loads, the window sliding
// down the system while equations leave it; the last equation's loads are
// divided by its pivot. Returns the number of equations that left the
// window.
std::int32_t EliminateWithSlide(const EnvelopeSystem& sys) {
  const std::int32_t NWIN = sys.NWIN;
  const PackedWindow& W = sys.W;
  const kernels::KernelSet& kernel = sys.kernel;
  // s equations have left the window.
  std::int32_t s = 0;
  for (std::int32_t I = 1; I <= sys.NEQ - 1; ++I) {
    const std::int32_t p = I - s;
    const std::int32_t R = sys.RowBandWidth(I);
    // While the window slides, equation I leaves it from its first row after
    // this pivot, and every later row moves up by one. Each target row is
    // reduced straight into its place after the move.
    const bool slides = I <= sys.NOUT;
    // The pivot row, apart from the window: d, then the coefficients, which
    // the multipliers replace target by target. Widened once for the updates.
    float row[capacity::kBand];
    double coefficient[capacity::kBand];
    // The diagonal is the pivot whatever the row's width.
    std::memcpy(row, W.row(p), sizeof(float) * static_cast<std::size_t>(std::max(1, R)));
    std::int32_t lastZero = 0;
    for (std::int32_t q = 0; q < R; ++q) {
      coefficient[q] = row[q];
      if (row[q] == 0.0f) lastZero = q;
    }
    const float d = row[0];
    // Target equation I + m - 1 takes multiplier[m - 2] when used[m - 2].
    double multiplier[capacity::kBand];
    float used[capacity::kBand];
    // The row widths from equation I on, and the window rows walked down
    // from the pivot: from is the target's row, length the length of the
    // row before it.
    const std::int32_t* const width = sys.widths + (I - 1);
    float* from = W.row(p);
    std::int32_t length = NWIN - p + 1;
    for (std::int32_t m = 2; m <= R; ++m) {
      float* const above = from;
      from += length--;
      float* const to = slides ? above : from;
      const float a = row[m - 1];
      multiplier[m - 2] = 0.0;
      used[m - 2] = 0.0f;
      std::int32_t reduced = 0;
      if (a != 0.0f) {
        const float c = Quotient(a, d);
        // Columns I + m - 1 to I + R - 1 of the target row, its diagonal
        // first; the pivot row's exact zeros change nothing.
        reduced = R - m + 1;
        if (lastZero < m - 1) {
          kernel.reduceAll(to, from, coefficient + (m - 1), reduced, c);
        } else {
          kernel.reduceWhere(to, from, coefficient + (m - 1), row + (m - 1), reduced, c);
        }
        row[m - 1] = c;
        multiplier[m - 2] = c;
        used[m - 2] = 1.0f;
      }
      if (slides) {
        const std::int32_t kept = std::min(NWIN - (m - 1), std::max(1, width[m - 1]));
        if (kept > reduced) std::memmove(to + reduced, from + reduced, sizeof(float) * (kept - reduced));
      }
    }
    // Each load case's targets, after the rows: no row update reads a load.
    for (std::int32_t l = 1; l <= sys.NLC; ++l) {
      kernel.reduceWhere(&sys.P(l, I + 1), &sys.P(l, I + 1), multiplier, used, R - 1, sys.P(l, I));
    }
    for (std::int32_t l = 1; l <= sys.NLC; ++l) sys.P(l, I) = Quotient(sys.P(l, I), d);

    if (!slides) {
      std::memcpy(W.row(p), row, sizeof(float) * static_cast<std::size_t>(R));
      continue;
    }
    ParkRowAndSlide(sys, I, R, row, width);
    ++s;
  }

  const float last = W.at(NWIN, NWIN);
  for (std::int32_t l = 1; l <= sys.NLC; ++l) sys.P(l, sys.NEQ) = Quotient(sys.P(l, sys.NEQ), last);
  return s;
}

// Back substitution: row I of every load case takes the terms of its
// multipliers in column order, the load cases side by side; first over the
// rows still in the window (s equations having left it), then over the rows
// parked in the file, each multiplier read once.
void SubstituteBack(const EnvelopeSystem& sys, std::int32_t s) {
  auto substitute = [&sys](std::int32_t I, const float* c) {
    const std::int32_t R = sys.RowBandWidth(I);
    for (std::int32_t first = 1; first <= sys.NLC; first += kSideBySide) {
      float* const x = &sys.P(first, I);
      const auto stride = static_cast<std::size_t>(sys.NEQ);
      switch (std::min(kSideBySide, sys.NLC - first + 1)) {
        case 1: SubstituteRow<1>(x, stride, c, R); break;
        case 2: SubstituteRow<2>(x, stride, c, R); break;
        case 3: SubstituteRow<3>(x, stride, c, R); break;
        case 4: SubstituteRow<4>(x, stride, c, R); break;
        case 5: SubstituteRow<5>(x, stride, c, R); break;
        case 6: SubstituteRow<6>(x, stride, c, R); break;
        case 7: SubstituteRow<7>(x, stride, c, R); break;
        default: SubstituteRow<8>(x, stride, c, R); break;
      }
    }
  };
  for (std::int32_t I = sys.NEQ - 1; I >= sys.NEQ - sys.NWIN + 1; --I) substitute(I, sys.W.row(I - s));
  float multipliers[capacity::kBand];
  for (std::int32_t I = sys.NOUT; I >= 1; --I) {
    const std::int32_t R = sys.RowBandWidth(I);
    if (R >= 2)
      sys.stf.readFloats(FactorRowRecord(I, 2, sys.NBAND), std::span(multipliers + 1, static_cast<std::size_t>(R - 1)));
    substitute(I, multipliers);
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

  const EnvelopeSystem sys{.NBAND = NBAND,
                           .NEQ = NEQ,
                           .NLC = NLC,
                           .NWIN = NWIN,
                           .NOUT = NEQ - NWIN,
                           .fsm = units.direct(kBandUnit),
                           .stf = units.direct(kFactorUnit),
                           .W = PackedWindow(stage.ActiveWindow.data(), NWIN),
                           .widths = stage.RowBandWidth.data(),
                           .LoadArray = stage.LoadArray.data(),
                           .kernel = kernels::Kernels()};
  FillWindow(sys);
  const std::int32_t s = EliminateWithSlide(sys);
  SubstituteBack(sys, s);
}

}  // namespace frame::elim
