// Joint displacements with the rigid-link slaves, support reactions with
// their totals, and the load equilibrium check of one load case.
#include "forces/results_stage.h"

namespace frame::forces {

namespace {

// Printed once at the start of the listing and again after each page break, so every page of
// displacements carries the load case number.
void DisplacementHeading(ResultsStage& stage) {
  static const RecordLayout heading(
      "(/,10X,'**** JOINT DISPLACEMENTS ****',/,10X,'>> LOAD CASE NO. ',I2,'<<',/,/,15X,'JOINT',8X,'X-T',7X,'Y-T',7X,"
      "'Z-T',7X,'X-R',7X,'Y-R',7X,'Z-R',/)");
  Report(stage.units, heading, stage.loadCase);
}

// sum + a x b, the product formed without rounding, the sum rounded to 32 bits.
float AddProduct(float sum, float a, float b) {
  // Two 24-bit significands multiply to at most 48 bits, which a double holds exactly, so only the
  // addition and the final narrowing can round.
  return static_cast<float>(static_cast<double>(sum) + static_cast<double>(a) * b);
}

}  // namespace

// Linear in the rotations, so it holds for small angles. With tz = 0.01 and b lying 100 along X
// from a, the slave gains 0.01 * 100 = 1.0 in Y and nothing in X.
std::array<float, 6> SlaveDisplacements(const std::array<float, 6>& master, const std::array<float, 3>& a,
                                        const std::array<float, 3>& b) {
  const double tx = master[3], ty = master[4], tz = master[5];
  const double dx = static_cast<double>(b[0]) - a[0], dy = static_cast<double>(b[1]) - a[1],
               dz = static_cast<double>(b[2]) - a[2];
  // Copying the master first carries its three rotations over unchanged; just the translations are
  // rewritten below.
  std::array<float, 6> slave = master;
  slave[0] = static_cast<float>(master[0] + (ty * dz - tz * dy));
  slave[1] = static_cast<float>(master[1] + (tz * dx - tx * dz));
  slave[2] = static_cast<float>(master[2] + (tx * dy - ty * dx));
  return slave;
}

// Links are applied in file order on the displacements as they then stand, so a slave that is
// itself master of another link must have its own link earlier in the file. The file must be at
// its first record on entry.
void ApplyRigidLinks(ScratchRecordFile& meb, std::span<float> DISP, std::span<const std::int32_t> JEQ, std::int32_t NM,
                     std::span<const float> X, std::span<const float> Y, std::span<const float> Z, std::int32_t N99,
                     std::span<const std::int32_t> JSEQ) {
  const std::int32_t NJ = static_cast<std::int32_t>(JSEQ.size());
  auto sequenceOf = [&](std::int32_t jointIndex) {
    if (jointIndex < 1 || jointIndex > NJ) {
      throw ModelRejected(RefusalLine("KVTMP.MEB: JOINT INDEX %d IS OUTSIDE 1 TO %d", jointIndex, NJ));
    }
    return JSEQ[jointIndex - 1];
  };
  auto disp = [&](std::int32_t s, std::int32_t d) -> float& { return DISP[JEQ[6 * (s - 1) + d - 1] - 1]; };
  std::int32_t links = 0;
  // Reading stops once N99 links have been found, and with N99 = 0 no record is read.
  for (std::int32_t m = 1; m <= NM && links < N99; ++m) {
    MemberGeometryRecord member;
    ReadRecord(meb, member);
    if (member.MSEC != kRigidLinkSection) continue;
    ++links;
    // End A of a link is the master and end B the slave whose six values are overwritten.
    const std::int32_t a = sequenceOf(member.MJA), b = sequenceOf(member.MJB);
    std::array<float, 6> master;
    for (std::int32_t d = 1; d <= 6; ++d) master[d - 1] = disp(a, d);
    const std::array<float, 6> slave =
        SlaveDisplacements(master, {X[a - 1], Y[a - 1], Z[a - 1]}, {X[b - 1], Y[b - 1], Z[b - 1]});
    for (std::int32_t d = 1; d <= 6; ++d) disp(b, d) = slave[d - 1];
  }
  // The loop may stop partway through the file, so the rewind is what lets the next reader start
  // at the first member.
  meb.rewind();
}

void ReportDisplacements(ResultsStage& stage) {
  FileUnit& units = stage.units;
  static const RecordLayout jointLine("(14X,I5,4X,3F10.4,3F10.5,/)");
  StartNewPage(units, stage.pages);
  DisplacementHeading(stage);
  for (std::int32_t s = 1; s <= stage.size.NJ; ++s) {
    float u[6];
    for (std::int32_t d = 1; d <= 6; ++d) u[d - 1] = stage.DISP[stage.equation(s, d) - 1];
    if (BreakFullPage(units, stage.pages, kFullResultPage)) DisplacementHeading(stage);
    Report(units, jointLine, stage.NODEID[s - 1], u[0], u[1], u[2], u[3], u[4], u[5]);
    // The layout ends in a slash, so each joint takes its own line and a blank one.
    stage.pages.LINE += 2;
  }
}

// Each restrained equation i, from IR0 to NTOT, gets minus its load, plus its stiffness row times
// the displacements, plus the support load where there is one. The result replaces the load in
// RLOAD, so a second call without reloading the vector would start from reactions instead of
// loads.
void ComputeReactions(ResultsStage& stage) {
  FileUnit& units = stage.units;
  static const RecordLayout heading(
      "(/,10X,'**** SUPPORT REACTIONS ****',/,10X,'>> LOAD CASE NO. ',I2,'<<',/,/,11X,'NODE',7X,13('*'),' FORCES ',"
      "13('*'),2X,13('*'),' MOMENTS',13('*'),/,10X,'NUMBER',10X,'X',11X,'Y',11X,'Z',11X,'X',11X,'Y',11X,'Z',/)");
  static const RecordLayout jointLine("(10X,I5,2X,6F12.3,/)");
  const AnalysisCountsRecord& c = stage.counts;
  const std::int32_t NTOT = c.NTOT, IR0 = c.IR0;
  const bool prescribed = c.IFLAG0 != 1;

  StartNewPage(units, stage.pages);
  if (prescribed) {
    units.open(kStiffnessRowUnit, kSupportLoadFile, OpenStatus::Unknown, FileKind::Unformatted);
    SupportLoadRecord skipped;
    // The file has one record per equation from 1 on. With IR0 = 7, six are skipped so that the
    // first read in the loop below belongs to equation 7.
    for (std::int32_t e = 1; e < IR0; ++e) ReadRecord(units.scratch(kStiffnessRowUnit), skipped);
  }
  units.open(kEndForceUnit, kSupportColumnRangeFile, OpenStatus::Unknown, FileKind::Unformatted);
  stage.RTOT = {};
  Report(units, heading, stage.loadCase);

  DirectRecordFile& smr = units.direct(kGeometryUnit);
  std::vector<float>& DISP = stage.DISP;
  for (std::int32_t i = IR0; i <= NTOT; ++i) {
    SupportColumnRange range;
    ReadRecord(units.scratch(kEndForceUnit), range);
    float& reaction = stage.RLOAD[i - 1];
    reaction = -reaction;
    // Rows are stored one after another, NTOT values each, starting with row IR0. With NTOT = 10,
    // IR0 = 7 and i = 8 the base is 10, so column 3 is record 13.
    const std::int64_t base = static_cast<std::int64_t>(NTOT) * (i - IR0);
    // A JCMAX of zero marks a row with no column range to add.
    if (range.JCMAX != 0) {
      if (range.JCMIN < 1 || range.JCMAX > NTOT) {
        throw ModelRejected(
            RefusalLine("KVTMP.RMP: COLUMN RANGE %d TO %d IS OUTSIDE 1 TO %d", range.JCMIN, range.JCMAX, NTOT));
      }
      for (std::int32_t q = range.JCMIN; q <= range.JCMAX; ++q) {
        reaction = AddProduct(reaction, DISP[q - 1], smr.readFloat(base + q));
      }
    }
    for (std::int32_t q = IR0; q <= NTOT; ++q) {
      // A zero displacement contributes nothing, so its coefficient is not read from the file.
      if (DISP[q - 1] != 0.0f) reaction = AddProduct(reaction, DISP[q - 1], smr.readFloat(base + q));
    }
    if (prescribed) {
      SupportLoadRecord PDLOAD;
      ReadRecord(units.scratch(kStiffnessRowUnit), PDLOAD);
      reaction = static_cast<float>(static_cast<double>(reaction) + PDLOAD);
    }
  }
  units.close(kEndForceUnit);

  std::array<float, 6>& RTOT = stage.RTOT;
  for (std::int32_t s = 1; s <= stage.size.NJ; ++s) {
    std::array<float, 6> RJ{};
    bool supported = false;
    for (std::int32_t d = 1; d <= 6; ++d) {
      const std::int32_t e = stage.equation(s, d);
      // Equations below IR0 are free; their entries in RJ stay zero, and a joint with only free
      // equations is left out of the listing and the totals.
      if (e < IR0) continue;
      supported = true;
      RJ[d - 1] = stage.RLOAD[e - 1];
    }
    if (!supported) continue;
    const double x = stage.X[s - 1], y = stage.Y[s - 1], z = stage.Z[s - 1];
    RTOT[0] = static_cast<float>(static_cast<double>(RTOT[0]) + RJ[0]);
    RTOT[1] = static_cast<float>(static_cast<double>(RTOT[1]) + RJ[1]);
    RTOT[2] = static_cast<float>(static_cast<double>(RTOT[2]) + RJ[2]);
    // Moments about the origin are the joint's own moment plus position cross force: a Y force of
    // 5 at x = 10 adds 50 to the Z total.
    RTOT[3] = static_cast<float>((y * RJ[2] - z * RJ[1]) + RTOT[3] + RJ[3]);
    RTOT[4] = static_cast<float>((z * RJ[0] - x * RJ[2]) + RTOT[4] + RJ[4]);
    RTOT[5] = static_cast<float>((x * RJ[1] - y * RJ[0]) + RTOT[5] + RJ[5]);
    Report(units, jointLine, stage.NODEID[s - 1], RJ[0], RJ[1], RJ[2], RJ[3], RJ[4], RJ[5]);
    stage.pages.LINE += 2;
  }
}

// Needs RTOT from ComputeReactions and PTOT of the same load case. Reactions oppose the loads, so
// applied 100 against reaction -100 sums to 0, and what remains shows the imbalance, rounding
// included.
void ReportEquilibrium(ResultsStage& stage) {
  FileUnit& units = stage.units;
  static const RecordLayout heading(
      "(/,10X,'**** LOAD EQUILIBRIUM CHECK ****',/,10X,'>> LOAD CASE  NO. ',I2,'<<',/,/,25X,13('*'),' FORCES ',"
      "13('*'),2X,13('*'),' MOMENTS',13('*'),/,18X,2(11X,'X',11X,'Y',11X,'Z'),/)");
  static const RecordLayout reactions("(8X,'REACTIONS',4X,6(F12.3),/)");
  static const RecordLayout applied("(8X,'APPLIED LOADS',6(F12.3),/)");
  static const RecordLayout summation("(8X,'SUMMATION',4X,6(F12.3),/)");
  // The heading follows whether or not a new page was started, since this block opens its own
  // section.
  BreakFullPage(units, stage.pages, kFullPageBeforeEquilibrium);
  Report(units, heading, stage.loadCase);
  const std::array<float, 6>& R = stage.RTOT;
  const std::array<float, 6>& P = stage.PTOT;
  Report(units, reactions, R[0], R[1], R[2], R[3], R[4], R[5]);
  Report(units, applied, P[0], P[1], P[2], P[3], P[4], P[5]);
  std::array<float, 6> sum;
  for (std::size_t k = 0; k < 6; ++k) sum[k] = R[k] + P[k];
  Report(units, summation, sum[0], sum[1], sum[2], sum[3], sum[4], sum[5]);
}

}  // namespace frame::forces
