// The results stage driver: the model echo, the equation-number table and
// the load-case sequence with the listing of each load case's loads.
#include "forces/results_stage.h"

#include <algorithm>

#include "shared/loads_records.h"

namespace frame::forces {

namespace {

namespace mr = model_records;

// Runs the results stage: it echoes the model into the report, then works through the load cases
// one by one. EchoModel reads the model files in turn on kModelUnit and fills the tables of
// ResultsStage. ReindexEquationTable then puts the equation numbers into joint sequence order, for
// which it needs the JSEQ list made by the echo. For each load case the driver lists the loads,
// reads the load and displacement vectors, and hands over to the steps for end forces, stresses,
// displacements, reactions and equilibrium. Units are reused for different files, so the order of
// opens and closes matters.
std::size_t Count(std::int32_t count) { return static_cast<std::size_t>(std::max(0, count)); }

// Shared by the reads of the title, load case and span load counts; the layout is built once, on
// the first call.
const RecordLayout& CountLayout() {
  static const RecordLayout layout("(7I5)");
  return layout;
}

// The entries of a restraint code as the echo shows them: each entry that
// is not 0 puts its digit at the next free place from the left; an entry
// that needs more than one column shows as '*'.
std::string RestraintCodeCharacters(const std::array<std::int32_t, 6>& IREST) {
  // The codes {1, 0, 3, 0, 0, 12} give "13*" and three blanks. Six entries can fill at most the
  // six places, so next stays within the string.
  std::string code(6, ' ');
  std::size_t next = 0;
  for (const std::int32_t entry : IREST) {
    if (entry == 0) continue;
    code[next++] = entry >= 1 && entry <= 9 ? static_cast<char>('0' + entry) : '*';
  }
  return code;
}

// Fills two kinds of table: JSEQ goes by the place of the record in the file, while NODEID, X, Y
// and Z go by sequence number. As NJ records must bring NJ different numbers from 1 to NJ, each
// place is filled exactly once, and ReindexEquationTable relies on that.
void EchoJoints(ResultsStage& stage) {
  FileUnit& units = stage.units;
  static const RecordLayout heading(
      "(/,/,10X,'JOINT CO-ORDINATES :',/,/,15X,'NODE',12X,'X',14X,'Y',14X,'Z',/,14X,'NUMBER',3(8X,'CO-ORD.'),/)");
  static const RecordLayout jointLine("(15X,I4,1X,3(5X,F10.3))");
  static const RecordLayout listEnd("(I5,3F10.3,I5)");
  const std::int32_t NJ = stage.size.NJ;
  // Count turns a negative number into 0; a plain cast to an unsigned size would ask for a huge
  // table.
  const std::size_t joints = Count(NJ);

  units.open(kModelUnit, kJointFile);
  Report(units, heading);
  stage.JSEQ.assign(joints, 0);
  stage.NODEID.assign(joints, 0);
  stage.X.assign(joints, 0.0f);
  stage.Y.assign(joints, 0.0f);
  stage.Z.assign(joints, 0.0f);
  // Which record has taken each sequence number, to refuse a number given twice.
  std::vector<std::int32_t> recordOf(joints, 0);
  for (std::size_t i = 1; i <= joints; ++i) {
    JointRecord joint;
    mr::Read(units, kModelUnit, joint);
    // The range test has to come first, because the number is used as an index right after it.
    if (joint.JSEQ < 1 || joint.JSEQ > NJ) {
      throw ModelRejected(
          RefusalLine("JOINT %d: SEQUENCE NUMBER %d IS OUTSIDE 1 TO %d IN KVMOD.NOD", joint.NODEID, joint.JSEQ, NJ));
    }
    const std::size_t s = static_cast<std::size_t>(joint.JSEQ);
    if (recordOf[s - 1] != 0) {
      throw ModelRejected(RefusalLine("JOINTS %d AND %d HAVE THE SAME SEQUENCE NUMBER %d IN KVMOD.NOD",
                                      stage.NODEID[s - 1], joint.NODEID, joint.JSEQ));
    }
    recordOf[s - 1] = static_cast<std::int32_t>(i);
    // If the second record is node 40 with sequence number 1, JSEQ[1] becomes 1 and NODEID[0]
    // becomes 40.
    stage.JSEQ[i - 1] = joint.JSEQ;
    stage.NODEID[s - 1] = joint.NODEID;
    stage.X[s - 1] = joint.X;
    stage.Y[s - 1] = joint.Y;
    stage.Z[s - 1] = joint.Z;
  }
  // The JointListEnd may be missing or unreadable: IRENUM then stays 0.
  JointRecord end;
  std::int32_t flag = 0;
  const Items endItems{Item::Into(flag), Item::Into(end.X), Item::Into(end.Y), Item::Into(end.Z), Item::Into(end.JSEQ)};
  // The record is read into locals and the flag copied only on success, so a half-read line cannot
  // reach the stage.
  if (RecordReader::tryRead(units, kModelUnit, listEnd, endItems).ok()) stage.IRENUM = flag;

  for (std::size_t s = 1; s <= joints; ++s) {
    Report(units, jointLine, stage.NODEID[s - 1], stage.X[s - 1], stage.Y[s - 1], stage.Z[s - 1]);
    // Only the joint lines are counted here, not the heading. With two title lines the count comes
    // in at 2 + 8 + 10 = 20, so the 31st joint takes it to 51 and breaks the page.
    stage.pages.LINE += 1;
    if (s != joints && BreakFullPage(units, stage.pages, kFullEchoPage)) Report(units, heading);
  }
  units.close(kModelUnit);
}

// One of the two member lists of the echo: the heading on a new page, then
// the records, breaking full pages after a line.
template <typename Record, typename WriteLine>
void EchoMemberList(ResultsStage& stage, const RecordLayout& heading, std::int32_t count, WriteLine writeLine) {
  FileUnit& units = stage.units;
  StartNewPage(units, stage.pages);
  Report(units, heading);
  // The page start leaves LINE at 8 and the heading adds 8, so 35 members fit before the count
  // passes 50 (16 + 35 = 51). The same 8 is added after a break to keep later pages equally long.
  stage.pages.LINE += 8;
  for (std::int32_t m = 1; m <= count; ++m) {
    Record record;
    mr::Read(units, kModelUnit, record);
    writeLine(record);
    stage.pages.LINE += 1;
    // The test on m avoids a new page that would hold a heading and no members.
    if (m != count && BreakFullPage(units, stage.pages, kFullEchoPage)) {
      Report(units, heading);
      stage.pages.LINE += 8;
    }
  }
}

// Both lists lie in one file, ordinary members first, so the second list goes on reading where the
// first stopped. The file is left open; EchoSectionsAndMaterials closes it.
void EchoMembers(ResultsStage& stage) {
  FileUnit& units = stage.units;
  static const RecordLayout ordinaryHeading(
      "(/,/,11X,'MEMBER DEFINITION :',/,/,12X,'MEMBER',4X,'END-1',5X,'END-2',4X,'Z-AXIS',6X,'BEAM',4X,'MATERIAL',3X,"
      "'PIN-CODE',/,12X,'NUMBER',4X,'NODE',6X,'NODE',6X,'NODE',3X,2(2X,'PROPERTY'),/)");
  static const RecordLayout ordinaryLine("(11X,I5,5I10,4X,2I5)");
  static const RecordLayout rigidHeading(
      "(/,/,11X,'MEMBER DEFINITION :',/,/,12X,'MEMBER',4X,'END-1',5X,'E ND-2',4X,'Z-AXIS',6X,'BEAM',4X,'MATERIAL',"
      "11X,'RIGID ENDS',/,12X,'NUMBER',4X,'NODE',6X,'NODE',6X,'NODE',3X,2(2X,'PROPERTY'),5X,'END-1;d',8X,'END-2;b',/)");
  static const RecordLayout rigidLine("(11X,I5,5I10,2(5X,F10.6))");

  units.open(kModelUnit, kMemberFile);
  const std::int32_t NREG = stage.size.NREG(), NRIG = stage.size.NRIG;
  if (NREG != 0) {
    EchoMemberList<BeamElementRecord>(stage, ordinaryHeading, NREG, [&](const BeamElementRecord& m) {
      Report(units, ordinaryLine, m.MNO, m.JA, m.JB, m.JZ, m.MSEC, m.MMAT, m.IPIN1, m.IPIN2);
    });
  }
  if (NRIG != 0) {
    EchoMemberList<RigidElementRecord>(stage, rigidHeading, NRIG, [&](const RigidElementRecord& m) {
      Report(units, rigidLine, m.MNO, m.JA, m.JB, m.JZ, m.MSEC, m.MMAT, m.RLEN1, m.RLEN2);
    });
  }
}

// Besides printing, this fills the tables that ComputeStresses searches in each load case.
// sections and stressPoints share one index, so they must be sized and filled together.
void EchoSectionsAndMaterials(ResultsStage& stage) {
  FileUnit& units = stage.units;
  static const RecordLayout stressHeading(
      "(/,10X,'BEAM SECTION PROPERTIES :',/,/,15X,'BEAM NO.',6X,'AREA',7X,'IXX',7X,'IYY',7X,'IZZ',15X,'POINT-1',3X,"
      "'POINT-2',3X,'POINT-3',3X,'POINT-4',/)");
  static const RecordLayout plainHeading(
      "(/,10X,'BEAM SECTION PROPERTIES : ',/,/,15X,'BEAM NO.',6X,'AREA',7X,'IXX',7X,'IYY',7X,'IZZ')");
  static const RecordLayout plainLine("(15X,I5,3X,F10.3,1X,3F10.3)");
  static const RecordLayout stressLine("(15X,I5,3X,F10.3,1X,3F10.2,8X,'CZ',4F10.3,/,72X,'CY',4F10.3)");
  static const RecordLayout materialHeading(
      "(/,/,10X,'MATERIAL PROPERTIES :',/,/,15X,'MATL NO.',7X,'E',11X,'G',8X,'U',6X,'UNIT WGT',5X,'YIELD')");
  static const RecordLayout materialLine("(17X,I3,3X,2E12.4,F7.3,2E12.4)");

  StartNewPage(units, stage.pages);
  Report(units, stage.stressesComputed() ? stressHeading : plainHeading);
  units.close(kModelUnit);
  units.open(kModelUnit, kSectionFile);
  stage.sections.assign(Count(stage.size.NSEC), {});
  stage.stressPoints.assign(Count(stage.size.NSEC), {});
  for (std::size_t s = 0; s < stage.sections.size(); ++s) {
    // These references are bound before the reads below and show the values once the records are
    // in; the tables must not be resized inside the loop.
    const SectionRecord& section = stage.sections[s];
    const std::array<float, 8>& p = stage.stressPoints[s].ZY;
    mr::Read(units, kModelUnit, stage.sections[s]);
    // The stress points are read even when they are not printed, because their record stands
    // between this section and the next.
    mr::Read(units, kModelUnit, stage.stressPoints[s]);
    if (stage.stressesComputed()) {
      // ZY holds the points as pairs: the even places print on the CZ line and the odd ones on the
      // CY line.
      Report(units, stressLine, section.SECNO, section.AREA, section.IX, section.IY, section.IZ, p[0], p[2], p[4], p[6],
             p[1], p[3], p[5], p[7]);
    } else {
      Report(units, plainLine, section.SECNO, section.AREA, section.IX, section.IY, section.IZ);
    }
  }
  units.close(kModelUnit);

  units.open(kModelUnit, kMaterialFile);
  Report(units, materialHeading);
  stage.materials.assign(Count(stage.size.NMAT), {});
  for (MaterialRecord& m : stage.materials) {
    mr::Read(units, kModelUnit, m);
    Report(units, materialLine, m.MATNO, m.E, m.G, m.U, m.WGHT, m.YIELD);
  }
}

// These records are printed and not kept in the stage. The first close below ends the material
// file, which the previous echo leaves open on the same unit.
void EchoRestraints(ResultsStage& stage) {
  FileUnit& units = stage.units;
  static const RecordLayout heading(
      "(/,10X,'JOINT RESTRAINTS :',/,/,10X,'NODE',2X,'REST. DOF',5X,'X-T',7X,'Y-T',7X,'Z-T',7X,'X-R',7X,'Y-R',7X,"
      "'Z-R',/,11X,'NO.',4X,'CODE',9X,'1',9X,'2',9X,'3',9X,'4',9X,'5',9X,'6',/)");
  static const RecordLayout restraintLine("(9X,I5,3X,6A1,2X,6F10.3)");

  StartNewPage(units, stage.pages);
  Report(units, heading);
  units.close(kModelUnit);
  units.open(kModelUnit, kRestraintFile);
  for (std::int32_t k = 0; k < stage.size.NRJ; ++k) {
    RestraintRecord r;
    mr::Read(units, kModelUnit, r);
    const std::string code = RestraintCodeCharacters(r.IREST);
    // Each character goes to its own A1 field as a view into code, which therefore has to live
    // until the line is written.
    auto c = [&code](std::size_t i) { return std::string_view(code).substr(i, 1); };
    Report(units, restraintLine, r.NODEID, c(0), c(1), c(2), c(3), c(4), c(5), r.VAL[0], r.VAL[1], r.VAL[2], r.VAL[3],
           r.VAL[4], r.VAL[5]);
  }
  units.close(kModelUnit);
}

void EchoProblemSize(ResultsStage& stage) {
  FileUnit& units = stage.units;
  static const RecordLayout inCore("(/,/,15X,'*** SOLUTION BY IN-CORE RECURSION ***')");
  static const RecordLayout outOfCore("(/,/,15X,'*** SOLUTION OUT-OF-CORE METHOD ***')");
  static const RecordLayout sizeBlock(
      "(/,10X,'**** PROBLEM SIZE TABULATION ****',/,15X,'NUMBER OF DEGREES OF FREEDOM = ',I4,/,15X,'BANDWIDTH "
      "DIMENSION--------------> = ',I4,/,15X,'NUMBER OF STIFFNESS ENTRIES = ',I7,/,15X,'NUMBER OF LOAD CASES "
      "-------------------> = ',I5,/,/)");
  const AnalysisCountsRecord& c = stage.counts;
  // A value above 1 prints neither line.
  if (c.ISOLVE == 1) Report(units, inCore);
  if (c.ISOLVE <= 0) Report(units, outOfCore);
  Report(units, sizeBlock, c.NEQ, c.NBAND, c.NSTIFF, c.NLC);
}

// The tables by equation number and by joint are sized from the counts of
// "KVTMP.G2" and of the joint file; they must agree before any of them is
// indexed.
void CheckAnalysisCounts(const ResultsStage& stage) {
  const AnalysisCountsRecord& c = stage.counts;
  // Each joint has six degrees of freedom, so 4 joints require NTOT 24. Later code indexes by
  // joint and by equation without testing again.
  if (c.NTOT != 6 * std::max(0, stage.size.NJ)) {
    throw ModelRejected(RefusalLine("KVTMP.G2 HOLDS %d DEGREES OF FREEDOM, KVMOD.GEN %d JOINTS: RUN THE ANALYSIS AGAIN",
                                    c.NTOT, stage.size.NJ));
  }
  // The equations form three runs: 1 to NEQ, IS0 to IR0 - 1, and IR0 to NTOT. With NTOT 24 and NEQ
  // 18, IS0 must be 19 and IR0 may be 19 to 25, where 25 leaves the last run empty. Together the
  // tests also keep NEQ from exceeding NTOT.
  if (c.NEQ < 0 || c.IS0 != c.NEQ + 1 || c.IR0 < c.IS0 || c.IR0 > c.NTOT + 1) {
    throw ModelRejected(RefusalLine("KVTMP.G2: EQUATION COUNTS NEQ %d, IS0 %d, IR0 %d DO NOT FIT %d DEGREES OF FREEDOM",
                                    c.NEQ, c.IS0, c.IR0, c.NTOT));
  }
}

}  // namespace

// Takes the place of a joint in the joint file, counted from 1, not its node number, and gives its
// sequence number. It works only after EchoJoints has filled JSEQ.
std::int32_t ResultsStage::sequenceOf(std::int32_t jointIndex) const {
  if (jointIndex < 1 || jointIndex > static_cast<std::int32_t>(JSEQ.size())) {
    throw ModelRejected(RefusalLine("KVTMP.MEB: JOINT INDEX %d IS OUTSIDE 1 TO %d", jointIndex, size.NJ));
  }
  return JSEQ[jointIndex - 1];
}

// Needs stage.counts to be read already, as the structure block prints values from it. The records
// of the general file are taken in their fixed order: title count, titles, problem size.
void EchoModel(ResultsStage& stage) {
  FileUnit& units = stage.units;
  static const RecordLayout structureBlock(
      "(/,10X,'STRUCTURE DEFINITION: ',/,15X,'NUMBER OF JOINTS = ',I3,/,15X,'NUMBER OF MEMBERS = ',I3,/,15X,'NUMBER "
      "OF BEAM PROPERTIES =',I3,/,15X,'NUMBER OF MATERIALS = ',I2,/,15X,'NUMBER OF RESTRAINED NODES = ',I3,/,15X,"
      "'NUMBER OF RIGID ENDED MEMBERS = ',I3,/,15X,'NUMBER OF RIGID LINKS = ',I3,/,15X,'NUMNER OF ZERO LENGTH "
      "ELEMENTS = ',I3,/,15X,'PROBLEM DENSITY = ',F7.4,/)");

  units.open(kModelUnit, kGeneralFile);
  const std::int32_t NTITLE = mr::ReadWith<TitleCountRecord>(units, kModelUnit, CountLayout()).NTITLE;
  // Resetting PAGE to 0 makes the header below page 1, with its own opening layout. The titles are
  // kept because each load case prints them again.
  stage.pages = {};
  stage.titles.assign(Count(NTITLE), std::string());
  for (std::string& title : stage.titles) title = mr::ReadTitle(units, kModelUnit);
  PrintPageHeader(units, stage.pages, stage.titles);
  mr::Read(units, kModelUnit, stage.size);
  const ProblemSize& s = stage.size;
  const AnalysisCountsRecord& c = stage.counts;
  Report(units, structureBlock, s.NJ, s.NM, s.NSEC, s.NMAT, s.NRJ, s.NRIG, c.N99, c.NZL, c.DENS);
  stage.pages.LINE += 10;
  units.close(kModelUnit);

  EchoJoints(stage);
  EchoMembers(stage);
  EchoSectionsAndMaterials(stage);
  EchoRestraints(stage);
  EchoProblemSize(stage);
}

void ReindexEquationTable(ResultsStage& stage) {
  FileUnit& units = stage.units;
  // The check must precede the tables below, which take their size from NTOT.
  CheckAnalysisCounts(stage);
  const std::int32_t NTOT = stage.counts.NTOT;
  units.open(kTableUnit, kEquationNumberFile, OpenStatus::Unknown, FileKind::Unformatted);
  std::vector<std::int32_t> read(Count(NTOT));
  for (EquationNumberRecord& e : read) {
    ReadRecord(units.scratch(kTableUnit), e);
    // Equation numbers later index DISP, which has NTOT entries, so a number outside the range is
    // refused here once for all load cases.
    if (e < 1 || e > NTOT) throw ModelRejected(RefusalLine("KVTMP.JN: EQUATION NUMBER %d IS OUTSIDE 1 TO %d", e, NTOT));
  }
  units.close(kTableUnit);
  // Record k of the file belongs to the joint index in k; the report goes
  // by sequence number. With the joints in entry order the two are the
  // same, so the table is re-indexed whatever the closing flag of the
  // joint file says: a file in another order is then still read right.
  stage.JEQ.assign(read.size(), 0);
  for (std::size_t i = 0; i < stage.JSEQ.size(); ++i) {
    const std::size_t s = static_cast<std::size_t>(stage.JSEQ[i]);
    // If the first joint record has sequence number 3, read[0] to read[5] go to JEQ[12] to
    // JEQ[17].
    for (std::size_t d = 0; d < 6; ++d) stage.JEQ[6 * (s - 1) + d] = read[6 * i + d];
  }
}

// Reads one load case from the load file in record order: title, gravity factors with the joint
// load count, joint loads, span load count, span loads. Each record must be consumed even if its
// printing changes, or the next load case would start in the wrong place.
void ListLoadCase(ResultsStage& stage) {
  FileUnit& units = stage.units;
  const std::int32_t LC = stage.loadCase;
  static const RecordLayout title("(/,10X,'**** LOAD CASE NUMBER ',I2,' ****',/,10X,'TITLE:  ',A64)");
  static const RecordLayout gravityBlock(
      "(/,/,10X,'NUMBER OF JOINTS WITH LOADS = ',I3,/,10X,'X-GRAVITY COEFFICIENT = ',F8.4,/,10X,'Y-GRAVITY "
      "COEFFICIENT = ',F8.4,/,10X,'Z-GRAVITY COEFFICIENT = ',F8.4,/,/)");
  static const RecordLayout jointLoadHeading(
      "(/,10X,'*** APPLIED JOINT LOADS ***',/,/,10X,'JOINT',3X,'\"X\" FORCE',2X,'\"Y\" FORCE',2X,'\"Z\" FORCE',2X,"
      "'\"X\" MOMENT',2X,'\"Y\" MOMENT',2X,'\"Z\" MOMENT',/)");
  static const RecordLayout jointLoadLine("(10X,I5,1X,F10.3,5(1X,F10.3))");
  static const RecordLayout caseLine("(15X,'<< LOAD CASE NO. ',I3,' >>',/)");
  static const RecordLayout spanCount("(/,10X,'NUMBER OF SPANS WITH INTERIOR LOADS = ',I3)");
  static const RecordLayout spanHeading(
      "(/,/,10X,'*** INTERIOR SPAN LOADS ***',/,/,10X,'BEAM',6X,'LOAD',6X,'LOAD',9X,'FORCE',5X,'FORCE',9X,'POSITION',"
      "/,11X,'NO.',6X,'TYPE',4X,'DIRECTION',6X,'END-1',5X,'END-2',6X,'X1/L',6X,'X2/L',/)");
  static const RecordLayout spanLine("(10X,I4,6X,I2,10X,A1,7X,F8.3,2X,F8.3,2X,F8.3,2X,F8.3,/)");

  stage.LCTITLE = mr::ReadTitle(units, kModelUnit);
  Report(units, title, LC, stage.LCTITLE);

  GravityRecord& g = stage.gravity;
  mr::ReadGravityWide(units, kModelUnit, g);
  Report(units, gravityBlock, g.NJL, g.GX, g.GY, g.GZ);
  stage.pages.LINE += 8;

  if (g.NJL != 0) Report(units, jointLoadHeading);
  for (std::int32_t k = 0; k < g.NJL; ++k) {
    NodalLoadRecord l;
    mr::Read(units, kModelUnit, l);
    Report(units, jointLoadLine, l.NODEID, l.FX, l.FY, l.FZ, l.MX, l.MY, l.MZ);
    stage.pages.LINE += 2;
    if (BreakFullPage(units, stage.pages, kFullEchoPage)) Report(units, jointLoadHeading);
  }

  const std::int32_t NEL = mr::ReadWith<SpanLoadCountRecord>(units, kModelUnit, CountLayout()).NEL;
  // With no span loads the count is the last record of the load case, so the file already stands
  // at the next title.
  if (NEL == 0) return;
  StartNewPage(units, stage.pages);
  Report(units, caseLine, LC);
  Report(units, spanCount, NEL);
  Report(units, spanHeading);
  // The count goes from 8 to 14 and each span adds 2, so the 19th span brings it to 52 and breaks
  // the page.
  stage.pages.LINE += 6;
  for (std::int32_t k = 0; k < NEL; ++k) {
    SpanLoadRecord l;
    mr::Read(units, kModelUnit, l);
    Report(units, spanLine, l.MNO, l.ITYPE, std::string_view(&l.DIR, 1), l.W1, l.W2, l.X1, l.X2);
    stage.pages.LINE += 2;
    if (BreakFullPage(units, stage.pages, kFullEchoPage)) {
      Report(units, spanHeading);
      Report(units, caseLine, LC);
    }
  }
}

// Loads RLOAD, PTOT and DISP for the current load case. The load and displacement files are opened
// once before the loop and read on from case to case, so exactly one case's records must be taken
// here.
void ReadLoadCaseVectors(ResultsStage& stage) {
  FileUnit& units = stage.units;
  const AnalysisCountsRecord& c = stage.counts;
  stage.RLOAD.assign(Count(c.NTOT), 0.0f);
  ScratchRecordFile& pld = units.scratch(kLoadVectorUnit);
  for (LoadVectorRecord& p : stage.RLOAD) ReadRecord(pld, p);
  for (LoadVectorRecord& p : stage.PTOT) ReadRecord(pld, p);

  // The zeros matter: equations IS0 to IR0 - 1 are not read from a file and keep them. With NEQ
  // 18, IR0 23 and NTOT 24, 1 to 18 come from the displacement file, 19 to 22 stay 0, and 23 and
  // 24 come from the prescribed values.
  stage.DISP.assign(Count(c.NTOT), 0.0f);
  ScratchRecordFile& sto = units.scratch(kDisplacementUnit);
  for (std::int32_t e = 1; e <= c.NEQ; ++e) ReadRecord(sto, stage.DISP[e - 1]);
  if (c.IFLAG0 != 1) {
    ScratchRecordFile& rds = units.scratch(kTableUnit);
    for (std::int32_t e = c.IR0; e <= c.NTOT; ++e) ReadRecord(rds, stage.DISP[e - 1]);
    // The prescribed values are the same for each load case, so the file goes back to its start
    // for the next one.
    units.rewind(kTableUnit);
  }
}

void ResultsStageMain(FileUnit& units) {
  static const RecordLayout colourLayout("(1X,A10)");
  RecordWriter::write(units, kConsole, colourLayout, {Item("\x1b[44;37;1m")});

  ResultsStage stage(units);
  units.open(kReportUnit, "KVSTIFF.OUT");
  units.open(kModelUnit, kAnalysisCountsFile, OpenStatus::Unknown, FileKind::Unformatted);
  // The counts come first because the echo, the table checks and the load case loop all depend on
  // them.
  ReadRecord(units.scratch(kModelUnit), stage.counts);
  units.close(kModelUnit);

  EchoModel(stage);
  ReindexEquationTable(stage);

  units.open(kTableUnit, kPrescribedValueFile, OpenStatus::Unknown, FileKind::Unformatted);
  units.open(kLoadVectorUnit, kLoadVectorFile, OpenStatus::Unknown, FileKind::Unformatted);
  units.open(kModelUnit, kLoadFile);
  units.open(kFixedEndForceUnit, kFixedEndForceFile, OpenStatus::Unknown, FileKind::Direct, kFixedEndForceRecordLength);
  units.open(kDisplacementUnit, kDisplacementFile, OpenStatus::Unknown, FileKind::Unformatted);
  // This is the first record of the load file; reading it leaves the unit at the title of load
  // case 1, where ListLoadCase begins.
  const std::int32_t NLC = mr::ReadWith<LoadCaseCountRecord>(units, kModelUnit, CountLayout()).NLC;

  const bool stresses = stage.stressesComputed();
  for (stage.loadCase = 1; stage.loadCase <= NLC; ++stage.loadCase) {
    if (stresses) units.open(kEndForceUnit, kFactorRowFile, OpenStatus::Unknown, FileKind::Unformatted);
    // Opened again in each load case because ComputeEndForces reads the rows in sequence from the
    // first member on.
    units.open(kStiffnessRowUnit, kElementStiffnessFile, OpenStatus::Unknown, FileKind::Unformatted);
    PrintPageHeader(units, stage.pages, stage.titles);
    ListLoadCase(stage);
    ReadLoadCaseVectors(stage);
    units.open(kGeometryUnit, kMemberGeometryFile, OpenStatus::Unknown, FileKind::Unformatted);
    if (stage.counts.N99 != 0) {
      // DISP is refilled for each load case, so this step is repeated each time, and it must come
      // before ComputeEndForces takes the end displacements.
      ApplyRigidLinks(units.scratch(kGeometryUnit), stage.DISP, stage.JEQ, stage.size.NM, stage.X, stage.Y, stage.Z,
                      stage.counts.N99, stage.JSEQ);
    }
    ComputeEndForces(stage);
    // The end forces have just been written; without going back to the start ComputeStresses would
    // read from behind the last record.
    if (stresses) units.rewind(kEndForceUnit);
    units.close(kStiffnessRowUnit);
    units.close(kGeometryUnit);
    // The member geometry is no longer needed once the end forces are done, so its unit now takes
    // the support stiffness file, opened for direct access.
    units.open(kGeometryUnit, kSupportStiffnessFile, OpenStatus::Unknown, FileKind::Direct, kCoefficientRecordLength);
    if (stresses) ComputeStresses(stage);
    ReportDisplacements(stage);
    if (stresses) units.close(kEndForceUnit);
    ComputeReactions(stage);
    ReportEquilibrium(stage);
    units.close(kGeometryUnit);
    if (stage.counts.IFLAG0 != 1) units.close(kStiffnessRowUnit);
  }
}

}  // namespace frame::forces
