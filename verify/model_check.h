// The model check: reads the seven model files, lists what is wrong with
// them, the model statistics and every member's band width in "ERRORS.FEA",
// and then hands over to the band optimiser.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shared/equation_numbering.h"
#include "shared/file_unit.h"
#include "shared/model_files.h"
#include "shared/resolved_member.h"

namespace frame::verify {

// Units of the check's files.
inline constexpr int kModelUnit = 5;  // the model files, one after another
inline constexpr int kLoadUnit = 6;   // "KVMOD.LDS"
inline constexpr int kBandUnit = 7;   // "KVTMP.BND"
inline constexpr int kErrorUnit = 8;  // "ERRORS.FEA"
inline constexpr int kRowUnit = 9;    // "KVTMP.MAP"

inline constexpr const char* kErrorFile = "ERRORS.FEA";

// "KVTMP.BND": the band width (span) of one member, written as each span is
// formed and read back for the band listing, which writes it again through
// the same layout.
struct MemberBandRecord {
  std::int32_t MNO = 0, span = 0;
  static constexpr std::string_view kLayout = "(5X,2I6)";
  static constexpr auto Fields() { return std::tuple{&MemberBandRecord::MNO, &MemberBandRecord::span}; }
};

// The check's own "KVTMP.MAP": the closed row band width of one equation.
struct RowBandRecord {
  std::int32_t equation = 0, RowBandWidth = 0;
  static constexpr std::string_view kLayout = "(2X,2I6)";
  static constexpr auto Fields() { return std::tuple{&RowBandRecord::equation, &RowBandRecord::RowBandWidth}; }
};

// The sum of a restraint record's six entries; 21 marks a fully fixed joint
// (entries 1 to 6 in any order, or any others that add up the same).
inline constexpr std::int32_t kFullyFixed = 21;
std::int32_t EntrySum(const std::array<std::int32_t, 6>& IREST);

// A restraint record as the check keeps it: its joint number and the sum of
// its six restraint entries (21 marks a fully fixed joint).
struct CheckedRestraint {
  std::int32_t NODEID = 0;
  std::int32_t entrySum = 0;
};

// The run state of one model check.
struct ModelCheck {
  explicit ModelCheck(FileUnit& fileUnits) : units(fileUnits) {}

  FileUnit& units;
  ProblemSize size;  // the counts, lowered by the reading phases that meet a short file
  std::int32_t NTOT = 0, N99 = 0, NZL = 0, NRDOF = 0;
  std::vector<JointRecord> joints;
  std::vector<ResolvedMember> members;
  std::vector<SectionRecord> sections;
  std::vector<MaterialRecord> materials;
  std::vector<CheckedRestraint> restraints;
  std::vector<DofState> DofStatus;  // marked by CheckRestraints and CheckConnections
  EquationNumbering numbering;
  BandProfile profile;

  // Writes one line of the error list through its layout.
  void report(const RecordLayout& layout, const Items& items = {});
  // Whether some joint or member has the number.
  bool hasJoint(std::int32_t NODEID) const;
  bool hasMember(std::int32_t MNO) const;
};

// The whole program: the check, then the band optimiser.
void ModelCheckMain(FileUnit& units);

// The reading phases, in the order ModelCheckMain runs them. CopyTitlesAndSize
// returns false when the general file holds no title (the check ends there).
bool CopyTitlesAndSize(ModelCheck& check);
void CheckJoints(ModelCheck& check);
void CheckMembers(ModelCheck& check);
void CheckSections(ModelCheck& check);
void CheckMaterials(ModelCheck& check);
void CheckRestraints(ModelCheck& check);
void CheckLoads(ModelCheck& check);

// The model-wide phases that follow the restraints.
void CheckConnections(ModelCheck& check);
// The member spans to "KVTMP.BND" and the closed row profile to "KVTMP.MAP".
void WriteBandAndRowFiles(ModelCheck& check);
void CheckMemberGeometry(ModelCheck& check);
void WriteStatistics(ModelCheck& check);
void ListMemberBands(ModelCheck& check);

// The closing step: the two transient files closed and deleted, the error
// list and the model files closed and kept.
void CloseCheckFiles(FileUnit& units);

// Appends one line to an error list already closed (a refusal found after
// the check).
void AppendToErrorList(FileUnit& units, const std::string& line);

}  // namespace frame::verify
