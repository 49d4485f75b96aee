// The data entry: the title screen and start-restart menu, the resume of a
// partly written model file, and the seven sections that type a model into
// the seven model files.
#pragma once

#include <cstdint>
#include <string_view>

#include "shared/file_unit.h"
#include "shared/model_files.h"

namespace frame::entry {

// Texts that begin the section headings: blanks, clear to the end of the
// screen, clear the whole screen; and the colours of every screen.
inline constexpr std::string_view BlankText = "        ";
inline constexpr std::string_view ClearBelowText = "\x1b[J     ";
inline constexpr std::string_view ClearScreenText = "\x1b[2J    ";
inline constexpr std::string_view ColourText = "\x1b[44;37;1m";

// Units of the sections' files.
inline constexpr int kGeneralUnit = 4;
inline constexpr int kJointUnit = 5;
inline constexpr int kMemberUnit = 6;
inline constexpr int kSectionUnit = 7;
inline constexpr int kMaterialUnit = 8;
inline constexpr int kRestraintUnit = 9;
inline constexpr int kLoadUnit = 5;

// The run state of one data entry run. Every integer holds a 16-bit value:
// the data entry reads its integers as 16-bit items and refuses a result of
// its own arithmetic beyond them. The row variables keep the values of the
// last row read or typed from one section to the next.
struct DataEntry {
  explicit DataEntry(FileUnit& fileUnits) : units(fileUnits) {}

  FileUnit& units;
  // The ProblemSize block: the seven counts, NREG = NM - NRIG, and NCOUNT,
  // the records found in the file of the current section.
  ProblemSize size;
  std::int32_t NREG = 0;
  std::int32_t NCOUNT = 0;
  std::int32_t IOPT = 0;

  JointRecord joint;
  std::int32_t IRENUM = 0;
  MemberRecord member;
  SectionRecord section;
  StressPointRecord points;
  MaterialRecord material;
  RestraintRecord restraint;
};

// The program's body: the terminal in line mode, then StartRestartMenu.
void DataEntryMain(FileUnit& units);

// The title screen and the menu; runs the sections from the chosen one to
// the last and stops.
void StartRestartMenu(DataEntry& entry);

// The sections, in the order of a whole run.
void DefineProblemSize(DataEntry& entry);
void DefineJointCoordinates(DataEntry& entry);
void DefineBeamElements(DataEntry& entry);
void DefineSectionProperties(DataEntry& entry);
void DefineMaterialProperties(DataEntry& entry);
void DefineJointRestraints(DataEntry& entry);
void DefineStructureLoading(DataEntry& entry);

// Opens FNAME on IUNIT (creating it when it is missing) and counts its
// records, at most NMAX + 9; the file stays open where the count stopped.
void CountFileRecords(DataEntry& entry, int IUNIT, std::int32_t NMAX, std::int32_t& NCOUNT, const char* FNAME);

}  // namespace frame::entry
