// The load stage: for every load case, the load vector by equation number
// from the support displacements, self weight, joint loads and span loads,
// the load totals, the transfer of loads from rigid-link slaves to their
// masters, and every member's fixed-end forces.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "shared/file_unit.h"
#include "shared/model_files.h"
#include "shared/stiff_records.h"

namespace frame::loads {

// Units of the stage's files.
inline constexpr int kLoadUnit = 1;         // "KVMOD.LDS"
inline constexpr int kModelUnit = 2;        // "KVMOD.GEN", then "KVMOD.NOD"
inline constexpr int kGeometryUnit = 3;     // "KVTMP.MEB", then "KVTMP.JN"
inline constexpr int kCountsUnit = 4;       // "KVTMP.G2"
inline constexpr int kLoadVectorUnit = 7;   // "KVTMP.PLD"
inline constexpr int kFixedEndUnit = 8;     // "KVTMP.SHR"
inline constexpr int kSupportLoadUnit = 9;  // "KVTMP.RPD", once per load case

// The run state of one load stage run.
struct LoadStage {
  explicit LoadStage(FileUnit& fileUnits) : units(fileUnits) {}

  FileUnit& units;
  std::int32_t NJ = 0, NM = 0, NLC = 0;
  AnalysisCountsRecord counts;                // the eleven counts of "KVTMP.G2"
  std::vector<JointRecord> joints;            // by joint index - 1
  std::vector<MemberGeometryRecord> members;  // by member index - 1
  std::vector<EquationNumberRecord> JEQ;      // by DOF index - 1
  std::vector<float> P;                       // load vector by equation number - 1
  std::array<float, 6> PTOT{};                // FX, FY, FZ, MX, MY, MZ about the origin
  // The first joint with a number and the first member with a number, in
  // table order, as indices from 1.
  std::unordered_map<std::int32_t, std::int32_t> jointByNumber, memberByNumber;

  std::int32_t NTOT() const { return counts.NTOT; }
  // The load at the equation of DOF d (1..6) of joint index j.
  float& load(std::int32_t j, std::int32_t d) {
    return P[static_cast<std::size_t>(JEQ[static_cast<std::size_t>(6 * (j - 1) + d - 1)] - 1)];
  }
  const JointRecord& joint(std::int32_t j) const { return joints[static_cast<std::size_t>(j - 1)]; }
  const MemberGeometryRecord& member(std::int32_t m) const { return members[static_cast<std::size_t>(m - 1)]; }
  DirectRecordFile& fixedEndForces() { return units.direct(kFixedEndUnit); }
  // The joint index of NODEID, the member index of MNO; 0 when none has it.
  std::int32_t jointIndex(std::int32_t NODEID) const { return Find(jointByNumber, NODEID); }
  std::int32_t memberIndex(std::int32_t MNO) const { return Find(memberByNumber, MNO); }

 private:
  static std::int32_t Find(const std::unordered_map<std::int32_t, std::int32_t>& index, std::int32_t number) {
    const auto found = index.find(number);
    return found == index.end() ? 0 : found->second;
  }
};

// The whole stage, from the colour record to the closing of its files.
void LoadStageMain(FileUnit& units);

// Start-up after the files are open: the model counts, the stiffness
// stage's counts, member geometry and equation numbers, the joints, the
// number of load cases, and the zero fill of "KVTMP.SHR".
void ReadStageInputs(LoadStage& stage);

// One load case c: reads its records from "KVMOD.LDS", builds P and PTOT,
// moves the slaves' loads to their masters and writes the case to
// "KVTMP.PLD".
void FormLoadCase(LoadStage& stage, std::int32_t c);

// The support-displacement terms of "KVTMP.RPD" into P, as far as the file
// goes.
void SupportDisplacementTerms(LoadStage& stage);

// The case's span loads: the count record and the NEL span-load records.
void SpanLoads(LoadStage& stage, std::int32_t c);

// PTOT from P: every degree of freedom of every joint, about the origin.
void LoadTotals(LoadStage& stage);

// Ends the stage on a load that it cannot apply, with one line naming the
// load case, what carries the load and why:
// "LOAD CASE 2: SPAN LOAD ON MEMBER 17: THE MEMBER IS NOT IN KVMOD.MEM".
[[noreturn]] void RefuseLoad(std::int32_t c, std::string_view what, std::int32_t number, std::string_view why);

}  // namespace frame::loads
