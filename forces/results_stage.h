// The results stage: echoes the model into the report "KVSTIFF.OUT", then
// for every load case lists its loads and reports the member end forces,
// member stresses, joint displacements, support reactions and the load
// equilibrium check.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "forces/member_forces.h"
#include "forces/report_pages.h"
#include "shared/file_unit.h"
#include "shared/model_files.h"
#include "shared/program_stop.h"
#include "shared/stiff_records.h"

namespace frame::forces {

// Units of the stage's files.
inline constexpr int kDisplacementUnit = 1;   // "KVTMP.STO"
inline constexpr int kModelUnit = 5;          // "KVTMP.G2", the model files in turn, then "KVMOD.LDS"
inline constexpr int kTableUnit = 6;          // "KVTMP.JN", then "KVTMP.RDS"
inline constexpr int kStiffnessRowUnit = 4;   // "KVTMP.EST"; "KVMOD.MEM" for the stresses; "KVTMP.RPD"
inline constexpr int kEndForceUnit = 7;       // the stage's own "KVTMP.STF"; "KVTMP.RMP"
inline constexpr int kFixedEndForceUnit = 8;  // "KVTMP.SHR"
inline constexpr int kGeometryUnit = 9;       // "KVTMP.MEB", then "KVTMP.SMR"
inline constexpr int kLoadVectorUnit = 10;    // "KVTMP.PLD"

// The records of the stage's own "KVTMP.STF", a sequential scratch file
// written anew in every load case: one end force in member axes per record,
// the twelve of every member that is not a rigid link in member order. It
// shares only its name with the solver's file.
using EndForceScratchRecord = float;

// The run state of one results stage run. Joint tables are kept by
// sequence number s (entry s - 1), the position of the joint in entry
// order; vectors by equation number e sit at entry e - 1.
struct ResultsStage {
  explicit ResultsStage(FileUnit& fileUnits) : units(fileUnits) {}

  FileUnit& units;
  AnalysisCountsRecord counts;  // "KVTMP.G2"
  ProblemSize size;             // "KVMOD.GEN"
  std::vector<std::string> titles;
  std::string LCTITLE;
  ReportPages pages;
  std::int32_t IRENUM = 0;
  std::vector<std::int32_t> JSEQ;  // by joint index (record position in "KVMOD.NOD")
  std::vector<std::int32_t> NODEID;
  std::vector<float> X, Y, Z;
  std::vector<std::int32_t> JEQ;  // entry 6(s-1)+d-1 after the re-indexing
  std::vector<SectionRecord> sections;
  std::vector<StressPointRecord> stressPoints;
  std::vector<MaterialRecord> materials;  // MATNO and YIELD are used, the rest echoed

  // Per load case.
  std::int32_t loadCase = 0;
  GravityRecord gravity;
  std::vector<float> DISP, RLOAD;
  std::array<float, 6> PTOT{}, RTOT{};

  bool stressesComputed() const { return size.ISTR != 1; }
  std::int32_t NRDOF() const { return counts.NTOT - counts.IR0 + 1; }
  // The equation number of DOF d of the joint with sequence number s.
  std::int32_t equation(std::int32_t s, std::int32_t d) const { return JEQ[6 * (s - 1) + d - 1]; }
  // The joint's sequence number from its joint index, refused when the
  // index names no joint.
  std::int32_t sequenceOf(std::int32_t jointIndex) const;
};

// The whole stage, from the colour record to the last load case.
void ResultsStageMain(FileUnit& units);

// The echo of the model: title lines, structure definition, joints,
// members, sections, materials, restraints, solution line and problem size.
void EchoModel(ResultsStage& stage);
// Reads "KVTMP.JN" and re-indexes it by joint sequence number.
void ReindexEquationTable(ResultsStage& stage);
// The title, gravity factors, joint loads and span loads of the load case.
void ListLoadCase(ResultsStage& stage);
// The load vector of the load case, its displacements and the prescribed
// values of the restrained equations.
void ReadLoadCaseVectors(ResultsStage& stage);

// The end forces of every member in member axes, listed; with stresses
// they go to the stage's own "KVTMP.STF" too.
void ComputeEndForces(ResultsStage& stage);
// The stresses and factors of safety of every member, from "KVTMP.STF".
void ComputeStresses(ResultsStage& stage);

// Sets the displacements of every rigid-link slave joint from its master's,
// reading the member geometry from meb (left rewound). Joint tables X, Y, Z
// and JEQ by sequence number, JSEQ by joint index; DISP by equation number.
void ApplyRigidLinks(ScratchRecordFile& meb, std::span<float> DISP, std::span<const std::int32_t> JEQ, std::int32_t NM,
                     std::span<const float> X, std::span<const float> Y, std::span<const float> Z, std::int32_t N99,
                     std::span<const std::int32_t> JSEQ);
// The six displacements of a slave joint b that follows master a rigidly:
// the master's translations plus its rotation times the offset b - a, and
// its rotations.
std::array<float, 6> SlaveDisplacements(const std::array<float, 6>& master, const std::array<float, 3>& a,
                                        const std::array<float, 3>& b);

void ReportDisplacements(ResultsStage& stage);
// The reaction at every restrained equation, listed joint by joint with the
// totals about the global origin.
void ComputeReactions(ResultsStage& stage);
void ReportEquilibrium(ResultsStage& stage);

}  // namespace frame::forces
