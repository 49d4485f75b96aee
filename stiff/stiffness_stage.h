// The stiffness stage: reads the model, numbers the equations, forms the band
// profile, assembles every member into the band and support-coupling files
// and writes the tables and counts that the later analysis stages read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shared/equation_numbering.h"
#include "shared/file_unit.h"
#include "shared/model_files.h"
#include "shared/program_stop.h"
#include "shared/resolved_member.h"
#include "shared/stiff_records.h"
#include "stiff/member_stiffness.h"

namespace frame::stiff {

// The run state of one stiffness stage run.
struct StiffnessStage {
  explicit StiffnessStage(FileUnit& fileUnits) : units(fileUnits) {}

  FileUnit& units;
  ProblemSize size;
  std::int32_t NTOT = 0, NLC = 0, NSTIFF = 0, NZL = 0, IFLAG0 = 0, ISOLVE = 0;
  std::vector<JointRecord> joints;
  std::vector<ResolvedMember> members;
  // By member, as the check formed them (nothing for a rigid link): what
  // the element phase assembles (and transforms in place for a link), so
  // that no stiffness is formed twice.
  std::vector<FormedMemberStiffness> formed;
  std::vector<SectionRecord> sections;
  std::vector<MaterialRecord> materials;
  // The four tables that share one WorkTable of 6000 entries in turn, each
  // use ending before the next begins (the DofStatus of the numbering, the
  // prescribed values, the row band widths, the support column ranges),
  // each kept in a table of its own; the ranges' two entries per restrained
  // equation keep the WorkTable's limit of 3000 restrained equations.
  EquationNumbering numbering;
  BandProfile profile;
  std::vector<float> PVAL;                 // prescribed values by restrained index
  std::vector<SupportColumnRange> ranges;  // by restrained index

  // The data FormMemberStiffness needs for a member that is not a link.
  MemberData memberData(const ResolvedMember& m) const;
};

// The whole stage, from the colour record to the last scratch file.
void StiffnessStageMain(FileUnit& units);

// The phases, in the order StiffnessStageMain runs them.
void ReadModelData(StiffnessStage& stage);
// Refuses a model whose member tables the stage cannot take: every member
// end names a joint; every member that is not a rigid link gets its section
// and material, and its stiffness can be formed within the 32-bit range.
void ResolveAndCheckMembers(StiffnessStage& stage);
void NumberStageEquations(StiffnessStage& stage);
void ReadPrescribedValues(StiffnessStage& stage);
void BuildBandProfile(StiffnessStage& stage);
void AssembleStiffness(StiffnessStage& stage);
void WriteStageSummary(StiffnessStage& stage);
// Writes "KVTMP.RPD": minus the support-coupling stiffness times the
// prescribed values, for every equation.
void SupportDisplacementLoads(StiffnessStage& stage);

// The screen line with the band width and the density.
void WriteBandLine(FileUnit& units, std::int32_t NBAND, float DENS);

}  // namespace frame::stiff
