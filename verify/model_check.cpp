// The model check's run and its reading phases: each reads one model file,
// keeps what the later phases need and lists what it finds wrong.
#include "verify/model_check.h"

#include <algorithm>

#include "shared/capacities.h"
#include "shared/program_stop.h"
#include "shared/scratch_files.h"
#include "verify/band_optimizer.h"
#include "verify/tolerated_reads.h"

namespace frame::verify {

namespace {

namespace mr = model_records;
constexpr IntegerWidth k16 = IntegerWidth::Bits16;

std::int32_t Count(std::size_t n) { return static_cast<std::int32_t>(n); }

// A count that the check's tables cannot hold: the line of the refusal, or
// nothing when the count fits.
std::string CountBeyondTable(const char* what, std::int32_t count, std::int32_t capacity) {
  if (count >= 0 && count <= capacity) return {};
  return RefusalLine("THE MODEL HAS %d %s: THE CHECK TAKES 0 TO %d", count, what, capacity);
}

// Ends the check on counts that its tables cannot hold: every such count is
// listed in the error list, the check's files are closed as at its normal
// end, and the run ends with the first of them on the console. The band
// optimiser does not run, so the joint file stays as it is.
void RefuseCountsBeyondTables(ModelCheck& check) {
  const ProblemSize& s = check.size;
  std::vector<std::string> refusals;
  for (std::string line :
       {CountBeyondTable("JOINTS", s.NJ, capacity::kJoints), CountBeyondTable("MEMBERS", s.NM, capacity::kMembers),
        CountBeyondTable("BEAM SECTIONS", s.NSEC, capacity::kSections),
        CountBeyondTable("MATERIALS", s.NMAT, capacity::kModelCheckMaterials),
        CountBeyondTable("RESTRAINT RECORDS", s.NRJ, capacity::kModelCheckRestraints)}) {
    if (!line.empty()) refusals.push_back(line);
  }
  if (refusals.empty()) return;
  static const RecordLayout layout("(5X,A)");
  for (const std::string& line : refusals) check.report(layout, {Item(line)});
  CloseCheckFiles(check.units);
  throw ModelRejected(refusals.front());
}

// Reads the records of one table, readOne() reading and keeping the next.
// At the first record that fails within the tolerance its position is
// listed through shortLayout and the count is lowered to the records read.
template <typename ReadOne>
void ReadTable(ModelCheck& check, std::int32_t& count, const RecordLayout& shortLayout, ReadOne readOne,
               Tolerance tolerance = Tolerance::AnyBadRecord) {
  for (std::int32_t i = 1; i <= count; ++i) {
    if (!Tolerated(readOne, tolerance)) {
      check.report(shortLayout, {Item(i)});
      count = i - 1;
      return;
    }
  }
}

}  // namespace

std::int32_t EntrySum(const std::array<std::int32_t, 6>& IREST) {
  std::int32_t sum = 0;
  for (const std::int32_t entry : IREST) sum += entry;
  return sum;
}

void ModelCheck::report(const RecordLayout& layout, const Items& items) {
  RecordWriter::write(units, kErrorUnit, layout, items);
}

bool ModelCheck::hasJoint(std::int32_t NODEID) const {
  return std::any_of(joints.begin(), joints.end(), [&](const JointRecord& j) { return j.NODEID == NODEID; });
}

bool ModelCheck::hasMember(std::int32_t MNO) const {
  return std::any_of(members.begin(), members.end(), [&](const ResolvedMember& m) { return m.MNO == MNO; });
}

bool CopyTitlesAndSize(ModelCheck& check) {
  FileUnit& units = check.units;
  static const RecordLayout countLayout("(7I5)");
  static const RecordLayout nullLayout("(A)");
  static const RecordLayout titleLayout("(2X,A)");

  const std::int32_t NTITLE = mr::ReadWith<TitleCountRecord>(units, kModelUnit, countLayout, k16).NTITLE;
  if (NTITLE == 0) {
    check.report(nullLayout, {Item("     NULL GEN FILE")});
    return false;
  }
  for (std::int32_t i = 1; i <= NTITLE; ++i) check.report(titleLayout, {Item(mr::ReadTitle(units, kModelUnit))});
  mr::Read(units, kModelUnit, check.size, k16);
  units.close(kModelUnit);
  RefuseCountsBeyondTables(check);
  return true;
}

void CheckJoints(ModelCheck& check) {
  FileUnit& units = check.units;
  static const RecordLayout headLayout("(A)");
  static const RecordLayout shortLayout("(5X,'INSUFFICIENT/BAD NODE AT POSITION',I5)");
  static const RecordLayout coincidentLayout("(5X,'COINCIDENT NODES ',2I5)");
  static const RecordLayout doubleLayout("(5X,'DOUBLE NODE DEFINITION',I5)");

  check.report(headLayout, {Item("     *** NODES ***")});
  units.open(kModelUnit, kJointFile);
  ReadTable(
      check, check.size.NJ, shortLayout,
      [&] {
        JointRecord joint;
        mr::ReadJointCoordinates(units, kModelUnit, joint, k16);
        check.joints.push_back(joint);
      },
      Tolerance::EndOfFile);

  const std::vector<JointRecord>& joints = check.joints;
  for (std::size_t i = 0; i < joints.size(); ++i) {
    for (std::size_t j = i + 1; j < joints.size(); ++j) {
      if (joints[i].X == joints[j].X && joints[i].Y == joints[j].Y && joints[i].Z == joints[j].Z) {
        check.report(coincidentLayout, {Item(joints[i].NODEID), Item(joints[j].NODEID)});
      }
    }
  }
  // A number held by k joints gives k lines, one at each of them.
  for (const JointRecord& joint : joints) {
    const auto holders = std::count_if(joints.begin(), joints.end(),
                                       [&](const JointRecord& other) { return other.NODEID == joint.NODEID; });
    if (holders > 1) check.report(doubleLayout, {Item(joint.NODEID)});
  }
  units.close(kModelUnit);
  check.NTOT = 6 * check.size.NJ;
}

void CheckMembers(ModelCheck& check) {
  FileUnit& units = check.units;
  static const RecordLayout headLayout("(5X,'*** MEMBERS ***')");
  static const RecordLayout shortLayout("(5X,'INSUFFICIENT/BAD MEMBER AT POSITION',I5)");
  static const RecordLayout doubleLayout("(5X,'DOUBLE DEFINED MEMBER',I5)");

  check.report(headLayout);
  units.open(kModelUnit, kMemberFile);
  ProblemSize& size = check.size;
  const std::int32_t NREG = size.NREG();
  std::int32_t ordinaryRead = 0, rigidEndRead = 0;
  const std::int32_t counted = size.NM;
  ReadTable(check, size.NM, shortLayout, [&] {
    ResolvedMember member;
    const bool ordinary = ordinaryRead + rigidEndRead < NREG;
    if (ordinary) {
      BeamElementRecord r;
      mr::Read(units, kModelUnit, r, k16);
      static_cast<MemberRecord&>(member) = {r.MNO, r.JA, r.JB, r.JZ, r.MSEC, r.MMAT, r.IPIN1, r.IPIN2, 0.0f, 0.0f};
      ++ordinaryRead;
      if (member.MSEC == kRigidLinkSection) ++check.N99;
    } else {
      RigidElementRecord r;
      mr::Read(units, kModelUnit, r, k16);
      static_cast<MemberRecord&>(member) = {r.MNO, r.JA, r.JB, r.JZ, r.MSEC, r.MMAT, 0, 0, r.RLEN1, r.RLEN2};
      ++rigidEndRead;
    }
    check.members.push_back(member);
  });
  // Both kinds are lowered to the records read.
  if (size.NM != counted) size.NRIG = rigidEndRead;
  ResolveJointLabels(check.members, check.joints);

  for (const ResolvedMember& member : check.members) {
    const auto holders = std::count_if(check.members.begin(), check.members.end(),
                                       [&](const ResolvedMember& other) { return other.MNO == member.MNO; });
    if (holders > 1) check.report(doubleLayout, {Item(member.MNO)});
  }
  units.close(kModelUnit);
}

void CheckSections(ModelCheck& check) {
  FileUnit& units = check.units;
  static const RecordLayout headLayout("(5X,'*** BEAM PROPERTIES ***')");
  static const RecordLayout shortLayout("(5X,'INSUFFICIENT/BAD BEAM AT POSITION',I5)");

  check.report(headLayout);
  units.open(kModelUnit, kSectionFile);
  ReadTable(check, check.size.NSEC, shortLayout, [&] {
    SectionRecord section;
    StressPointRecord points;
    mr::Read(units, kModelUnit, section, k16);
    mr::Read(units, kModelUnit, points);
    check.sections.push_back(section);
  });
  units.close(kModelUnit);
}

void CheckMaterials(ModelCheck& check) {
  FileUnit& units = check.units;
  static const RecordLayout headLayout("(5X,'*** MATERIAL PROPERTIES ***')");
  static const RecordLayout shortLayout("(5X,'INSUFFICIENT/BAD MATERIAL AT POSITION',I5)");

  check.report(headLayout);
  units.open(kModelUnit, kMaterialFile);
  ReadTable(check, check.size.NMAT, shortLayout, [&] {
    MaterialRecord material;
    mr::Read(units, kModelUnit, material, k16);
    check.materials.push_back(material);
  });
  units.close(kModelUnit);
}

void CheckRestraints(ModelCheck& check) {
  FileUnit& units = check.units;
  static const RecordLayout headLayout("(5X,'*** RESTRAINTS ***')");
  static const RecordLayout shortLayout("(5X,'INSUFFICIENT/BAD RESTRAINT AT POSITION',I5)");

  check.DofStatus.assign(static_cast<std::size_t>(std::max(0, check.NTOT)), DofState::Free);
  check.NRDOF = 0;
  check.report(headLayout);
  // The restraint file stays open until the row profile is written.
  units.open(kModelUnit, kRestraintFile);
  ReadTable(check, check.size.NRJ, shortLayout, [&] {
    RestraintRecord record;
    mr::Read(units, kModelUnit, record, k16);
    check.restraints.push_back({record.NODEID, EntrySum(record.IREST)});
    // The first joint with the number takes the restraint, at once.
    RestraintInput input{0, record.IREST};
    for (std::size_t j = 0; j < check.joints.size() && input.joint == 0; ++j) {
      if (check.joints[j].NODEID == record.NODEID) input.joint = Count(j + 1);
    }
    check.NRDOF += MarkRestrainedDofs(std::span<const RestraintInput>(&input, 1), check.DofStatus);
  });
}

void CheckLoads(ModelCheck& check) {
  FileUnit& units = check.units;
  static const RecordLayout headLayout("(5X,'*** LOADS ***')");
  static const RecordLayout badJointLayout("(5X,'BAD JOINT LOAD AT',I5)");
  static const RecordLayout shortJointLayout("(5X,'INSUFFICIENT/BAD JOINT LOAD AT POSITION',I5)");
  static const RecordLayout badMemberLayout("(5X,'BAD MEMBER LOAD',I5)");
  static const RecordLayout shortMemberLayout("(5X,'INSUFFICIENT/BAD MEMBER LOAD AT POSITION',I5)");

  check.report(headLayout);
  // The load file stays open until the closing step.
  units.open(kLoadUnit, kLoadFile);
  const std::int32_t NLC = mr::Read<LoadCaseCountRecord>(units, kLoadUnit, k16).NLC;
  for (std::int32_t c = 1; c <= NLC; ++c) {
    mr::ReadTitle(units, kLoadUnit);
    GravityRecord gravity;
    mr::Read(units, kLoadUnit, gravity, k16);
    // A failed record ends the loads of its kind in this case; the next read
    // takes the record after it as what it expects there.
    for (std::int32_t j = 1; j <= gravity.NJL; ++j) {
      NodalLoadRecord load;
      if (!Tolerated([&] { mr::Read(units, kLoadUnit, load, k16); })) {
        check.report(shortJointLayout, {Item(j)});
        break;
      }
      if (!check.hasJoint(load.NODEID)) check.report(badJointLayout, {Item(load.NODEID)});
    }
    const std::int32_t NEL = mr::Read<SpanLoadCountRecord>(units, kLoadUnit, k16).NEL;
    for (std::int32_t j = 1; j <= NEL; ++j) {
      SpanLoadRecord load;
      if (!Tolerated([&] { mr::Read(units, kLoadUnit, load, k16); })) {
        check.report(shortMemberLayout, {Item(j)});
        break;
      }
      if (!check.hasMember(load.MNO)) check.report(badMemberLayout, {Item(load.MNO)});
    }
  }
}

void CloseCheckFiles(FileUnit& units) {
  units.close(kRowUnit, Disposition::Delete);
  units.close(kErrorUnit);
  units.close(kBandUnit, Disposition::Delete);
  units.close(kModelUnit);
  units.close(kLoadUnit);
}

void AppendToErrorList(FileUnit& units, const std::string& line) {
  static const RecordLayout layout("(5X,A)");
  units.open(kErrorUnit, kErrorFile);
  // The first write after the last record read keeps every record before it.
  TextRecordFile& file = units.text(kErrorUnit);
  while (file.nextRecord() != nullptr) {
  }
  RecordWriter::write(units, kErrorUnit, layout, {Item(line)});
  units.close(kErrorUnit);
}

void ModelCheckMain(FileUnit& units) {
  static const RecordLayout colourLayout("(1X,A10)");
  RecordWriter::write(units, kConsole, colourLayout, {Item("\x1b[44;37;1m")});

  units.open(kModelUnit, kGeneralFile);
  units.open(kBandUnit, kMemberBandFile, OpenStatus::New);
  units.open(kErrorUnit, kErrorFile);
  units.open(kRowUnit, kCheckRowBandFile, OpenStatus::New);

  ModelCheck check(units);
  if (CopyTitlesAndSize(check)) {
    CheckJoints(check);
    CheckMembers(check);
    CheckSections(check);
    CheckMaterials(check);
    CheckRestraints(check);
    CheckConnections(check);
    WriteBandAndRowFiles(check);
    CheckMemberGeometry(check);
    WriteStatistics(check);
    CheckLoads(check);
    ListMemberBands(check);
  }
  CloseCheckFiles(units);

  // The joints are reordered on every run, whatever the check found.
  OptimizeBand(units);
  StopProgram();
}

}  // namespace frame::verify
