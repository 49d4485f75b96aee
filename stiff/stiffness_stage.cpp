// The stiffness stage: model reading, numbering, band profile, element phase
// and closing tables.
#include "stiff/stiffness_stage.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <span>
#include <utility>

#include "shared/capacities.h"
#include "shared/vector_kernels.h"
#include "stiff/rigid_link.h"

namespace frame::stiff {

namespace {

namespace mr = model_records;

// Units of the stage's files.
constexpr int kModelUnit = 5;
constexpr int kEstUnit = 4;
constexpr int kFsmUnit = 6;
constexpr int kMebUnit = 8;
constexpr int kSmrUnit = 9;
constexpr int kMapUnit = 10;
constexpr int kRdsUnit = 3;
constexpr int kTableUnit = 6;
constexpr int kCountsUnit = 5;

// The largest count that a five-column integer field holds.
constexpr std::int32_t kLargestFieldCount = 99999;

// Joint index of a restraint label: the first joint with the label.
std::int32_t FirstJointWithLabel(const std::vector<JointRecord>& joints, std::int32_t label) {
  for (std::size_t k = 0; k < joints.size(); ++k) {
    if (joints[k].NODEID == label) return static_cast<std::int32_t>(k + 1);
  }
  return 0;
}

void CheckCount(const char* what, std::int32_t count, std::int32_t capacity) {
  if (count < 0 || count > capacity) {
    throw ModelRejected(RefusalLine("THE MODEL HAS %d %s: THIS STAGE TAKES 0 TO %d", count, what, capacity));
  }
}

// The floating-point traps held off while a computation whose results are
// judged afterwards runs: a value beyond the 32-bit range becomes an
// infinity or a NaN instead of trapping, and the caller decides from the
// values themselves. The exception flags are not consulted: a compiler may
// raise one in an operation whose result the code never uses. The traps are
// as before when the scope ends, however it ends.
class TrapsHeldOff {
 public:
  TrapsHeldOff() { std::feholdexcept(&traps_); }
  ~TrapsHeldOff() { std::fesetenv(&traps_); }
  TrapsHeldOff(const TrapsHeldOff&) = delete;
  TrapsHeldOff& operator=(const TrapsHeldOff&) = delete;

