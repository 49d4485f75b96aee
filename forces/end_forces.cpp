// Member end forces and member stresses of one load case.
#include "forces/member_forces.h"
#include "forces/results_stage.h"
#include "shared/loads_records.h"

namespace frame::forces {

namespace {

// Turns the displacements of one load case into member end forces and, when stresses are wanted,
// into member stresses, and prints both blocks in the report. ComputeEndForces walks the members
// in file order and leaves twelve forces per member on kEndForceUnit. ComputeStresses reads them
// back in the same order after the driver has rewound the unit, so both loops must skip the same
// members, the rigid links.
void EndForceHeading(ResultsStage& stage) {
  static const RecordLayout heading(
      "(/,10X,'**** MEMBER END REACTIONS ****',/,10X,'>> LOAD CASE NO. ',I2,'<<',/,/,10X,'MEMBER',7X,'END',8X,"
      "'AXIAL',7X,'SHEAR',7X,'SHEAR',8X,'TORQUE',6X,'MOMENT',6X,'MOMENT',/,10X,'NUMBER',20X,'X',11X,'Y',11X,'Z',12X,"
      "'X',11X,'Y',11X,'Z',/)");
  Report(stage.units, heading, stage.loadCase);
}

void StressHeading(ResultsStage& stage) {
  static const RecordLayout heading(
      "(/,/,10X,'*** MEMBER STRESSES ***',/,10X,'>> LOAD CASE NO. ',I2,'<<',/,/,8X,'MEMBER',2X,'NODE',5X,'AXIAL',6X,"
      "'POINT-1',5X,'POINT-2',5X,'POINT-3',5X,'POINT-4',5X,'MAXIMUM',5X,'MINIMUM',5X,'FACTOR OF',/,10X,'NO.',4X,"
      "'NO.',5X,'STRESS',53X,'STRESS',6X,'STRESS',8X,'SAFETY',/)");
  Report(stage.units, heading, stage.loadCase);
}

// After the entry of member m of a member block: a new page with the
// block's heading once the page is full, unless m is the last.
template <typename Heading>
void MemberBlockPageTest(ResultsStage& stage, std::int32_t m, Heading heading) {
  stage.pages.LINE += 3;
  if (m != stage.size.NM && BreakFullPage(stage.units, stage.pages, kFullResultPage)) heading(stage);
}

}  // namespace

void ComputeEndForces(ResultsStage& stage) {
  FileUnit& units = stage.units;
  static const RecordLayout memberLines("(9X,A1,I5,7X,I5,1X,6F12.3,/,22X,I5,1X,6F12.3,/)");
  StartNewPage(units, stage.pages);
  EndForceHeading(stage);

  ScratchRecordFile& meb = units.scratch(kGeometryUnit);
  ScratchRecordFile& est = units.scratch(kStiffnessRowUnit);
  DirectRecordFile& shr = units.direct(kFixedEndForceUnit);
  ScratchRecordFile* stf = stage.stressesComputed() ? &units.scratch(kEndForceUnit) : nullptr;
  const GravityRecord& g = stage.gravity;
  const std::int32_t NM = stage.size.NM;
  for (std::int32_t m = 1; m <= NM; ++m) {
    MemberGeometryRecord member;
    FixedEndForceRecord fixedEnd;
    // Both files are read before the link test. The geometry file is sequential and has a record
    // for a rigid link too, so skipping this read would give later members the wrong geometry.
    ReadRecord(meb, member);
    ReadRecord(shr, FixedEndForceRecordNumber(stage.loadCase, NM, m), fixedEnd);
    const std::int32_t sa = stage.sequenceOf(member.MJA), sb = stage.sequenceOf(member.MJB);
    // No stiffness rows are read for a rigid link; taking twelve here would use up those of the
    // next member.
    if (member.MSEC == kRigidLinkSection) continue;

    EndValues UEND{};
    for (std::int32_t d = 1; d <= 6; ++d) {
      // Equation numbers count from 1, hence the - 1. DOF 1 of end 2 lands in UEND[6].
      UEND[d - 1] = stage.DISP[stage.equation(sa, d) - 1];
      UEND[5 + d] = stage.DISP[stage.equation(sb, d) - 1];
    }
    MemberStiffnessRows E;
    for (ElementStiffnessRow& row : E) ReadRecord(est, row);
    const EndValues FG = GlobalEndForces(E, UEND);
    // A zero-length spring stands in global axes and carries no span load.
    const bool zeroLength = member.XL == 0.0f;
    const EndValues FL =
        zeroLength ? FG
                   : MemberAxisEndForces(FG, member.R, fixedEnd, AxialSelfWeightEndForces(member, g.GX, g.GY, g.GZ));

    if (stf != nullptr) {
      for (const EndForceScratchRecord value : FL) WriteRecord(*stf, value);
    }
    // The asterisk marks a member whose printed values are in global axes instead of member axes.
    const char mark = zeroLength ? '*' : ' ';
    Report(units, memberLines, std::string_view(&mark, 1), member.MNO, stage.NODEID[sa - 1], FL[0], FL[1], FL[2], FL[3],
           FL[4], FL[5], stage.NODEID[sb - 1], FL[6], FL[7], FL[8], FL[9], FL[10], FL[11]);
    MemberBlockPageTest(stage, m, EndForceHeading);
  }
}

void ComputeStresses(ResultsStage& stage) {
  FileUnit& units = stage.units;
  static const RecordLayout stressLines("(8X,I5,2X,I5,7E12.4,F11.3,/,15X,I5,12X,6E12.4,F11.3,/)");
  // The driver has closed the stiffness rows by now, which frees this unit for the member file.
  units.open(kStiffnessRowUnit, kMemberFile);
  StartNewPage(units, stage.pages);
  StressHeading(stage);

  ScratchRecordFile& stf = units.scratch(kEndForceUnit);
  const std::int32_t NM = stage.size.NM;
  for (std::int32_t m = 1; m <= NM; ++m) {
    // Members after the first NREG have the rigid-ended record. With NREG 8 and NM 10, records 9
    // and 10 are read that way.
    const MemberRecord member = model_records::ReadMember(units, kStiffnessRowUnit, m > stage.size.NREG());
    if (member.MSEC == kRigidLinkSection) continue;
    EndValues F;
    for (EndForceScratchRecord& value : F) ReadRecord(stf, value);

    // Each search stops at the first match; an index equal to the table size means the number was
    // not found, and must be refused before the table is indexed.
    std::size_t s = 0, i = 0;
    while (s < stage.sections.size() && stage.sections[s].SECNO != member.MSEC) ++s;
    while (i < stage.materials.size() && stage.materials[i].MATNO != member.MMAT) ++i;
    if (s == stage.sections.size()) {
      throw ModelRejected(RefusalLine("MEMBER %d: SECTION %d IS NOT IN KVMOD.BEM", member.MNO, member.MSEC));
    }
    if (i == stage.materials.size()) {
      throw ModelRejected(RefusalLine("MEMBER %d: MATERIAL %d IS NOT IN KVMOD.MAT", member.MNO, member.MMAT));
    }
    const SectionRecord& section = stage.sections[s];
    if (section.AREA == 0.0f || section.IY == 0.0f || section.IZ == 0.0f) {
      throw ModelRejected(RefusalLine("MEMBER %d: SECTION %d HAS A ZERO AREA, IYY OR IZZ: NO STRESSES CAN BE FORMED",
                                      member.MNO, member.MSEC));
    }
    const StressRow SIG = MemberStresses(F, section, stage.stressPoints[s], stage.materials[i].YIELD);
    // The second line starts at SIG[8] and leaves the axial column blank, since the axial stress
    // is printed for end 1 alone.
    Report(units, stressLines, member.MNO, member.JA, SIG[0], SIG[1], SIG[2], SIG[3], SIG[4], SIG[5], SIG[6], SIG[7],
           member.JB, SIG[8], SIG[9], SIG[10], SIG[11], SIG[12], SIG[13], SIG[14]);
    MemberBlockPageTest(stage, m, StressHeading);
  }
  units.close(kStiffnessRowUnit);
}

}  // namespace frame::forces
