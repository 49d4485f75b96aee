// The records of the seven model files "KVMOD.*", their layouts, and typed
// reading and writing record by record and file by file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shared/file_unit.h"

namespace frame {

inline constexpr const char* kGeneralFile = "KVMOD.GEN";
inline constexpr const char* kJointFile = "KVMOD.NOD";
inline constexpr const char* kMemberFile = "KVMOD.MEM";
inline constexpr const char* kSectionFile = "KVMOD.BEM";
inline constexpr const char* kMaterialFile = "KVMOD.MAT";
inline constexpr const char* kRestraintFile = "KVMOD.RES";
inline constexpr const char* kLoadFile = "KVMOD.LDS";

// Section number of a rigid link; Z-axis joint label of a zero-length member.
inline constexpr std::int32_t kRigidLinkSection = 99;
inline constexpr std::int32_t kZeroLengthMark = 99;
// Length of a title line.
inline constexpr std::size_t kTitleLength = 64;

// Integers are read as 16-bit items by the data entry and the model check
// (a value outside -32768..32767 is then an error) and as 32-bit items by
// the analysis stages.
enum class IntegerWidth { Bits16, Bits32 };

struct ProblemSize {
  std::int32_t NJ = 0, NM = 0, NSEC = 0, NMAT = 0, NRJ = 0, ISTR = 0, NRIG = 0;
  std::int32_t NREG() const { return NM - NRIG; }
};

struct JointRecord {
  std::int32_t NODEID = 0;
  float X = 0, Y = 0, Z = 0;
  std::int32_t JSEQ = 0;
};

struct BeamElementRecord {
  std::int32_t MNO = 0, JA = 0, JB = 0, JZ = 0, MSEC = 0, MMAT = 0, IPIN1 = 0, IPIN2 = 0;
};

struct RigidElementRecord {
  std::int32_t MNO = 0, JA = 0, JB = 0, JZ = 0, MSEC = 0, MMAT = 0;
  float RLEN1 = 0, RLEN2 = 0;
};

struct SectionRecord {
  std::int32_t SECNO = 0;
  float AREA = 0, IX = 0, IY = 0, IZ = 0;
};

// Z1, Y1, Z2, Y2, Z3, Y3, Z4, Y4 in file order.
struct StressPointRecord {
  std::array<float, 8> ZY{};
};

struct MaterialRecord {
  std::int32_t MATNO = 0;
  float E = 0, G = 0, U = 0, WGHT = 0, YIELD = 0;
};

struct RestraintRecord {
  std::int32_t NODEID = 0;
  std::array<std::int32_t, 6> IREST{};
  std::array<float, 6> VAL{};
};

struct GravityRecord {
  std::int32_t NJL = 0;
  float GX = 0, GY = 0, GZ = 0;
};

struct NodalLoadRecord {
  std::int32_t NODEID = 0;
  float FX = 0, FY = 0, FZ = 0, MX = 0, MY = 0, MZ = 0;
};

struct SpanLoadRecord {
  std::int32_t MNO = 0, ITYPE = 0;
  char DIR = ' ';
  float W1 = 0, W2 = 0, X1 = 0, X2 = 0;
};

// One record of "KVMOD.MEM" of either kind: an ordinary member has no rigid
// zones, a rigid-end member no pin codes.
struct MemberRecord {
  std::int32_t MNO = 0, JA = 0, JB = 0, JZ = 0, MSEC = 0, MMAT = 0, IPIN1 = 0, IPIN2 = 0;
  float RLEN1 = 0, RLEN2 = 0;
};

struct LoadCase {
  std::string LCTITLE;
  GravityRecord gravity;
  std::vector<NodalLoadRecord> nodalLoads;
  std::vector<SpanLoadRecord> spanLoads;
};

// A whole model as the seven files hold it.
struct Model {
  std::vector<std::string> titles;  // NTITLE title lines
  ProblemSize size;
  std::vector<JointRecord> joints;
  std::int32_t IRENUM = 0;
  std::vector<MemberRecord> members;  // NREG ordinary, then NRIG rigid-end
  std::vector<SectionRecord> sections;
  std::vector<StressPointRecord> stressPoints;
  std::vector<MaterialRecord> materials;
  std::vector<RestraintRecord> restraints;
  std::vector<LoadCase> loadCases;
};

// Integer places of one read: 32-bit items straight into the record, or
// 16-bit items whose values are copied into the record after the read.
class IntegerPlaces {
 public:
  explicit IntegerPlaces(IntegerWidth width) : width_(width) {}
  Item operator()(std::int32_t& target) {
    if (width_ == IntegerWidth::Bits32) return Item::Into(target);
    targets_[count_] = &target;
    narrow_[count_] = 0;
    return Item::Into(narrow_[count_++]);
  }
  // Copies the 16-bit values read; also after a failed read, so that the
  // values stored before the failing field stay stored.
  ~IntegerPlaces() {
    for (std::size_t i = 0; i < count_; ++i) *targets_[i] = narrow_[i];
  }

