// Reading and writing the records of the model files.
#include "shared/model_files.h"

namespace frame {

namespace {

namespace mr = model_records;

// The layouts with which programs read the columns of a record otherwise
// than the file's own layout writes them.
const RecordLayout& WideSizeLayout() {
  // The layout is built on the first call and the same object serves later reads. ProblemSize
  // supplies seven items, so the eighth I5 is given no place.
  static const RecordLayout l("(8I5)");
  return l;
}
// The sequence number that the file holds in columns 36 to 40 lies under the fourth F10.3, so this
// layout must be used with four fields only.
const RecordLayout& JointCoordinatesLayout() {
  static const RecordLayout l("(I5,4F10.3)");
  return l;
}
const RecordLayout& JointPositionLayout() {
  static const RecordLayout l("(I5,3F10.3)");
  return l;
}
const RecordLayout& TopologyLayout() {
  static const RecordLayout l("(5I5)");
  return l;
}
const RecordLayout& ResumeSectionLayout() {
  static const RecordLayout l("(I5,4E12.4)");
  return l;
}
const RecordLayout& RestraintCodeLayout() {
  static const RecordLayout l("(I5,6I2)");
  return l;
}
const RecordLayout& WideGravityLayout() {
  static const RecordLayout l("(I5,4F10.3)");
  return l;
}
// The columns match the file's own layout: the two integers take 1 to 10, DIR is column 15 and the
// four values fill 21 to 60. Only the decimals differ.
const RecordLayout& SpanLoadThreeDecimalsLayout() {
  static const RecordLayout l("(2I5,4X,A1,5X,4F10.3)");
  return l;
}

// A title of 70 characters loses its last 6, one of 10 gains 54 blanks, and an empty one becomes
// 64 blanks.
std::string FitTitle(const std::string& title) {
  std::string fitted = title.substr(0, std::min(title.size(), kTitleLength));
  fitted.resize(kTitleLength, ' ');
  return fitted;
}

}  // namespace

namespace model_records {

void WriteCount(FileUnit& units, int unit, std::int32_t count) { Write(units, unit, TitleCountRecord{count}); }

// With 16-bit width the value reaches NTITLE when the read's places are destroyed, which happens
// before Read returns, so it is in the record by the return below.
std::int32_t ReadCount(FileUnit& units, int unit, IntegerWidth width) {
  TitleCountRecord record;
  Read(units, unit, record, width);
  return record.NTITLE;
}

void WriteTitle(FileUnit& units, int unit, const std::string& title) { Write(units, unit, TitleLine{FitTitle(title)}); }

std::string ReadTitle(FileUnit& units, int unit) {
  TitleLine line;
  Read(units, unit, line);
  return line.TITLE;
}

MemberRecord ReadMember(FileUnit& units, int unit, bool rigidEnd) {
  if (rigidEnd) {
    RigidElementRecord r;
    Read(units, unit, r);
    // IPIN1 and IPIN2 are not named here and so stay 0.
    return {.MNO = r.MNO,
            .JA = r.JA,
            .JB = r.JB,
            .JZ = r.JZ,
            .MSEC = r.MSEC,
            .MMAT = r.MMAT,
            .RLEN1 = r.RLEN1,
            .RLEN2 = r.RLEN2};
  }
  BeamElementRecord b;
  Read(units, unit, b);
  return {.MNO = b.MNO,
          .JA = b.JA,
          .JB = b.JB,
          .JZ = b.JZ,
          .MSEC = b.MSEC,
          .MMAT = b.MMAT,
          .IPIN1 = b.IPIN1,
          .IPIN2 = b.IPIN2};
}

void ReadProblemSizeWide(FileUnit& units, int unit, ProblemSize& size) {
  ReadWith(units, unit, WideSizeLayout(), size);
}

void ReadJointCoordinates(FileUnit& units, int unit, JointRecord& joint, IntegerWidth width) {
  // The 4 stops the read after Z, so JSEQ keeps whatever value the caller's record had.
  ReadWith(units, unit, JointCoordinatesLayout(), joint, width, 4);
}

void ReadJointPosition(FileUnit& units, int unit, JointRecord& joint) {
  // The width is spelled out only because the field count comes after it in the parameter list.
  ReadWith(units, unit, JointPositionLayout(), joint, IntegerWidth::Bits32, 4);
}

void ReadMemberTopology(FileUnit& units, int unit, MemberRecord& member, IntegerWidth width) {
  // Both kinds of member hold these five integers in columns 1 to 25, so the caller need not know
  // which kind it reads. The other fields of member are left alone.
  ReadWith(units, unit, TopologyLayout(), member, width, 5);
}

void ReadSectionForResume(FileUnit& units, int unit, SectionRecord& section) {
  // The 16-bit width touches only SECNO, the one integer of the record.
  ReadWith(units, unit, ResumeSectionLayout(), section, IntegerWidth::Bits16);
}

void ReadRestraintCode(FileUnit& units, int unit, RestraintRecord& restraint, IntegerWidth width) {
  // The count is of fields, not items: the 2 means NODEID and the whole IREST array, seven items
  // in columns 1 to 17. VAL is left as it was.
  ReadWith(units, unit, RestraintCodeLayout(), restraint, width, 2);
}

void ReadGravityWide(FileUnit& units, int unit, GravityRecord& gravity) {
  ReadWith(units, unit, WideGravityLayout(), gravity);
}

void ReadSpanLoadThreeDecimals(FileUnit& units, int unit, SpanLoadRecord& load) {
  ReadWith(units, unit, SpanLoadThreeDecimalsLayout(), load);
}

}  // namespace model_records

// The general file must come first, since its counts say how many records to take from the next
// five files. One unit serves them all in turn.
Model ReadModel(FileUnit& units, int unit) {
  Model model;
  units.open(unit, kGeneralFile);
  TitleCountRecord titles;
  mr::Read(units, unit, titles);
  // A negative count is taken as 0; cast to size_t as it stands, -1 would ask for the largest
  // possible size.
  model.titles.resize(static_cast<std::size_t>(std::max(0, titles.NTITLE)));
  for (std::string& title : model.titles) title = mr::ReadTitle(units, unit);
  mr::Read(units, unit, model.size);
  units.close(unit);
  const ProblemSize& size = model.size;

  units.open(unit, kJointFile);
  model.joints.resize(static_cast<std::size_t>(std::max(0, size.NJ)));
  for (JointRecord& joint : model.joints) mr::Read(units, unit, joint);
  // The end record is found only by its place after NJ joints, so it has to be read here, before
  // the file is closed.
  JointListEnd end;
  mr::Read(units, unit, end);
  model.IRENUM = end.IRENUM;
  units.close(unit);

  units.open(unit, kMemberFile);
  // Here i counts from 1. With NM = 10 and NRIG = 3, NREG() is 7, so members 1 to 7 are read as
  // beams and 8 to 10 as rigid-end ones.
  for (std::int32_t i = 1; i <= size.NM; ++i) model.members.push_back(mr::ReadMember(units, unit, i > size.NREG()));
  units.close(unit);

  units.open(unit, kSectionFile);
  // The two records of a section alternate in the file, so both lists grow together and share
  // their index. A negative NSEC runs no pass.
  for (std::int32_t i = 0; i < size.NSEC; ++i) {
    model.sections.emplace_back();
    model.stressPoints.emplace_back();
    mr::Read(units, unit, model.sections.back());
    mr::Read(units, unit, model.stressPoints.back());
  }
  units.close(unit);

  units.open(unit, kMaterialFile);
  model.materials.resize(static_cast<std::size_t>(std::max(0, size.NMAT)));
  for (MaterialRecord& material : model.materials) mr::Read(units, unit, material);
  units.close(unit);

  units.open(unit, kRestraintFile);
  model.restraints.resize(static_cast<std::size_t>(std::max(0, size.NRJ)));
  for (RestraintRecord& restraint : model.restraints) mr::Read(units, unit, restraint);
  units.close(unit);

  units.open(unit, kLoadFile);
  LoadCaseCountRecord cases;
  mr::Read(units, unit, cases);
  model.loadCases.resize(static_cast<std::size_t>(std::max(0, cases.NLC)));
  for (LoadCase& loadCase : model.loadCases) {
    loadCase.LCTITLE = mr::ReadTitle(units, unit);
    mr::Read(units, unit, loadCase.gravity);
    // NJL stands in the gravity record, so that record must be read before the nodal loads can be
    // counted.
    loadCase.nodalLoads.resize(static_cast<std::size_t>(std::max(0, loadCase.gravity.NJL)));
    for (NodalLoadRecord& load : loadCase.nodalLoads) mr::Read(units, unit, load);
    // NEL is not kept in the model; the size of spanLoads stands for it.
    SpanLoadCountRecord spans;
    mr::Read(units, unit, spans);
    loadCase.spanLoads.resize(static_cast<std::size_t>(std::max(0, spans.NEL)));
    for (SpanLoadRecord& load : loadCase.spanLoads) mr::Read(units, unit, load);
  }
  units.close(unit);
  return model;
}

// Titles, load cases and loads are counted from their lists, but model.size is written as it
// stands. The caller must keep NJ, NM, NSEC, NMAT and NRJ equal to the lengths of their lists, or
// ReadModel will not find the records where it expects them.
void WriteModel(FileUnit& units, const Model& model, int unit) {
  units.open(unit, kGeneralFile);
  mr::Write(units, unit, TitleCountRecord{static_cast<std::int32_t>(model.titles.size())});
  for (const std::string& title : model.titles) mr::WriteTitle(units, unit, title);
  mr::Write(units, unit, model.size);
  units.close(unit);

  units.open(unit, kJointFile);
  for (const JointRecord& joint : model.joints) mr::Write(units, unit, joint);
  mr::Write(units, unit, JointListEnd{model.IRENUM});
  units.close(unit);

  units.open(unit, kMemberFile);
  // This is the same split as in ReadModel, with i now counting from 0: for NREG() = 7, indexes 0
  // to 6 are beams. If NRIG exceeds NM the limit becomes 0 and every member is written as
  // rigid-end.
  const std::size_t ordinary = static_cast<std::size_t>(std::max(0, model.size.NREG()));
  for (std::size_t i = 0; i < model.members.size(); ++i) {
    const MemberRecord& m = model.members[i];
    if (i < ordinary) {
      mr::Write(units, unit,
                BeamElementRecord{.MNO = m.MNO,
                                  .JA = m.JA,
                                  .JB = m.JB,
                                  .JZ = m.JZ,
                                  .MSEC = m.MSEC,
                                  .MMAT = m.MMAT,
                                  .IPIN1 = m.IPIN1,
                                  .IPIN2 = m.IPIN2});
    } else {
      // Pin codes have no column in this kind of record, so any that m holds are dropped, as rigid
      // lengths are for a beam.
      mr::Write(units, unit,
                RigidElementRecord{.MNO = m.MNO,
                                   .JA = m.JA,
                                   .JB = m.JB,
                                   .JZ = m.JZ,
                                   .MSEC = m.MSEC,
                                   .MMAT = m.MMAT,
                                   .RLEN1 = m.RLEN1,
                                   .RLEN2 = m.RLEN2});
    }
  }
  units.close(unit);

  units.open(unit, kSectionFile);
  for (std::size_t i = 0; i < model.sections.size(); ++i) {
    mr::Write(units, unit, model.sections[i]);
    // A section without stress points gets a record of zeros, which keeps the records in pairs for
    // the reader.
    mr::Write(units, unit, i < model.stressPoints.size() ? model.stressPoints[i] : StressPointRecord{});
  }
  units.close(unit);

  units.open(unit, kMaterialFile);
  for (const MaterialRecord& material : model.materials) mr::Write(units, unit, material);
  units.close(unit);

  units.open(unit, kRestraintFile);
  for (const RestraintRecord& restraint : model.restraints) mr::Write(units, unit, restraint);
  units.close(unit);

  units.open(unit, kLoadFile);
  mr::Write(units, unit, LoadCaseCountRecord{static_cast<std::int32_t>(model.loadCases.size())});
  for (const LoadCase& loadCase : model.loadCases) {
    mr::WriteTitle(units, unit, loadCase.LCTITLE);
    // The model is const, so the count is set in a copy. Taking it from the list keeps NJL in step
    // with the records that follow, whatever the model's own NJL says.
    GravityRecord gravity = loadCase.gravity;
    gravity.NJL = static_cast<std::int32_t>(loadCase.nodalLoads.size());
    mr::Write(units, unit, gravity);
    for (const NodalLoadRecord& load : loadCase.nodalLoads) mr::Write(units, unit, load);
    mr::Write(units, unit, SpanLoadCountRecord{static_cast<std::int32_t>(loadCase.spanLoads.size())});
    for (const SpanLoadRecord& load : loadCase.spanLoads) mr::Write(units, unit, load);
  }
  units.close(unit);
}

}  // namespace frame