 private:
  std::fenv_t traps_;
};

bool AllFinite(std::span<const float> values) {
  return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// Whether every value that a member's stiffness gives the later stages (its
// axes and its 12 x 12 terms) is a finite 32-bit real. A term that went
// beyond the range while it was formed is infinite, or NaN once an infinity
// met a zero or another infinity, and stays so through the sums after it.
bool FitsThe32BitRange(const FormedMemberStiffness& formed) {
  if (!AllFinite(formed.R)) return false;
  for (const auto& row : formed.K) {
    if (!AllFinite(row)) return false;
  }
  return true;
}

}  // namespace

MemberData StiffnessStage::memberData(const ResolvedMember& m) const {
  auto at = [this](std::int32_t j) {
    if (j < 1) return std::array<float, 3>{};
    const JointRecord& joint = joints[static_cast<std::size_t>(j - 1)];
    return std::array<float, 3>{joint.X, joint.Y, joint.Z};
  };
  MemberData data;
  data.end1 = at(m.MJA);
  data.end2 = at(m.MJB);
  data.zAxisJoint = at(m.MJZ);
  data.IPIN1 = m.IPIN1;
  data.IPIN2 = m.IPIN2;
  data.RLEN1 = m.RLEN1;
  data.RLEN2 = m.RLEN2;
  if (m.section >= 0) {
    const SectionRecord& s = sections[static_cast<std::size_t>(m.section)];
    data.AREA = s.AREA;
    data.IX = s.IX;
    data.IY = s.IY;
    data.IZ = s.IZ;
  }
  if (m.material >= 0) {
    const MaterialRecord& t = materials[static_cast<std::size_t>(m.material)];
    data.E = t.E;
    data.G = t.G;
  }
  return data;
}

void WriteBandLine(FileUnit& units, std::int32_t NBAND, float DENS) {
  static const RecordLayout layout("(/,5X,I10,' PROBLEM NBAND',5X,F7.4,' PROBLEM DENSITY')");
  RecordWriter::write(units, kConsole, layout, {Item(NBAND), Item(DENS)});
}

void ReadModelData(StiffnessStage& stage) {
  FileUnit& units = stage.units;
  static const RecordLayout countLayout("(7I5)");

  const std::int32_t NTITLE = mr::ReadWith<TitleCountRecord>(units, kModelUnit, countLayout).NTITLE;
  for (std::int32_t i = 0; i < NTITLE; ++i) mr::ReadTitle(units, kModelUnit);
  mr::Read(units, kModelUnit, stage.size);
  units.close(kModelUnit);
  ProblemSize& size = stage.size;
  CheckCount("JOINTS", size.NJ, capacity::kJoints);
  CheckCount("MEMBERS", size.NM, capacity::kMembers);
  CheckCount("RIGID-END MEMBERS", size.NRIG, size.NM);
  CheckCount("SECTIONS", size.NSEC, capacity::kSections);
  CheckCount("MATERIALS", size.NMAT, capacity::kStiffnessStageMaterials);
  // Restraint records are read from the file in both passes and need no
  // table of their own; only a negative count cannot be taken.
  CheckCount("RESTRAINT RECORDS", size.NRJ, kLargestFieldCount);
  stage.NTOT = 6 * size.NJ;

  units.open(kModelUnit, kJointFile);
  stage.joints.resize(static_cast<std::size_t>(size.NJ));
  for (JointRecord& joint : stage.joints) mr::ReadJointCoordinates(units, kModelUnit, joint);
  units.close(kModelUnit);

  units.open(kModelUnit, kMemberFile);
  stage.members.resize(static_cast<std::size_t>(size.NM));
  for (std::int32_t i = 1; i <= size.NM; ++i) {
    static_cast<MemberRecord&>(stage.members[static_cast<std::size_t>(i - 1)]) =
        mr::ReadMember(units, kModelUnit, i > size.NREG());
  }
  ResolveJointLabels(stage.members, stage.joints);
  units.close(kModelUnit);

  units.open(kModelUnit, kSectionFile);
  stage.sections.resize(static_cast<std::size_t>(size.NSEC));
  for (SectionRecord& section : stage.sections) {
    StressPointRecord dropped;
    mr::Read(units, kModelUnit, section);
    mr::Read(units, kModelUnit, dropped);
  }
  units.close(kModelUnit);

  units.open(kModelUnit, kMaterialFile);
  stage.materials.resize(static_cast<std::size_t>(size.NMAT));
  for (MaterialRecord& material : stage.materials) mr::Read(units, kModelUnit, material);
  units.close(kModelUnit);
}

void ResolveAndCheckMembers(StiffnessStage& stage) {
  stage.formed.clear();
  stage.formed.reserve(stage.members.size());
  // Each member is formed with the traps held off and judged by its terms,
  // so that a member whose stiffness does not fit is refused before any
  // scratch file gets a record. A stiffness that passes is the one the
  // traps on would have given: the element phase takes it as it is.
  const TrapsHeldOff held;
  for (ResolvedMember& m : stage.members) {
    if (m.MJA == 0) throw ModelRejected(RefusalLine("MEMBER %d: JOINT %d AT END 1 IS NOT IN KVMOD.NOD", m.MNO, m.JA));
    if (m.MJB == 0) throw ModelRejected(RefusalLine("MEMBER %d: JOINT %d AT END 2 IS NOT IN KVMOD.NOD", m.MNO, m.JB));
    if (m.isRigidLink()) {
      stage.formed.emplace_back();
      continue;
    }
    ResolveSectionAndMaterial(m, stage.sections, stage.materials);
    if (m.section < 0) throw ModelRejected(RefusalLine("MEMBER %d: SECTION %d IS NOT IN KVMOD.BEM", m.MNO, m.MSEC));
    if (m.material < 0) throw ModelRejected(RefusalLine("MEMBER %d: MATERIAL %d IS NOT IN KVMOD.MAT", m.MNO, m.MMAT));
    const JointRecord& a = stage.joints[static_cast<std::size_t>(m.MJA - 1)];
    const JointRecord& b = stage.joints[static_cast<std::size_t>(m.MJB - 1)];
    const bool zeroLength = a.X == b.X && a.Y == b.Y && a.Z == b.Z;
    if (!zeroLength && m.MJZ == 0) {
      throw ModelRejected(RefusalLine("MEMBER %d: Z-AXIS JOINT %d IS NOT IN KVMOD.NOD", m.MNO, m.JZ));
    }
    FormedMemberStiffness& formed = stage.formed.emplace_back(FormMemberStiffness(stage.memberData(m)));
    if (formed.status == MemberStiffnessStatus::Formed && !FitsThe32BitRange(formed)) {
      formed.status = MemberStiffnessStatus::TermsOutOfRange;
    }
    if (formed.status != MemberStiffnessStatus::Formed) {
      throw ModelRejected(
          RefusalLine("MEMBER %d: %s", m.MNO, std::string(MemberStiffnessStatusText(formed.status)).c_str()));
    }
  }
}

void NumberStageEquations(StiffnessStage& stage) {
  FileUnit& units = stage.units;
  units.open(kModelUnit, kRestraintFile);
  std::vector<RestraintInput> restraints(static_cast<std::size_t>(stage.size.NRJ));
  for (RestraintInput& input : restraints) {
    RestraintRecord record;
    mr::Read(units, kModelUnit, record);
    input.joint = FirstJointWithLabel(stage.joints, record.NODEID);
    input.IREST = record.IREST;
  }
  std::vector<DofState> status(static_cast<std::size_t>(stage.NTOT), DofState::Free);
  const std::int32_t NRDOF = MarkRestrainedDofs(restraints, status);
  const std::vector<MemberInput> members = NumberingMembers(stage.members);
  MarkSlaveDofs(members, status);
  stage.numbering =
      NumberEquations(std::move(status), stage.size.NJ, CountRigidLinks(members, stage.size.NREG()), NRDOF);
  CheckCount("RESTRAINED EQUATIONS", stage.numbering.RestrainedEquations(), capacity::kRestrainedEquations);
}

void ReadPrescribedValues(StiffnessStage& stage) {
  FileUnit& units = stage.units;
  const EquationNumbering& n = stage.numbering;
  const std::int32_t NRDOF = n.RestrainedEquations();
  stage.PVAL.assign(static_cast<std::size_t>(std::max(0, NRDOF)), 0.0f);
  units.rewind(kModelUnit);
  for (std::int32_t k = 0; k < stage.size.NRJ; ++k) {
    RestraintRecord record;
    mr::Read(units, kModelUnit, record);
    const std::int32_t j = FirstJointWithLabel(stage.joints, record.NODEID);
    if (j == 0) throw ModelRejected(RefusalLine("RESTRAINT OF JOINT %d: THE JOINT IS NOT IN KVMOD.NOD", record.NODEID));
    for (const std::int32_t d : record.IREST) {
      // An entry outside 1..6, or one whose DOF carries no restrained
      // number (a rigid-link slave), has no place in the table.
      if (d < 1 || d > 6) continue;
      const std::int32_t r = n.JEQ[static_cast<std::size_t>(DofIndex(j, d) - 1)] - n.IR0 + 1;
      if (r >= 1 && r <= NRDOF)
        stage.PVAL[static_cast<std::size_t>(r - 1)] = record.VAL[static_cast<std::size_t>(d - 1)];
    }
  }
  units.open(kRdsUnit, kPrescribedValueFile, OpenStatus::New, FileKind::Unformatted);
  for (const PrescribedValueRecord value : stage.PVAL) WriteRecord(units.scratch(kRdsUnit), value);
}

void BuildBandProfile(StiffnessStage& stage) {
  FileUnit& units = stage.units;
  const EquationNumbering& n = stage.numbering;
  stage.profile = MemberBandWidths(NumberingMembers(stage.members), n.JEQ, n.IS0, n.NEQ);
  units.close(kModelUnit);

  static const RecordLayout countLayout("(7I5)");
  units.open(kModelUnit, kLoadFile);
  stage.NLC = mr::ReadWith<LoadCaseCountRecord>(units, kModelUnit, countLayout).NLC;
  units.close(kModelUnit);

  ScratchRecordFile& map = units.scratch(kMapUnit);
  stage.profile.DENS = RowProfile(stage.profile.RowBandWidth, n.NEQ,
                                  [&map](std::int32_t, RowBandWidthRecord width) { WriteRecord(map, width); });
  WriteBandLine(units, stage.profile.NBAND, stage.profile.DENS);
}

void AssembleStiffness(StiffnessStage& stage) {
  FileUnit& units = stage.units;
  const EquationNumbering& n = stage.numbering;
  const std::int32_t NEQ = n.NEQ, IR0 = n.IR0, NTOT = stage.NTOT, NBAND = stage.profile.NBAND;
  const std::int32_t NRDOF = n.RestrainedEquations();

  stage.ranges.assign(static_cast<std::size_t>(std::max(0, NRDOF)), SupportColumnRange{NEQ, 0});
  stage.NSTIFF = NBAND * NEQ;
  DirectRecordFile& fsm = units.direct(kFsmUnit);
  DirectRecordFile& smr = units.direct(kSmrUnit);
  fsm.writeZeros(1, stage.NSTIFF);
  smr.writeZeros(1, static_cast<std::int64_t>(NTOT) * std::max(0, NRDOF));
  stage.NZL = 0;

  std::vector<std::int32_t> MJA, MJB, MSEC;
  std::vector<float> X, Y, Z;
  for (const ResolvedMember& m : stage.members) {
    MJA.push_back(m.MJA);
    MJB.push_back(m.MJB);
    MSEC.push_back(m.MSEC);
  }
  for (const JointRecord& j : stage.joints) {
    X.push_back(j.X);
    Y.push_back(j.Y);
    Z.push_back(j.Z);
  }

  ScratchRecordFile& est = units.scratch(kEstUnit);
  ScratchRecordFile& meb = units.scratch(kMebUnit);
  const bool checked = stage.formed.size() == stage.members.size();
  FormedMemberStiffness formedHere;
  std::array<std::int64_t, 144> records;
  std::array<float, 144> terms;
  for (std::size_t i = 0; i < stage.members.size(); ++i) {
    const ResolvedMember& m = stage.members[i];
    // A link keeps zeros for its length, weight and axes.
    MemberGeometryRecord geometry{.MNO = m.MNO,
                                  .MJA = m.MJA,
                                  .MJB = m.MJB,
                                  .IPIN1 = m.IPIN1,
                                  .IPIN2 = m.IPIN2,
                                  .RLEN1 = m.RLEN1,
                                  .RLEN2 = m.RLEN2,
                                  .MSEC = m.MSEC};
    if (m.isRigidLink()) {
      WriteRecord(meb, geometry);
      continue;
    }
    // As the check formed it, or formed here when the check did not run.
    if (!checked) formedHere = FormMemberStiffness(stage.memberData(m));
    FormedMemberStiffness& formed = checked ? stage.formed[i] : formedHere;
    std::array<std::int32_t, 12> LM = ElementLocation(m.MJA, m.MJB, n.JEQ);
    if (formed.zeroLength) ++stage.NZL;
    Matrix12& K = formed.K;
    for (const ElementStiffnessRow& row : K) WriteRecord(est, row);
    if (LinkFlag(LM, NEQ, IR0)) {
      RigidLinkTransform(static_cast<std::int32_t>(i + 1), MJA, MJB, MSEC, X, Y, Z, n.JEQ, LM, K);
    }

    // Rows of restrained equations go to the support-coupling file, then
    // the upper triangle of the free equations to the band file: each
    // file's additions listed first, in order, and then made.
    std::size_t listed = 0;
    for (std::size_t p = 0; p < 12; ++p) {
      if (LM[p] < IR0 || LM[p] > NTOT) continue;
      const std::int32_t r = LM[p] - IR0 + 1;
      if (r < 1 || r > NRDOF) continue;
      for (std::size_t q = 0; q < 12; ++q) {
        if (K[p][q] == 0.0f || LM[q] < 1 || LM[q] > NTOT) continue;
        if (LM[q] <= NEQ) {
          SupportColumnRange& range = stage.ranges[static_cast<std::size_t>(r - 1)];
          range.JCMIN = std::min(range.JCMIN, LM[q]);
          range.JCMAX = std::max(range.JCMAX, LM[q]);
        }
        records[listed] = SupportStiffnessRecord(LM[q], r, NTOT);
        terms[listed++] = K[p][q];
      }
    }
    smr.addToFloats(std::span(records.data(), listed), std::span(terms.data(), listed));
    listed = 0;
    for (std::size_t p = 0; p < 12; ++p) {
      if (LM[p] < 1 || LM[p] > NEQ) continue;
      for (std::size_t q = 0; q < 12; ++q) {
        if (K[p][q] == 0.0f || LM[q] > NEQ || LM[q] < LM[p]) continue;
        records[listed] = BandCoefficientRecord(LM[p], LM[q], NBAND);
        terms[listed++] = K[p][q];
      }
    }
    fsm.addToFloats(std::span(records.data(), listed), std::span(terms.data(), listed));

    const float W = stage.sections[static_cast<std::size_t>(m.section)].AREA *
                    stage.materials[static_cast<std::size_t>(m.material)].WGHT;
    geometry.XL = static_cast<float>(formed.XL);
    geometry.W = W;
    geometry.R = formed.R;
    WriteRecord(meb, geometry);
  }
}

void SupportDisplacementLoads(StiffnessStage& stage) {
  FileUnit& units = stage.units;
  const std::int32_t NTOT = stage.NTOT, IR0 = stage.numbering.IR0;
  units.open(kSmrUnit, kSupportStiffnessFile, OpenStatus::Unknown, FileKind::Direct, kCoefficientRecordLength);
  units.open(kTableUnit, kSupportLoadFile, OpenStatus::New, FileKind::Unformatted);
  DirectRecordFile& smr = units.direct(kSmrUnit);
  ScratchRecordFile& rpd = units.scratch(kTableUnit);
  auto term = [&stage](SupportLoadRecord s, std::int32_t r, float K) {
    const double value = stage.PVAL[static_cast<std::size_t>(r - 1)];
    return static_cast<SupportLoadRecord>(static_cast<double>(s) - value * static_cast<double>(K));
  };
  // Every equation's sum takes the restrained equations in order. Formed
  // first in the file's record order, one running sum per equation (the
  // same terms in the same order), with the traps held off; when a sum has
  // left the 32-bit range (it is then infinite or NaN, and stays so), the
  // sums are formed again equation by equation with the traps on, so that
  // the trap comes where it belongs, after the sums before it are written.
  // The records of one restrained equation stand together, equation 1 to
  // NTOT, and are read as one column. A restrained equation whose
  // prescribed value is 0 changes no sum: each of its terms gives s - 0 x K
  // = s, for the finite K that the element phase left (it traps on any
  // other), and no sum is minus zero (it starts at plus zero, and a
  // difference is minus zero only when s already is).
  std::vector<SupportLoadRecord> PDLOAD(static_cast<std::size_t>(NTOT), 0.0f);
  std::vector<float> column(static_cast<std::size_t>(NTOT));
  {
    const TrapsHeldOff held;
    const kernels::KernelSet& kernel = kernels::Kernels();
    for (std::int32_t e = IR0; e <= NTOT; ++e) {
      const std::int32_t r = e - IR0 + 1;
      const float value = stage.PVAL[static_cast<std::size_t>(r - 1)];
      if (value == 0.0f) continue;
      smr.readFloats(SupportStiffnessRecord(1, r, NTOT), column);
      kernel.subtractTerms(PDLOAD.data(), column.data(), column.size(), value);
    }
  }
  const bool outOfRange = !AllFinite(PDLOAD);
  for (std::int32_t i = 1; i <= NTOT; ++i) {
    SupportLoadRecord s = PDLOAD[static_cast<std::size_t>(i - 1)];
    if (outOfRange) {
      s = 0.0f;
      for (std::int32_t e = IR0; e <= NTOT; ++e) {
        const std::int32_t r = e - IR0 + 1;
        s = term(s, r, smr.readFloat(SupportStiffnessRecord(i, r, NTOT)));
      }
    }
    WriteRecord(rpd, s);
  }
  units.close(kTableUnit);
  units.close(kSmrUnit);
}

void WriteStageSummary(StiffnessStage& stage) {
  FileUnit& units = stage.units;
  const EquationNumbering& n = stage.numbering;
  const std::int32_t NRDOF = n.RestrainedEquations();
  units.close(kEstUnit);
  units.close(kFsmUnit);
  units.close(kMebUnit);
  units.close(kSmrUnit);

  units.open(kTableUnit, kSupportColumnRangeFile, OpenStatus::New, FileKind::Unformatted);
  for (const SupportColumnRange& range : stage.ranges) WriteRecord(units.scratch(kTableUnit), range);
  units.close(kTableUnit);

  units.open(kTableUnit, kEquationNumberFile, OpenStatus::New, FileKind::Unformatted);
  for (const EquationNumberRecord e : n.JEQ) WriteRecord(units.scratch(kTableUnit), e);
  units.close(kTableUnit);

  stage.IFLAG0 = 0;
  units.rewind(kRdsUnit);
  for (PrescribedValueRecord& value : stage.PVAL) ReadRecord(units.scratch(kRdsUnit), value);
  const bool anyDisplacement =
      NRDOF > 0 && std::any_of(stage.PVAL.begin(), stage.PVAL.end(), [](float v) { return v != 0.0f; });
  if (anyDisplacement) {
    SupportDisplacementLoads(stage);
  } else {
    stage.IFLAG0 = 1;
  }

  units.open(kCountsUnit, kAnalysisCountsFile, OpenStatus::New, FileKind::Unformatted);
  stage.ISOLVE = stage.profile.NBAND <= 126 ? -1 : 1;
  const AnalysisCountsRecord counts{.NTOT = stage.NTOT,
                                    .NSTIFF = stage.NSTIFF,
                                    .NBAND = stage.profile.NBAND,
                                    .IR0 = n.IR0,
                                    .NLC = stage.NLC,
                                    .NEQ = n.NEQ,
                                    .IFLAG0 = stage.IFLAG0,
                                    .ISOLVE = stage.ISOLVE,
                                    .IS0 = n.IS0,
                                    .N99 = n.N99,
                                    .NZL = stage.NZL,
                                    .DENS = stage.profile.DENS};
  WriteRecord(units.scratch(kCountsUnit), counts);
  units.close(kCountsUnit);
}

void StiffnessStageMain(FileUnit& units) {
  static const RecordLayout colourLayout("(1X,A10)");
  RecordWriter::write(units, kConsole, colourLayout, {Item("\x1b[44;37;1m")});

  units.open(kModelUnit, kGeneralFile);
  units.open(kEstUnit, kElementStiffnessFile, OpenStatus::New, FileKind::Unformatted);
  units.open(kFsmUnit, kBandFile, OpenStatus::New, FileKind::Direct, kCoefficientRecordLength);
  units.open(kMebUnit, kMemberGeometryFile, OpenStatus::New, FileKind::Unformatted);
  units.open(kSmrUnit, kSupportStiffnessFile, OpenStatus::New, FileKind::Direct, kCoefficientRecordLength);
  units.open(kMapUnit, kRowBandWidthFile, OpenStatus::New, FileKind::Unformatted);

  StiffnessStage stage(units);
  ReadModelData(stage);
  ResolveAndCheckMembers(stage);
  NumberStageEquations(stage);
  ReadPrescribedValues(stage);
  BuildBandProfile(stage);
  AssembleStiffness(stage);
  WriteStageSummary(stage);
}

}  // namespace frame::stiff