 private:
  IntegerWidth width_;
  std::array<std::int16_t, 16> narrow_{};
  std::array<std::int32_t*, 16> targets_{};
  std::size_t count_ = 0;
};

// Record by record, through the unit's text file. Readers use the layouts
// of the files; the variants below read the same columns with the layouts
// that particular programs use.
namespace model_records {

void WriteCount(FileUnit& units, int unit, std::int32_t count);  // (I5)
std::int32_t ReadCount(FileUnit& units, int unit, IntegerWidth width = IntegerWidth::Bits32);
void WriteTitle(FileUnit& units, int unit, const std::string& title);  // (A), 64 characters
std::string ReadTitle(FileUnit& units, int unit);
void Write(FileUnit& units, int unit, const ProblemSize& size);
void Read(FileUnit& units, int unit, ProblemSize& size, IntegerWidth width = IntegerWidth::Bits32);
void Write(FileUnit& units, int unit, const JointRecord& joint);
void Read(FileUnit& units, int unit, JointRecord& joint, IntegerWidth width = IntegerWidth::Bits32);
void Write(FileUnit& units, int unit, const BeamElementRecord& member);
void Read(FileUnit& units, int unit, BeamElementRecord& member, IntegerWidth width = IntegerWidth::Bits32);
void Write(FileUnit& units, int unit, const RigidElementRecord& member);
void Read(FileUnit& units, int unit, RigidElementRecord& member, IntegerWidth width = IntegerWidth::Bits32);
void Write(FileUnit& units, int unit, const SectionRecord& section);
void Read(FileUnit& units, int unit, SectionRecord& section, IntegerWidth width = IntegerWidth::Bits32);
void Write(FileUnit& units, int unit, const StressPointRecord& points);
void Read(FileUnit& units, int unit, StressPointRecord& points);
void Write(FileUnit& units, int unit, const MaterialRecord& material);
void Read(FileUnit& units, int unit, MaterialRecord& material, IntegerWidth width = IntegerWidth::Bits32);
void Write(FileUnit& units, int unit, const RestraintRecord& restraint);
void Read(FileUnit& units, int unit, RestraintRecord& restraint, IntegerWidth width = IntegerWidth::Bits32);
void Write(FileUnit& units, int unit, const GravityRecord& gravity);
void Read(FileUnit& units, int unit, GravityRecord& gravity, IntegerWidth width = IntegerWidth::Bits32);
void Write(FileUnit& units, int unit, const NodalLoadRecord& load);
void Read(FileUnit& units, int unit, NodalLoadRecord& load, IntegerWidth width = IntegerWidth::Bits32);
void Write(FileUnit& units, int unit, const SpanLoadRecord& load);
void Read(FileUnit& units, int unit, SpanLoadRecord& load, IntegerWidth width = IntegerWidth::Bits32);

// One member of "KVMOD.MEM": a BeamElementRecord, or a RigidElementRecord
// when rigidEnd (the last NRIG records of the file).
MemberRecord ReadMember(FileUnit& units, int unit, bool rigidEnd);

// Reader variants.
// Count records read with a layout of several I5 fields and one item:
// (6I5) for the load-case and span-load counts, (7I5) or (8I5) elsewhere.
std::int32_t ReadCountWith(FileUnit& units, int unit, const RecordLayout& layout,
                           IntegerWidth width = IntegerWidth::Bits32);
// The problem size read with (8I5), seven items.
void ReadProblemSizeWide(FileUnit& units, int unit, ProblemSize& size);
// A joint without its sequence field, with (I5,4F10.3) four items.
void ReadJointCoordinates(FileUnit& units, int unit, JointRecord& joint, IntegerWidth width = IntegerWidth::Bits32);
// A joint without its sequence field, with (I5,3F10.3).
void ReadJointPosition(FileUnit& units, int unit, JointRecord& joint);
// MNO, JA, JB, JZ, MSEC of a member record of either kind, with (5I5).
void ReadMemberTopology(FileUnit& units, int unit, MemberRecord& member, IntegerWidth width = IntegerWidth::Bits16);
// A section read with (I5,4E12.4).
void ReadSectionForResume(FileUnit& units, int unit, SectionRecord& section);
// A restraint's joint and code without its values, with (I5,6I2).
void ReadRestraintCode(FileUnit& units, int unit, RestraintRecord& restraint,
                       IntegerWidth width = IntegerWidth::Bits16);
// The gravity record read with (I5,4F10.3), four items.
void ReadGravityWide(FileUnit& units, int unit, GravityRecord& gravity);
// A span load whose values are read with three decimals, (2I5,4X,A1,5X,4F10.3).
void ReadSpanLoadThreeDecimals(FileUnit& units, int unit, SpanLoadRecord& load);

}  // namespace model_records

// Whole files: the seven files of the current directory, opened on the unit
// with the default status, read or written in file order, and closed.
Model ReadModel(FileUnit& units, int unit = 5);
void WriteModel(FileUnit& units, const Model& model, int unit = 5);

}  // namespace frame
