// Reading and writing the records of the model files.
#include "shared/model_files.h"

namespace frame {

namespace {

// Reads and writes the frame model as fixed-column text records spread over seven files, which are
// opened one after another on the same unit. Each record type pairs a layout with a list of values
// or of places to fill, and both go through the record writer or reader of the unit. The
// whole-model reader and writer use the same file order and the same record order within a file.
// Counts read earlier decide how many records are read later, so the order of the calls is part of
// the file format.
const RecordLayout& CountLayout() {
  // The layout is built on the first call and shared by later ones; the other layout functions
  // work the same way.
  static const RecordLayout l("(I5)");
  return l;
}
const RecordLayout& TitleLayout() {
  static const RecordLayout l("(A)");
  return l;
}
const RecordLayout& SizeLayout() {
  static const RecordLayout l("(7I5)");
  return l;
}
// Has room for eight integers although its reader takes seven, so columns 36 to 40 are not stored.
const RecordLayout& WideSizeLayout() {
  static const RecordLayout l("(8I5)");
  return l;
}
const RecordLayout& JointLayout() {
  static const RecordLayout l("(I5,3F10.3,I5)");
  return l;
}
// Four real fields follow the label, but the reader using this layout takes only the first three,
// the coordinates.
const RecordLayout& JointCoordinatesLayout() {
  static const RecordLayout l("(I5,4F10.3)");
  return l;
}
const RecordLayout& JointPositionLayout() {
  static const RecordLayout l("(I5,3F10.3)");
  return l;
}
const RecordLayout& BeamLayout() {
  static const RecordLayout l("(8I5)");
  return l;
}
// The first 30 columns match the ordinary member record. Columns 31 to 50 then hold two reals, and
// F10.6 leaves at most three digits before the point: 999.999999 fills the field.
const RecordLayout& RigidLayout() {
  static const RecordLayout l("(6I5,2F10.6)");
  return l;
}
// Covers columns 1 to 25, which ordinary and rigid-end member records share, so it suits both.
const RecordLayout& TopologyLayout() {
  static const RecordLayout l("(5I5)");
  return l;
}
// Offers five real fields while sections use four; the fifth stays unused on writing and on
// reading.
const RecordLayout& SectionLayout() {
  static const RecordLayout l("(I5,5E12.4)");
  return l;
}
const RecordLayout& ResumeSectionLayout() {
  static const RecordLayout l("(I5,4E12.4)");
  return l;
}
const RecordLayout& StressPointLayout() {
  static const RecordLayout l("(8F10.4)");
  return l;
}
const RecordLayout& MaterialLayout() {
  static const RecordLayout l("(I5,5E12.4)");
  return l;
}
const RecordLayout& RestraintLayout() {
  static const RecordLayout l("(I5,6I2,6F10.5)");
  return l;
}
// Is the front part of the full restraint layout, columns 1 to 17, and so skips the values behind
// the codes.
const RecordLayout& RestraintCodeLayout() {
  static const RecordLayout l("(I5,6I2)");
  return l;
}
// Only the first of the six fields is taken when a count is read. It covers columns 1 to 5, the
// same ones the plain count layout writes.
const RecordLayout& LoadCountLayout() {
  static const RecordLayout l("(6I5)");
  return l;
}
const RecordLayout& GravityLayout() {
  static const RecordLayout l("(I5,3F10.3)");
  return l;
}
const RecordLayout& WideGravityLayout() {
  static const RecordLayout l("(I5,4F10.3)");
  return l;
}
const RecordLayout& NodalLoadLayout() {
  static const RecordLayout l("(I5,6F10.3)");
  return l;
}
// The integers fill columns 1 to 10, the direction letter stands in column 15, and the four reals
// start at column 21.
const RecordLayout& SpanLoadLayout() {
  static const RecordLayout l("(2I5,4X,A1,5X,4F10.4)");
  return l;
}
// Has the same columns as the layout above. By Fortran format rules the decimals count on input
// only for a field without a point: 12345 reads as 12.345 here and as 1.2345 with F10.4.
const RecordLayout& SpanLoadThreeDecimalsLayout() {
  static const RecordLayout l("(2I5,4X,A1,5X,4F10.3)");
  return l;
}

// One write or read of items listed in place, without a heap-allocated list.
template <typename... T>
void Put(FileUnit& units, int unit, const RecordLayout& layout, const T&... values) {
  // The array lives on the stack until the write returns, so the span passed on stays valid. The
  // values must be listed in the order of the layout's fields.
  const Item items[] = {Item(values)...};
  RecordWriter::write(units, unit, layout, std::span<const Item>(items));
}
template <typename... T>
void Take(FileUnit& units, int unit, const RecordLayout& layout, const T&... places) {
  // The places arrive as finished items, because the caller chooses for each one between a direct
  // target and one with a set integer width.
  const Item items[] = {places...};
  RecordReader::read(units, unit, layout, std::span<const Item>(items));
}

// Cuts a long title and pads a short one with blanks, so every title record has the same length,
// an empty title included.
std::string FitTitle(const std::string& title) {
  std::string fitted = title.substr(0, std::min(title.size(), kTitleLength));
  fitted.resize(kTitleLength, ' ');
  return fitted;
}

}  // namespace

namespace model_records {

void WriteCount(FileUnit& units, int unit, std::int32_t count) { Put(units, unit, CountLayout(), Item(count)); }

std::int32_t ReadCount(FileUnit& units, int unit, IntegerWidth width) {
  return ReadCountWith(units, unit, CountLayout(), width);
}

// Lets the caller pick the layout, since some counts stand in a record with more fields than the
// count itself.
std::int32_t ReadCountWith(FileUnit& units, int unit, const RecordLayout& layout, IntegerWidth width) {
  std::int32_t count = 0;
  {
    // The inner block destroys the integer places before the count is returned, so anything their
    // destructor does to the count is done by then.
    IntegerPlaces in(width);
    Take(units, unit, layout, in(count));
  }
  return count;
}

void WriteTitle(FileUnit& units, int unit, const std::string& title) {
  // The fitted title is a temporary that lives until the whole call ends, so it is still there
  // while the record is formatted.
  Put(units, unit, TitleLayout(), Item(FitTitle(title)));
}

std::string ReadTitle(FileUnit& units, int unit) {
  // The string gets its full length before the read: an A field without a width takes its width
  // from the item, by Fortran format rules.
  std::string title(kTitleLength, ' ');
  Take(units, unit, TitleLayout(), Item::Into(title));
  return title;
}

void Write(FileUnit& units, int unit, const ProblemSize& s) {
  Put(units, unit, SizeLayout(), Item(s.NJ), Item(s.NM), Item(s.NSEC), Item(s.NMAT), Item(s.NRJ), Item(s.ISTR),
      Item(s.NRIG));
}

void Read(FileUnit& units, int unit, ProblemSize& s, IntegerWidth width) {
  IntegerPlaces in(width);
  Take(units, unit, SizeLayout(), in(s.NJ), in(s.NM), in(s.NSEC), in(s.NMAT), in(s.NRJ), in(s.ISTR), in(s.NRIG));
}

// Fills the integers directly, without the width choice of the normal reader.
void ReadProblemSizeWide(FileUnit& units, int unit, ProblemSize& s) {
  Take(units, unit, WideSizeLayout(), Item::Into(s.NJ), Item::Into(s.NM), Item::Into(s.NSEC), Item::Into(s.NMAT),
       Item::Into(s.NRJ), Item::Into(s.ISTR), Item::Into(s.NRIG));
}

void Write(FileUnit& units, int unit, const JointRecord& j) {
  Put(units, unit, JointLayout(), Item(j.NODEID), Item(j.X), Item(j.Y), Item(j.Z), Item(j.JSEQ));
}

void Read(FileUnit& units, int unit, JointRecord& j, IntegerWidth width) {
  IntegerPlaces in(width);
  Take(units, unit, JointLayout(), in(j.NODEID), Item::Into(j.X), Item::Into(j.Y), Item::Into(j.Z), in(j.JSEQ));
}

// Leaves JSEQ as the caller had it, because this layout has no field for it.
void ReadJointCoordinates(FileUnit& units, int unit, JointRecord& j, IntegerWidth width) {
  IntegerPlaces in(width);
  Take(units, unit, JointCoordinatesLayout(), in(j.NODEID), Item::Into(j.X), Item::Into(j.Y), Item::Into(j.Z));
}

void ReadJointPosition(FileUnit& units, int unit, JointRecord& j) {
  Take(units, unit, JointPositionLayout(), Item::Into(j.NODEID), Item::Into(j.X), Item::Into(j.Y), Item::Into(j.Z));
}

void Write(FileUnit& units, int unit, const BeamElementRecord& m) {
  Put(units, unit, BeamLayout(), Item(m.MNO), Item(m.JA), Item(m.JB), Item(m.JZ), Item(m.MSEC), Item(m.MMAT),
      Item(m.IPIN1), Item(m.IPIN2));
}

void Read(FileUnit& units, int unit, BeamElementRecord& m, IntegerWidth width) {
  IntegerPlaces in(width);
  Take(units, unit, BeamLayout(), in(m.MNO), in(m.JA), in(m.JB), in(m.JZ), in(m.MSEC), in(m.MMAT), in(m.IPIN1),
       in(m.IPIN2));
}

void Write(FileUnit& units, int unit, const RigidElementRecord& m) {
  Put(units, unit, RigidLayout(), Item(m.MNO), Item(m.JA), Item(m.JB), Item(m.JZ), Item(m.MSEC), Item(m.MMAT),
      Item(m.RLEN1), Item(m.RLEN2));
}

void Read(FileUnit& units, int unit, RigidElementRecord& m, IntegerWidth width) {
  IntegerPlaces in(width);
  Take(units, unit, RigidLayout(), in(m.MNO), in(m.JA), in(m.JB), in(m.JZ), in(m.MSEC), in(m.MMAT), Item::Into(m.RLEN1),
       Item::Into(m.RLEN2));
}

// Returns both record kinds in one common type. The kind comes from the caller and not from the
// record: columns 31 to 40 are two pin codes in one kind and the first rigid length in the other,
// so a wrong flag misreads them.
MemberRecord ReadMember(FileUnit& units, int unit, bool rigidEnd) {
  if (rigidEnd) {
    RigidElementRecord r;
    Read(units, unit, r);
    // The pin codes are not named here and keep the defaults of the member type; for an ordinary
    // member the same holds for the rigid lengths.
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

// Sets only the first five fields, so material, pin codes and rigid lengths keep what the caller
// had in them.
void ReadMemberTopology(FileUnit& units, int unit, MemberRecord& m, IntegerWidth width) {
  IntegerPlaces in(width);
  Take(units, unit, TopologyLayout(), in(m.MNO), in(m.JA), in(m.JB), in(m.JZ), in(m.MSEC));
}

void Write(FileUnit& units, int unit, const SectionRecord& s) {
  Put(units, unit, SectionLayout(), Item(s.SECNO), Item(s.AREA), Item(s.IX), Item(s.IY), Item(s.IZ));
}

void Read(FileUnit& units, int unit, SectionRecord& s, IntegerWidth width) {
  IntegerPlaces in(width);
  Take(units, unit, SectionLayout(), in(s.SECNO), Item::Into(s.AREA), Item::Into(s.IX), Item::Into(s.IY),
       Item::Into(s.IZ));
}

void ReadSectionForResume(FileUnit& units, int unit, SectionRecord& s) {
  // The section number is read with the 16-bit width whatever the caller uses elsewhere; this
  // reader offers no choice.
  IntegerPlaces in(IntegerWidth::Bits16);
  Take(units, unit, ResumeSectionLayout(), in(s.SECNO), Item::Into(s.AREA), Item::Into(s.IX), Item::Into(s.IY),
       Item::Into(s.IZ));
}

void Write(FileUnit& units, int unit, const StressPointRecord& p) {
  Items items;
  AppendValues(items, std::span<const float>(p.ZY));
  RecordWriter::write(units, unit, StressPointLayout(), items);
}

void Read(FileUnit& units, int unit, StressPointRecord& p) {
  Items items;
  AppendPlaces(items, std::span<float>(p.ZY));
  RecordReader::read(units, unit, StressPointLayout(), items);
}

void Write(FileUnit& units, int unit, const MaterialRecord& m) {
  Put(units, unit, MaterialLayout(), Item(m.MATNO), Item(m.E), Item(m.G), Item(m.U), Item(m.WGHT), Item(m.YIELD));
}

void Read(FileUnit& units, int unit, MaterialRecord& m, IntegerWidth width) {
  IntegerPlaces in(width);
  Take(units, unit, MaterialLayout(), in(m.MATNO), Item::Into(m.E), Item::Into(m.G), Item::Into(m.U),
       Item::Into(m.WGHT), Item::Into(m.YIELD));
}

void Write(FileUnit& units, int unit, const RestraintRecord& r) {
  // The list follows the layout: label, restraint codes, then values. Moving one group would put
  // integers under real fields.
  Items items{Item(r.NODEID)};
  AppendValues(items, std::span<const std::int32_t>(r.IREST));
  AppendValues(items, std::span<const float>(r.VAL));
  RecordWriter::write(units, unit, RestraintLayout(), items);
}

void Read(FileUnit& units, int unit, RestraintRecord& r, IntegerWidth width) {
  IntegerPlaces in(width);
  Items items{in(r.NODEID)};
  // The codes go through the same integer places as the label, so the chosen width applies to them
  // too.
  for (std::int32_t& code : r.IREST) items.push_back(in(code));
  AppendPlaces(items, std::span<float>(r.VAL));
  RecordReader::read(units, unit, RestraintLayout(), items);
}

// Does not touch VAL, which keeps its earlier contents.
void ReadRestraintCode(FileUnit& units, int unit, RestraintRecord& r, IntegerWidth width) {
  IntegerPlaces in(width);
  Items items{in(r.NODEID)};
  for (std::int32_t& code : r.IREST) items.push_back(in(code));
  RecordReader::read(units, unit, RestraintCodeLayout(), items);
}

void Write(FileUnit& units, int unit, const GravityRecord& g) {
  Put(units, unit, GravityLayout(), Item(g.NJL), Item(g.GX), Item(g.GY), Item(g.GZ));
}

void Read(FileUnit& units, int unit, GravityRecord& g, IntegerWidth width) {
  IntegerPlaces in(width);
  Take(units, unit, GravityLayout(), in(g.NJL), Item::Into(g.GX), Item::Into(g.GY), Item::Into(g.GZ));
}

void ReadGravityWide(FileUnit& units, int unit, GravityRecord& g) {
  Take(units, unit, WideGravityLayout(), Item::Into(g.NJL), Item::Into(g.GX), Item::Into(g.GY), Item::Into(g.GZ));
}

void Write(FileUnit& units, int unit, const NodalLoadRecord& l) {
  Put(units, unit, NodalLoadLayout(), Item(l.NODEID), Item(l.FX), Item(l.FY), Item(l.FZ), Item(l.MX), Item(l.MY),
      Item(l.MZ));
}

void Read(FileUnit& units, int unit, NodalLoadRecord& l, IntegerWidth width) {
  IntegerPlaces in(width);
  Take(units, unit, NodalLoadLayout(), in(l.NODEID), Item::Into(l.FX), Item::Into(l.FY), Item::Into(l.FZ),
       Item::Into(l.MX), Item::Into(l.MY), Item::Into(l.MZ));
}

void Write(FileUnit& units, int unit, const SpanLoadRecord& l) {
  // The direction is a single character, so it is passed as a view of length 1 on the record
  // itself, which outlives the write.
  Put(units, unit, SpanLoadLayout(), Item(l.MNO), Item(l.ITYPE), Item(std::string_view(&l.DIR, 1)), Item(l.W1),
      Item(l.W2), Item(l.X1), Item(l.X2));
}

namespace {
void ReadSpanLoadWith(FileUnit& units, int unit, const RecordLayout& layout, SpanLoadRecord& l, IntegerWidth width) {
  // The text item needs a string to fill, so the letter is read into a one-character string and
  // copied to DIR after the read. A read that throws leaves DIR unchanged.
  std::string dir(1, ' ');
  {
    IntegerPlaces in(width);
    Take(units, unit, layout, in(l.MNO), in(l.ITYPE), Item::Into(dir), Item::Into(l.W1), Item::Into(l.W2),
         Item::Into(l.X1), Item::Into(l.X2));
  }
  l.DIR = dir[0];
}
}  // namespace

void Read(FileUnit& units, int unit, SpanLoadRecord& l, IntegerWidth width) {
  ReadSpanLoadWith(units, unit, SpanLoadLayout(), l, width);
}

void ReadSpanLoadThreeDecimals(FileUnit& units, int unit, SpanLoadRecord& l) {
  ReadSpanLoadWith(units, unit, SpanLoadThreeDecimalsLayout(), l, IntegerWidth::Bits32);
}

}  // namespace model_records

namespace mr = model_records;

// The general file must come first, because its sizes set the number of joints, members, sections,
// materials and restraints read below. An error leaves by exception with the unit still connected;
// opening another file on that unit closes it.
Model ReadModel(FileUnit& units, int unit) {
  Model model;
  units.open(unit, kGeneralFile);
  // A negative count is taken as 0. Without this the cast to an unsigned size would turn -1 into
  // an enormous length.
  model.titles.resize(static_cast<std::size_t>(std::max(0, mr::ReadCount(units, unit))));
  for (std::string& title : model.titles) title = mr::ReadTitle(units, unit);
  mr::Read(units, unit, model.size);
  units.close(unit);
  const ProblemSize& size = model.size;

  units.open(unit, kJointFile);
  model.joints.resize(static_cast<std::size_t>(std::max(0, size.NJ)));
  for (JointRecord& joint : model.joints) mr::Read(units, unit, joint);
  // This count stands right behind the joints, so it is found only if exactly NJ joint records
  // come before it.
  model.IRENUM = mr::ReadCount(units, unit);
  units.close(unit);

  units.open(unit, kMemberFile);
  // The index is 1-based to match NREG: with NM 5 and NREG 3, members 1 to 3 are read as ordinary
  // records and 4 and 5 as rigid-end ones.
  for (std::int32_t i = 1; i <= size.NM; ++i) model.members.push_back(mr::ReadMember(units, unit, i > size.NREG()));
  units.close(unit);

  units.open(unit, kSectionFile);
  for (std::int32_t i = 0; i < size.NSEC; ++i) {
    // The two lists grow together, so entry i of each belongs to the same section, as the
    // alternating records in the file require.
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
  model.loadCases.resize(static_cast<std::size_t>(std::max(0, mr::ReadCountWith(units, unit, LoadCountLayout()))));
  for (LoadCase& loadCase : model.loadCases) {
    loadCase.LCTITLE = mr::ReadTitle(units, unit);
    mr::Read(units, unit, loadCase.gravity);
    // The gravity record carries the number of nodal loads behind it, so it has to be read before
    // the list can be sized.
    loadCase.nodalLoads.resize(static_cast<std::size_t>(std::max(0, loadCase.gravity.NJL)));
    for (NodalLoadRecord& load : loadCase.nodalLoads) mr::Read(units, unit, load);
    // The span load count follows the last nodal load; reading it earlier would take a load record
    // for a count.
    loadCase.spanLoads.resize(static_cast<std::size_t>(std::max(0, mr::ReadCountWith(units, unit, LoadCountLayout()))));
    for (SpanLoadRecord& load : loadCase.spanLoads) mr::Read(units, unit, load);
  }
  units.close(unit);
  return model;
}

// Titles, load cases and their loads are counted from the lists, but the sizes are written as they
// stand in the model. The caller must keep them in step with the lists, since reading back relies
// on them.
void WriteModel(FileUnit& units, const Model& model, int unit) {
  units.open(unit, kGeneralFile);
  mr::WriteCount(units, unit, static_cast<std::int32_t>(model.titles.size()));
  for (const std::string& title : model.titles) mr::WriteTitle(units, unit, title);
  mr::Write(units, unit, model.size);
  units.close(unit);

  units.open(unit, kJointFile);
  for (const JointRecord& joint : model.joints) mr::Write(units, unit, joint);
  mr::WriteCount(units, unit, model.IRENUM);
  units.close(unit);

  units.open(unit, kMemberFile);
  // A negative number of ordinary members counts as 0, so that the unsigned comparison below does
  // not treat every member as ordinary.
  const std::size_t ordinary = static_cast<std::size_t>(std::max(0, model.size.NREG()));
  for (std::size_t i = 0; i < model.members.size(); ++i) {
    const MemberRecord& m = model.members[i];
    // The index is 0-based here: with NREG 3, entries 0 to 2 are ordinary and entry 3 is the first
    // rigid-end record, the same split as on reading.
    if (i < ordinary) {
      // An ordinary record has no room for rigid lengths, so those in the member are not written;
      // in the other branch this applies to the pin codes.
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
    // A section without stress points gets a default record, which keeps the strict alternation of
    // section and stress point records.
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
  mr::WriteCount(units, unit, static_cast<std::int32_t>(model.loadCases.size()));
  for (const LoadCase& loadCase : model.loadCases) {
    mr::WriteTitle(units, unit, loadCase.LCTITLE);
    // The model is const, so the count is corrected in a copy. If NJL is 2 but the list holds 3
    // loads, 3 is written and the reader finds all of them.
    GravityRecord gravity = loadCase.gravity;
    gravity.NJL = static_cast<std::int32_t>(loadCase.nodalLoads.size());
    mr::Write(units, unit, gravity);
    for (const NodalLoadRecord& load : loadCase.nodalLoads) mr::Write(units, unit, load);
    mr::WriteCount(units, unit, static_cast<std::int32_t>(loadCase.spanLoads.size()));
    for (const SpanLoadRecord& load : loadCase.spanLoads) mr::Write(units, unit, load);
  }
  units.close(unit);
}

}  // namespace frame
