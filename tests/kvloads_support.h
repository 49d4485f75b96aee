// Helpers for the load stage's tests: small models written as model files,
// the stiffness and load stages run on them, and the load stage's scratch
// files read back through the record layer.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "shared/loads_records.h"
#include "shared/model_files.h"
#include "shared/stiff_records.h"
#include "tests/test_support.h"

namespace frame::loads::testing {

using frame::testing::ProgramRun;
using frame::testing::QuietUnits;
using frame::testing::RunBuiltProgram;

inline constexpr std::array<std::int32_t, 6> kFixed{1, 2, 3, 4, 5, 6};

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

// Fills the counts of the problem size from the tables and the joints'
// sequence numbers.
inline void Finish(Model& model) {
  model.size.NJ = static_cast<std::int32_t>(model.joints.size());
  model.size.NM = static_cast<std::int32_t>(model.members.size());
  model.size.NSEC = static_cast<std::int32_t>(model.sections.size());
  model.size.NMAT = static_cast<std::int32_t>(model.materials.size());
  model.size.NRJ = static_cast<std::int32_t>(model.restraints.size());
  for (std::size_t i = 0; i < model.joints.size(); ++i) model.joints[i].JSEQ = static_cast<std::int32_t>(i + 1);
}

// Writes the model files and reads them back: the values as the stages see
// them, after the files' rounding.
inline Model Save(Model model) {
  Finish(model);
  QuietUnits quiet;
  WriteModel(quiet.units, model);
  return ReadModel(quiet.units);
}

// Runs the stiffness stage, then the load stage; the load stage's run.
inline ProgramRun RunStages() {
  const ProgramRun stiff = RunBuiltProgram("KVSTIFF");
  EXPECT_EQ(stiff.status, 0) << stiff.out << stiff.err;
  return RunBuiltProgram("KVLOADS");
}

// Reads n records of one value from a sequential scratch file.
template <typename Record>
std::vector<Record> SequentialRecords(const char* name, std::size_t n) {
  QuietUnits quiet;
  quiet.units.open(1, name, OpenStatus::Old, FileKind::Unformatted);
  std::vector<Record> records(n);
  for (Record& r : records) ReadRecord(quiet.units.scratch(1), r);
  quiet.units.close(1);
  return records;
}

// Replaces a sequential scratch file by a new one holding the records.
template <typename Record>
void RewriteSequential(const char* name, const std::vector<Record>& records) {
  std::filesystem::remove(name);
  QuietUnits quiet;
  quiet.units.open(1, name, OpenStatus::New, FileKind::Unformatted);
  for (const Record& r : records) WriteRecord(quiet.units.scratch(1), r);
  quiet.units.close(1);
}

inline std::vector<EquationNumberRecord> EquationNumbers(std::size_t NTOT) {
  return SequentialRecords<EquationNumberRecord>(kEquationNumberFile, NTOT);
}

inline std::vector<MemberGeometryRecord> MemberGeometry(std::size_t NM) {
  return SequentialRecords<MemberGeometryRecord>(kMemberGeometryFile, NM);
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
  EXPECT_EQ(frame::testing::FileBytes(kFixedEndForceFile).size(), count * kFixedEndForceRecordLength);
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

// The joint index (1-based) of the first joint with the label.
inline std::int32_t JointIndex(const Model& model, std::int32_t label) {
  for (std::size_t k = 0; k < model.joints.size(); ++k) {
    if (model.joints[k].NODEID == label) return static_cast<std::int32_t>(k + 1);
  }
  return 0;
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

}  // namespace frame::loads::testing
