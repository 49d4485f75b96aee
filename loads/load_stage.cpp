// The load stage driver: start-up, the load-case loop and the span loads.
#include "loads/load_stage.h"

#include <string>
#include <utility>

#include "loads/end_forces.h"
#include "loads/joint_loads.h"
#include "loads/member_loads.h"
#include "shared/loads_records.h"
#include "shared/program_stop.h"

namespace frame::loads {

namespace {

namespace mr = model_records;

// One static layout, built on the first call, serves the count records read here: titles, load
// cases and span loads. The problem size record goes through its own reader.
const RecordLayout& CountLayout() {
  static const RecordLayout layout("(8I5)");
  return layout;
}

[[noreturn]] void RefuseScratch(const std::string& line) {
  throw ModelRejected(line + ": THE SCRATCH FILES ARE NOT OF THIS MODEL");
}

// The tables read from the stiffness stage's files must fit the model: the
// equation numbers of NJ joints, and member ends at those joints. A file
// left by another model would otherwise index outside them.
void CheckTables(const LoadStage& stage) {
  // `LoadStage::joint` and `LoadStage::load` subtract 1 and index without a bounds check, so these
  // tests are what lets later code use MJA, MJB and JEQ as they stand.
  for (const MemberGeometryRecord& m : stage.members) {
    for (const std::int32_t j : {m.MJA, m.MJB}) {
      if (j < 1 || j > stage.NJ) {
        RefuseScratch("KVTMP.MEB: MEMBER " + std::to_string(m.MNO) + " ENDS AT JOINT INDEX " + std::to_string(j) +
                      " OF " + std::to_string(stage.NJ));
      }
    }
  }
  // JEQ runs joint by joint, six entries each: k = 7 is reported as DOF 8, which is DOF 2 of joint
  // 2.
  for (std::size_t k = 0; k < stage.JEQ.size(); ++k) {
    const std::int32_t e = stage.JEQ[k];
    if (e < 1 || e > stage.NTOT()) {
      RefuseScratch("KVTMP.JN: EQUATION NUMBER " + std::to_string(e) + " OF DOF " + std::to_string(k + 1) +
                    " IS OUTSIDE 1 TO " + std::to_string(stage.NTOT()));
    }
  }
}

}  // namespace

void RefuseLoad(std::int32_t c, std::string_view what, std::int32_t number, std::string_view why) {
  throw ModelRejected("LOAD CASE " + std::to_string(c) + ": " + std::string(what) + " " + std::to_string(number) +
                      ": " + std::string(why));
}

// The order of steps is fixed by the data: each count sizes the table read after it, and two units
// are used for a second file once the first is read. The tables are checked before the first load
// case indexes through them.
void ReadStageInputs(LoadStage& stage) {
  FileUnit& units = stage.units;

  const std::int32_t NTITLE = mr::ReadWith<TitleCountRecord>(units, kModelUnit, CountLayout()).NTITLE;
  // The titles are read only to move the file on to the problem size record.
  for (std::int32_t i = 0; i < NTITLE; ++i) mr::ReadTitle(units, kModelUnit);
  ProblemSize size;
  mr::ReadProblemSizeWide(units, kModelUnit, size);
  stage.NJ = size.NJ;
  stage.NM = size.NM;
  // A negative count cast to `std::size_t` would become a huge size in the `resize` calls below.
  if (stage.NJ < 0 || stage.NM < 0) {
    throw ModelRejected("KVMOD.GEN GIVES " + std::to_string(stage.NJ) + " JOINTS AND " + std::to_string(stage.NM) +
                        " MEMBERS");
  }

  ReadRecord(units.scratch(kCountsUnit), stage.counts, AnalysisCountsRecord::kCountFields);
  // JEQ and P are sized by NTOT but indexed by joint, six entries each, so the two counts must
  // agree: 4 joints need NTOT = 24.
  if (stage.NTOT() != 6 * stage.NJ) {
    RefuseScratch("KVTMP.G2 GIVES NTOT " + std::to_string(stage.NTOT()) + " FOR " + std::to_string(stage.NJ) +
                  " JOINTS");
  }

  stage.members.resize(static_cast<std::size_t>(stage.NM));
  for (MemberGeometryRecord& m : stage.members) ReadRecord(units.scratch(kGeometryUnit), m);

  units.close(kModelUnit);
  units.open(kModelUnit, kJointFile);
  stage.joints.resize(static_cast<std::size_t>(stage.NJ));
  for (JointRecord& joint : stage.joints) mr::ReadJointPosition(units, kModelUnit, joint);

  // Walking backwards lets the lowest index overwrite later duplicates. With members numbered 5,
  // 7, 5, number 5 is first mapped to index 3 and then to index 1. The joints below follow the
  // same rule.
  for (std::size_t m = stage.members.size(); m > 0; --m) {
    stage.memberByNumber[stage.members[m - 1].MNO] = static_cast<std::int32_t>(m);
  }
  for (std::size_t j = stage.joints.size(); j > 0; --j) {
    stage.jointByNumber[stage.joints[j - 1].NODEID] = static_cast<std::int32_t>(j);
  }

  units.close(kGeometryUnit);
  units.open(kGeometryUnit, kEquationNumberFile, OpenStatus::Unknown, FileKind::Unformatted);
  stage.JEQ.resize(static_cast<std::size_t>(stage.NTOT()));
  for (EquationNumberRecord& e : stage.JEQ) ReadRecord(units.scratch(kGeometryUnit), e);
  CheckTables(stage);

  // This leaves the load file at the title of the first case, where `FormLoadCase` takes over.
  stage.NLC = mr::ReadWith<LoadCaseCountRecord>(units, kLoadUnit, CountLayout()).NLC;

  // Every member's record of every case exists, all zero, before the first
  // case adds to it.
  DirectRecordFile& shr = stage.fixedEndForces();
  // Widened before multiplying, so the product is formed in 64 bits. 3 cases of 200 members give
  // 600 records.
  const std::int64_t records = static_cast<std::int64_t>(stage.NLC) * stage.NM;
  if (records > 0) shr.writeZeros(1, records);

  units.close(kModelUnit);
}

void SupportDisplacementTerms(LoadStage& stage) {
  FileUnit& units = stage.units;
  units.open(kSupportLoadUnit, kSupportLoadFile, OpenStatus::Unknown, FileKind::Unformatted);
  ScratchRecordFile& rpd = units.scratch(kSupportLoadUnit);
  // A file shorter than NTOT records leaves the rest of P at 0.0.
  try {
    // Each term replaces the value in P instead of adding to it, so this must run before any load
    // of the case is added.
    for (float& p : stage.P) ReadRecord(rpd, p);
  } catch (const RunTimeError& error) {
    if (error.code() != code::kEndOfFile) throw;
  }
  units.close(kSupportLoadUnit);
}

void SpanLoads(LoadStage& stage, std::int32_t c) {
  FileUnit& units = stage.units;
  DirectRecordFile& shr = stage.fixedEndForces();
  const std::int32_t NEL = mr::ReadWith<SpanLoadCountRecord>(units, kLoadUnit, CountLayout()).NEL;

  // The member of the previous span load of this case, reused while the
  // records name the same member.
  std::int32_t m = 0;
  MemberReleases releases;
  std::int64_t record = 0;
  for (std::int32_t n = 0; n < NEL; ++n) {
    // The values are read with the four decimals they are written with.
    SpanLoadRecord load;
    mr::Read(units, kLoadUnit, load);
    // The test for 0 comes first because `stage.member(0)` would index before the table.
    // Consecutive loads on one member skip the lookup and the checks below, which depend on the
    // member alone.
    if (m == 0 || stage.member(m).MNO != load.MNO) {
      m = stage.memberIndex(load.MNO);
      if (m == 0) RefuseLoad(c, "SPAN LOAD ON MEMBER", load.MNO, "THE MEMBER IS NOT IN KVMOD.MEM");
      const MemberGeometryRecord& member = stage.member(m);
      // A link and a spring have no span to load; zones that cover the
      // member leave no span to carry it.
      if (member.MSEC == kRigidLinkSection) {
        RefuseLoad(c, "SPAN LOAD ON MEMBER", load.MNO, "THE MEMBER IS A RIGID LINK");
      }
      if (member.XL == 0.0f) RefuseLoad(c, "SPAN LOAD ON MEMBER", load.MNO, "THE MEMBER HAS ZERO LENGTH");
      // Written as a negated comparison so that a NaN length is refused too.
      if (!(FlexibleLength(member.XL, member.RLEN1, member.RLEN2) > 0.0f)) {
        RefuseLoad(c, "SPAN LOAD ON MEMBER", load.MNO, "RIGID END ZONES LEAVE NO FLEXIBLE LENGTH");
      }
      releases = MemberReleaseAndAxes(member);
      record = FixedEndForceRecordNumber(c, stage.NM, m);
    }
    const MemberGeometryRecord& member = stage.member(m);
    // Each bending plane has its own release case. IPIN1 = 10 with IPIN2 = 1 gives ReleaseCaseT =
    // 10 and ReleaseCaseU = 1, so a local z load sees end 1 released and a local y load sees end 2
    // released.
    const std::int32_t K = load.DIR == kLocalZ ? releases.ReleaseCaseT : releases.ReleaseCaseU;

    EndLoads R;
    if (load.ITYPE == 2 || load.ITYPE == 3) {
      // A load typed from its far end is the same load: it runs from X1 to
      // X2 whichever way round the two ends were typed.
      if (load.X2 < load.X1) {
        // Each intensity must move with its position: 5 at 0.8 to 3 at 0.2 becomes 3 at 0.2 to 5
        // at 0.8.
        std::swap(load.X1, load.X2);
        std::swap(load.W1, load.W2);
      }
      if (LoadedLength(member.XL, load.X1, load.X2) == 0.0f) {
        RefuseLoad(c, "SPAN LOAD ON MEMBER", load.MNO, "THE LOAD HAS ZERO LOADED LENGTH");
      }
      R = DistributedLoadEndForces(shr, record, member.XL, K, load.DIR, load.W1, load.W2, load.X1, load.X2,
                                   member.RLEN1, member.RLEN2);
    } else {
      // Every ITYPE other than 2 and 3 lands here as a point load, and X2 and W2 are ignored.
      R = PointLoadEndForces(shr, record, member.XL, K, load.DIR, load.W1, load.X1, member.RLEN1, member.RLEN2);
    }
    // The call above has recorded the negated end loads for the member; the same R now goes to its
    // two joints, turned into global axes.
    MemberLoadVector(stage, R, load.DIR, releases.axes, member.MJA, member.MJB);
  }
}

// Sums onto PTOT, so the caller clears it first. Each moment is the joint's own moment plus
// position cross force: a force of 3 along Y at X = 2, Y = 0 adds 2 * 3 - 0 = 6 to the moment
// about Z. The products are formed in double, and each sum is rounded to float once.
void LoadTotals(LoadStage& stage) {
  std::array<float, 6>& T = stage.PTOT;
  for (std::int32_t j = 1; j <= stage.NJ; ++j) {
    const JointRecord& joint = stage.joint(j);
    const double X = joint.X, Y = joint.Y, Z = joint.Z;
    const double P1 = stage.load(j, 1), P2 = stage.load(j, 2), P3 = stage.load(j, 3);
    const double P4 = stage.load(j, 4), P5 = stage.load(j, 5), P6 = stage.load(j, 6);
    T[0] = static_cast<float>(T[0] + P1);
    T[1] = static_cast<float>(T[1] + P2);
    T[2] = static_cast<float>(T[2] + P3);
    T[3] = static_cast<float>(T[3] + ((P4 + Y * P3) - Z * P2));
    T[4] = static_cast<float>(T[4] + ((P1 * Z - P3 * X) + P5));
    T[5] = static_cast<float>(T[5] + ((P2 * X - P1 * Y) + P6));
  }
}

// The reads must follow the record order of the load file: title, gravity, joint loads, span
// loads. A step that read too few or too many records would put every later case out of place.
void FormLoadCase(LoadStage& stage, std::int32_t c) {
  FileUnit& units = stage.units;
  stage.P.assign(static_cast<std::size_t>(stage.NTOT()), 0.0f);
  if (stage.counts.IFLAG0 != 1) SupportDisplacementTerms(stage);
  stage.PTOT.fill(0.0f);

  mr::ReadTitle(units, kLoadUnit);
  GravityRecord gravity;
  mr::Read(units, kLoadUnit, gravity);
  if (gravity.GX != 0.0f || gravity.GY != 0.0f || gravity.GZ != 0.0f) {
    SelfWeightLoads(stage, gravity.GX, gravity.GY, gravity.GZ, c);
  }
  if (gravity.NJL != 0) NodalLoads(stage, gravity.NJL, c);
  // Called even for a case without span loads, because its count record still has to be read.
  SpanLoads(stage, c);

  // The totals see every load at its own joint, before the transfer.
  LoadTotals(stage);
  // The slaves keep their loads when the masters receive them, so totals taken after this step
  // would count those loads twice.
  if (stage.counts.N99 != 0) RigidLinkLoads(stage);

  ScratchRecordFile& pld = units.scratch(kLoadVectorUnit);
  // Each case takes NTOT + 6 records, the load vector in equation order and then the totals: 5
  // joints give 36.
  for (const LoadVectorRecord p : stage.P) WriteRecord(pld, p);
  for (const LoadVectorRecord t : stage.PTOT) WriteRecord(pld, t);
}

void LoadStageMain(FileUnit& units) {
  static const RecordLayout colourLayout("(1X,A10)");
  RecordWriter::write(units, kConsole, colourLayout, {Item("\x1b[44;37;1m")});

  units.open(kLoadUnit, kLoadFile);
  units.open(kModelUnit, kGeneralFile);
  units.open(kGeometryUnit, kMemberGeometryFile, OpenStatus::Unknown, FileKind::Unformatted);
  units.open(kCountsUnit, kAnalysisCountsFile, OpenStatus::Unknown, FileKind::Unformatted);
  units.open(kLoadVectorUnit, kLoadVectorFile, OpenStatus::New, FileKind::Unformatted);
  units.open(kFixedEndUnit, kFixedEndForceFile, OpenStatus::New, FileKind::Direct, kFixedEndForceRecordLength);

  LoadStage stage(units);
  // Needs the units opened above, and must finish before the loop, which relies on its tables, NLC
  // and the zeroed fixed-end records.
  ReadStageInputs(stage);
  for (std::int32_t c = 1; c <= stage.NLC; ++c) FormLoadCase(stage, c);

  // The model and support-load units are missing here because the functions that use them last
  // close them.
  units.close(kLoadVectorUnit);
  units.close(kLoadUnit);
  units.close(kGeometryUnit);
  units.close(kFixedEndUnit);
  units.close(kCountsUnit);
}

}  // namespace frame::loads
