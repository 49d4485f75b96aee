// Every scratch file "KVTMP.*" of the suite: its name, the program that
// writes it and how it is framed. Later stages reuse some names (the
// results stage writes a file of its own under the solver's "KVTMP.STF"),
// and the menu's clean-up removes them all.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace frame {

// The stiffness stage's files, in the order it creates them.
inline constexpr const char* kElementStiffnessFile = "KVTMP.EST";
inline constexpr const char* kBandFile = "KVTMP.FSM";
inline constexpr const char* kMemberGeometryFile = "KVTMP.MEB";
inline constexpr const char* kSupportStiffnessFile = "KVTMP.SMR";
inline constexpr const char* kRowBandWidthFile = "KVTMP.MAP";
inline constexpr const char* kPrescribedValueFile = "KVTMP.RDS";
inline constexpr const char* kSupportColumnRangeFile = "KVTMP.RMP";
inline constexpr const char* kEquationNumberFile = "KVTMP.JN";
inline constexpr const char* kSupportLoadFile = "KVTMP.RPD";
inline constexpr const char* kAnalysisCountsFile = "KVTMP.G2";
// The load stage's.
inline constexpr const char* kLoadVectorFile = "KVTMP.PLD";
inline constexpr const char* kFixedEndForceFile = "KVTMP.SHR";
// The solver's; the results stage writes its end forces under the first.
inline constexpr const char* kFactorRowFile = "KVTMP.STF";
inline constexpr const char* kDisplacementFile = "KVTMP.STO";
// The model check's two transient text files: member band widths and the
// row band widths, the latter under the stiffness stage's name.
inline constexpr const char* kMemberBandFile = "KVTMP.BND";
inline constexpr const char* kCheckRowBandFile = "KVTMP.MAP";
// What the menu's clean-up removes after an analysis run.
inline constexpr const char* kScratchPattern = "KVTMP.*";

enum class ScratchKind { Sequential, Direct, Text };

struct ScratchFileEntry {
  std::string_view name;
  std::string_view writer;
  ScratchKind kind;
  std::size_t recordLength;  // bytes of a direct file's record; 0 otherwise
};

inline constexpr std::array<ScratchFileEntry, 17> kScratchFiles{{
    {kElementStiffnessFile, "KVSTIFF", ScratchKind::Sequential, 0},
    {kBandFile, "KVSTIFF", ScratchKind::Direct, 4},
    {kMemberGeometryFile, "KVSTIFF", ScratchKind::Sequential, 0},
    {kSupportStiffnessFile, "KVSTIFF", ScratchKind::Direct, 4},
    {kRowBandWidthFile, "KVSTIFF", ScratchKind::Sequential, 0},
    {kPrescribedValueFile, "KVSTIFF", ScratchKind::Sequential, 0},
    {kSupportColumnRangeFile, "KVSTIFF", ScratchKind::Sequential, 0},
    {kEquationNumberFile, "KVSTIFF", ScratchKind::Sequential, 0},
    {kSupportLoadFile, "KVSTIFF", ScratchKind::Sequential, 0},
    {kAnalysisCountsFile, "KVSTIFF", ScratchKind::Sequential, 0},
    {kLoadVectorFile, "KVLOADS", ScratchKind::Sequential, 0},
    {kFixedEndForceFile, "KVLOADS", ScratchKind::Direct, 32},
    {kFactorRowFile, "KVELIM", ScratchKind::Direct, 4},
    {kDisplacementFile, "KVELIM", ScratchKind::Sequential, 0},
    {kFactorRowFile, "KVFORCES", ScratchKind::Sequential, 0},
    {kMemberBandFile, "KVVERIFY", ScratchKind::Text, 0},
    {kCheckRowBandFile, "KVVERIFY", ScratchKind::Text, 0},
}};

}  // namespace frame
