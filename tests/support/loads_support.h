// Helpers for the load stage's tests: small models written as model files,
// the stiffness and load stages run on them, and the load stage's scratch
// files read back through the record layer.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shared/loads_records.h"
#include "shared/model_files.h"
#include "shared/stiff_records.h"
#include "tests/support/scratch_support.h"
#include "tests/support/stiff_models.h"
#include "tests/support/test_support.h"

namespace frame::loads::test_support {

using frame::test_support::JointIndex;
using frame::test_support::kFixed;
using frame::test_support::ProgramRun;
using frame::test_support::QuietUnits;
using frame::test_support::ReadLeadingRecords;
using frame::test_support::RunBuiltProgram;
using frame::test_support::WriteScratchRecords;

// One section (AREA 2, inertias 100, 200, 300) and one material (E 1000,
// G 400, WGHT 0.5, so 1 of weight per unit length), no joints or members yet.
inline Model BareModel() {
  Model model;
  model.titles = {"LOAD STAGE TEST"};
  model.sections = {{1, 2.0f, 100.0f, 200.0f, 300.0f}};
  model.stressPoints = {{}};
  model.materials = {{1, 1000.0f, 400.0f, 0.3f, 0.5f, 36.0f}};
  return model;
}

// Writes the model files and reads them back: the values as the stages see
// them, after the files' rounding.
inline Model Save(Model model) {
  frame::test_support::Save(model);
  QuietUnits quiet;
  return ReadModel(quiet.units);
}

// Runs the stiffness stage, then the load stage; the load stage's run.
inline ProgramRun RunStages() {
  const ProgramRun stiff = RunBuiltProgram("KVSTIFF");
  EXPECT_EQ(stiff.status, 0) << stiff.out << stiff.err;
  return RunBuiltProgram("KVLOADS");
}

inline std::vector<EquationNumberRecord> EquationNumbers(std::size_t NTOT) {
  return ReadLeadingRecords<EquationNumberRecord>(kEquationNumberFile, NTOT);
}

inline std::vector<MemberGeometryRecord> MemberGeometry(std::size_t NM) {
  return ReadLeadingRecords<MemberGeometryRecord>(kMemberGeometryFile, NM);
}

// One load case of "KVTMP.PLD": the loads by equation number and the totals.
struct CaseLoads {
  std::vector<float> P;  // by equation number - 1
  std::array<float, 6> PTOT{};
};

// The NLC cases of "KVTMP.PLD"; the file must end after them.
inline std::vector<CaseLoads> LoadVectors(std::size_t NTOT, std::size_t NLC) {
  QuietUnits quiet;
  quiet.units.open(1, kLoadVectorFile, OpenStatus::Old, FileKind::Unformatted);
  ScratchRecordFile& pld = quiet.units.scratch(1);
  std::vector<CaseLoads> cases(NLC);
  for (CaseLoads& c : cases) {
    c.P.resize(NTOT);
    for (float& p : c.P) ReadRecord(pld, p);
    for (float& t : c.PTOT) ReadRecord(pld, t);
  }
  float beyond = 0.0f;
  EXPECT_RUN_TIME_ERROR(ReadRecord(pld, beyond), code::kEndOfFile);
  quiet.units.close(1);
  return cases;
}

// Every record of "KVTMP.SHR", which must hold exactly count records.
inline std::vector<FixedEndForceRecord> FixedEndForces(std::size_t count) {
  EXPECT_EQ(frame::test_support::FileBytes(kFixedEndForceFile).size(), count * kFixedEndForceRecordLength);
  QuietUnits quiet;
  quiet.units.open(1, kFixedEndForceFile, OpenStatus::Old, FileKind::Direct, kFixedEndForceRecordLength);
  std::vector<FixedEndForceRecord> records(count);
  for (std::size_t r = 0; r < count; ++r) {
    ReadRecord(quiet.units.direct(1), static_cast<std::int64_t>(r + 1), records[r]);
  }
  quiet.units.close(1);
  return records;
}

// The record as the eight values in file order.
inline std::array<float, 8> Values(const FixedEndForceRecord& f) {
  return {f.FY1, f.FY2, f.FZ1, f.FZ2, f.MZ1, f.MZ2, f.MY1, f.MY2};
}

// The six loads of a joint, picked out of a case's load vector through the
// equation numbers.
inline std::array<float, 6> JointLoads(const CaseLoads& c, const std::vector<EquationNumberRecord>& JEQ,
                                       std::int32_t j) {
  std::array<float, 6> out{};
  for (std::size_t d = 0; d < 6; ++d) {
    out[d] = c.P[static_cast<std::size_t>(JEQ[6 * static_cast<std::size_t>(j - 1) + d] - 1)];
  }
  return out;
}

}  // namespace frame::loads::test_support
