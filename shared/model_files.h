// The records of the seven model files "KVMOD.*", each with its layout and
// its fields, and their reading and writing record by record and file by
// file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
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

// The records of the files. Each states its layout as the file holds it
// (kLayout) and its fields in file order (Fields()); writing, reading and
// the reads with another program's layout all walk that one list. An array
// field supplies its elements as consecutive items.

// "KVMOD.GEN": the TitleCountRecord, NTITLE TitleLines, the ProblemSizeRecord.
struct TitleCountRecord {
  std::int32_t NTITLE = 0;
  static constexpr std::string_view kLayout = "(I5)";
  static constexpr auto Fields() { return std::tuple{&TitleCountRecord::NTITLE}; }
};

// A title line of "KVMOD.GEN", and the title LCTITLE of a load case in
// "KVMOD.LDS": 64 characters.
struct TitleLine {
  std::string TITLE = std::string(kTitleLength, ' ');
  static constexpr std::string_view kLayout = "(A)";
  static constexpr auto Fields() { return std::tuple{&TitleLine::TITLE}; }
};

// The seven model counts, the ProblemSizeRecord of "KVMOD.GEN".
struct ProblemSize {
  std::int32_t NJ = 0, NM = 0, NSEC = 0, NMAT = 0, NRJ = 0, ISTR = 0, NRIG = 0;
  std::int32_t NREG() const { return NM - NRIG; }
  static constexpr std::string_view kLayout = "(7I5)";
  static constexpr auto Fields() {
    using R = ProblemSize;
    return std::tuple{&R::NJ, &R::NM, &R::NSEC, &R::NMAT, &R::NRJ, &R::ISTR, &R::NRIG};
  }
};
using ProblemSizeRecord = ProblemSize;

// "KVMOD.NOD": NJ JointRecords, then the JointListEnd.
struct JointRecord {
  std::int32_t NODEID = 0;
  float X = 0, Y = 0, Z = 0;
  std::int32_t JSEQ = 0;
  static constexpr std::string_view kLayout = "(I5,3F10.3,I5)";
  static constexpr auto Fields() {
    using R = JointRecord;
    return std::tuple{&R::NODEID, &R::X, &R::Y, &R::Z, &R::JSEQ};
  }
};

// IRENUM: 0 as the data entry writes the joint file, 1 once the model check
// has rewritten it in a new joint order.
struct JointListEnd {
  std::int32_t IRENUM = 0;
  static constexpr std::string_view kLayout = "(I5)";
  static constexpr auto Fields() { return std::tuple{&JointListEnd::IRENUM}; }
};

// "KVMOD.MEM": NREG BeamElementRecords, then NRIG RigidElementRecords.
struct BeamElementRecord {
  std::int32_t MNO = 0, JA = 0, JB = 0, JZ = 0, MSEC = 0, MMAT = 0, IPIN1 = 0, IPIN2 = 0;
  static constexpr std::string_view kLayout = "(8I5)";
  static constexpr auto Fields() {
    using R = BeamElementRecord;
    return std::tuple{&R::MNO, &R::JA, &R::JB, &R::JZ, &R::MSEC, &R::MMAT, &R::IPIN1, &R::IPIN2};
  }
};

struct RigidElementRecord {
  std::int32_t MNO = 0, JA = 0, JB = 0, JZ = 0, MSEC = 0, MMAT = 0;
  float RLEN1 = 0, RLEN2 = 0;
  static constexpr std::string_view kLayout = "(6I5,2F10.6)";
  static constexpr auto Fields() {
    using R = RigidElementRecord;
    return std::tuple{&R::MNO, &R::JA, &R::JB, &R::JZ, &R::MSEC, &R::MMAT, &R::RLEN1, &R::RLEN2};
  }
};

// "KVMOD.BEM": NSEC pairs of a SectionRecord and its StressPointRecord. The
// section layout has a sixth field that is never written.
struct SectionRecord {
  std::int32_t SECNO = 0;
  float AREA = 0, IX = 0, IY = 0, IZ = 0;
  static constexpr std::string_view kLayout = "(I5,5E12.4)";
  static constexpr auto Fields() {
    using R = SectionRecord;
    return std::tuple{&R::SECNO, &R::AREA, &R::IX, &R::IY, &R::IZ};
  }
};

// Z1, Y1, Z2, Y2, Z3, Y3, Z4, Y4 in file order.
struct StressPointRecord {
  std::array<float, 8> ZY{};
  static constexpr std::string_view kLayout = "(8F10.4)";
  static constexpr auto Fields() { return std::tuple{&StressPointRecord::ZY}; }
};

// "KVMOD.MAT": NMAT MaterialRecords.
struct MaterialRecord {
  std::int32_t MATNO = 0;
  float E = 0, G = 0, U = 0, WGHT = 0, YIELD = 0;
  static constexpr std::string_view kLayout = "(I5,5E12.4)";
  static constexpr auto Fields() {
    using R = MaterialRecord;
    return std::tuple{&R::MATNO, &R::E, &R::G, &R::U, &R::WGHT, &R::YIELD};
  }
};

// "KVMOD.RES": NRJ RestraintRecords.
struct RestraintRecord {
  std::int32_t NODEID = 0;
  std::array<std::int32_t, 6> IREST{};
  std::array<float, 6> VAL{};
  static constexpr std::string_view kLayout = "(I5,6I2,6F10.5)";
  static constexpr auto Fields() {
    using R = RestraintRecord;
    return std::tuple{&R::NODEID, &R::IREST, &R::VAL};
  }
};

// "KVMOD.LDS": the LoadCaseCountRecord, then for each load case its
// TitleLine, its GravityRecord, NJL NodalLoadRecords, its
// SpanLoadCountRecord and NEL SpanLoadRecords.
struct LoadCaseCountRecord {
  std::int32_t NLC = 0;
  static constexpr std::string_view kLayout = "(6I5)";
  static constexpr auto Fields() { return std::tuple{&LoadCaseCountRecord::NLC}; }
};

// NJL, the count of the case's nodal loads, and the GravityFactors GX, GY,
// GZ: the self weight of the members along global X, Y and Z, in units of
// AREA x WGHT per unit length.
struct GravityRecord {
  std::int32_t NJL = 0;
  float GX = 0, GY = 0, GZ = 0;
  static constexpr std::string_view kLayout = "(I5,3F10.3)";
  static constexpr auto Fields() {
    using R = GravityRecord;
    return std::tuple{&R::NJL, &R::GX, &R::GY, &R::GZ};
  }
};

struct NodalLoadRecord {
  std::int32_t NODEID = 0;
  float FX = 0, FY = 0, FZ = 0, MX = 0, MY = 0, MZ = 0;
  static constexpr std::string_view kLayout = "(I5,6F10.3)";
  static constexpr auto Fields() {
    using R = NodalLoadRecord;
    return std::tuple{&R::NODEID, &R::FX, &R::FY, &R::FZ, &R::MX, &R::MY, &R::MZ};
  }
};

struct SpanLoadCountRecord {
  std::int32_t NEL = 0;
  static constexpr std::string_view kLayout = "(6I5)";
  static constexpr auto Fields() { return std::tuple{&SpanLoadCountRecord::NEL}; }
};

struct SpanLoadRecord {
  std::int32_t MNO = 0, ITYPE = 0;
  char DIR = ' ';
  float W1 = 0, W2 = 0, X1 = 0, X2 = 0;
  static constexpr std::string_view kLayout = "(2I5,4X,A1,5X,4F10.4)";
  static constexpr auto Fields() {
    using R = SpanLoadRecord;
    return std::tuple{&R::MNO, &R::ITYPE, &R::DIR, &R::W1, &R::W2, &R::X1, &R::X2};
  }
};

// One record of "KVMOD.MEM" of either kind: an ordinary member has no rigid
// zones, a rigid-end member no pin codes. Its first five fields are those
// that both kinds share.
struct MemberRecord {
  std::int32_t MNO = 0, JA = 0, JB = 0, JZ = 0, MSEC = 0, MMAT = 0, IPIN1 = 0, IPIN2 = 0;
  float RLEN1 = 0, RLEN2 = 0;
  static constexpr auto Fields() {
    using R = MemberRecord;
    return std::tuple{&R::MNO, &R::JA, &R::JB, &R::JZ, &R::MSEC, &R::MMAT, &R::IPIN1, &R::IPIN2, &R::RLEN1, &R::RLEN2};
  }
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

template <typename T>
concept ModelRecordFields = requires {
  T::Fields();
};

// A record with a layout of its own in a model file.
template <typename T>
concept ModelFileRecord = ModelRecordFields<T> && requires {
  T::kLayout;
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

namespace detail {

// The items of one write or read of a record, kept on the stack.
template <std::size_t N>
class RecordItems {
 public:
  RecordItems() = default;
  RecordItems(const RecordItems&) = delete;
  RecordItems& operator=(const RecordItems&) = delete;
  ~RecordItems() {
    for (std::size_t i = 0; i < count_; ++i) slot(i)->~Item();
  }
  // Makes the next item from make(), which returns it.
  template <typename Make>
  void add(Make make) {
    new (storage_ + count_++ * sizeof(Item)) Item(make());
  }
  std::span<const Item> items() const { return {slot(0), count_}; }

 private:
  Item* slot(std::size_t i) const {
    return std::launder(reinterpret_cast<Item*>(const_cast<std::byte*>(storage_) + i * sizeof(Item)));
  }
  alignas(Item) std::byte storage_[N * sizeof(Item)];
  std::size_t count_ = 0;
};

// The items that a field takes: one, or one per element of an array.
template <typename Field>
inline constexpr std::size_t kItemsOf = 1;
template <typename T, std::size_t M>
inline constexpr std::size_t kItemsOf<std::array<T, M>> = M;

template <typename Record, typename Field>
constexpr std::size_t ItemsOf(Field Record::*) {
  return kItemsOf<Field>;
}

// How many items the record's fields take.
template <ModelRecordFields Record>
constexpr std::size_t ItemCount() {
  return std::apply([](auto... field) { return (ItemsOf(field) + ... + 0); }, Record::Fields());
}

template <std::size_t N>
void AddValues(RecordItems<N>& items, const std::int32_t& value) {
  items.add([&] { return Item(value); });
}
template <std::size_t N>
void AddValues(RecordItems<N>& items, const float& value) {
  items.add([&] { return Item(value); });
}
template <std::size_t N>
void AddValues(RecordItems<N>& items, const char& value) {
  items.add([&] { return Item(std::string_view(&value, 1)); });
}
template <std::size_t N>
void AddValues(RecordItems<N>& items, const std::string& value) {
  items.add([&] { return Item(value); });
}
template <std::size_t N, typename T, std::size_t M>
void AddValues(RecordItems<N>& items, const std::array<T, M>& values) {
  for (const T& v : values) AddValues(items, v);
}

// The places of one read: integers by their width, a character through a
// text place of its own that is copied back after the read (also a failed
// one: a character not reached keeps its value).
class FieldPlaces {
 public:
  explicit FieldPlaces(IntegerWidth width) : integers_(width) {}
  ~FieldPlaces() {
    if (character_ != nullptr) *character_ = text_[0];
  }
  FieldPlaces(const FieldPlaces&) = delete;
  FieldPlaces& operator=(const FieldPlaces&) = delete;

  template <std::size_t N>
  void add(RecordItems<N>& items, std::int32_t& place) {
    items.add([&] { return integers_(place); });
  }
  template <std::size_t N>
  void add(RecordItems<N>& items, float& place) {
    items.add([&] { return Item::Into(place); });
  }
  template <std::size_t N>
  void add(RecordItems<N>& items, std::string& place) {
    items.add([&] { return Item::Into(place); });
  }
  template <std::size_t N>
  void add(RecordItems<N>& items, char& place) {
    character_ = &place;
    text_.assign(1, place);
    items.add([&] { return Item::Into(text_); });
  }
  template <std::size_t N, typename T, std::size_t M>
  void add(RecordItems<N>& items, std::array<T, M>& places) {
    for (T& p : places) add(items, p);
  }

 private:
  IntegerPlaces integers_;
  char* character_ = nullptr;
  std::string text_;
};

template <ModelFileRecord Record>
const RecordLayout& LayoutOf() {
  static const RecordLayout layout(Record::kLayout);
  return layout;
}

}  // namespace detail

// Record by record, through the unit's text file.
namespace model_records {

// A record through a layout: the file's own, or another that a program
// writes or reads the same columns with.
template <ModelRecordFields Record>
void WriteWith(FileUnit& units, int unit, const RecordLayout& layout, const Record& record) {
  detail::RecordItems<detail::ItemCount<Record>()> items;
  std::apply([&](auto... field) { (detail::AddValues(items, record.*field), ...); }, Record::Fields());
  RecordWriter::write(units, unit, layout, items.items());
}

// Reads the first fieldCount fields of the record (all of them unless said).
template <ModelRecordFields Record>
void ReadWith(FileUnit& units, int unit, const RecordLayout& layout, Record& record,
              IntegerWidth width = IntegerWidth::Bits32,
              std::size_t fieldCount = std::tuple_size_v<decltype(Record::Fields())>) {
  detail::FieldPlaces places(width);
  detail::RecordItems<detail::ItemCount<Record>()> items;
  std::size_t index = 0;
  std::apply([&](auto... field) { ((index++ < fieldCount ? places.add(items, record.*field) : void()), ...); },
             Record::Fields());
  RecordReader::read(units, unit, layout, items.items());
}

// The same, the record read returned.
template <ModelRecordFields Record>
Record ReadWith(FileUnit& units, int unit, const RecordLayout& layout, IntegerWidth width = IntegerWidth::Bits32) {
  Record record;
  ReadWith(units, unit, layout, record, width);
  return record;
}

template <ModelFileRecord Record>
void Write(FileUnit& units, int unit, const Record& record) {
  WriteWith(units, unit, detail::LayoutOf<Record>(), record);
}

template <ModelFileRecord Record>
void Read(FileUnit& units, int unit, Record& record, IntegerWidth width = IntegerWidth::Bits32) {
  ReadWith(units, unit, detail::LayoutOf<Record>(), record, width);
}

template <ModelFileRecord Record>
Record Read(FileUnit& units, int unit, IntegerWidth width = IntegerWidth::Bits32) {
  return ReadWith<Record>(units, unit, detail::LayoutOf<Record>(), width);
}

// The records of one count in columns 1 to 5 (TitleCountRecord,
// JointListEnd, LoadCaseCountRecord, SpanLoadCountRecord), written and read
// with (I5).
void WriteCount(FileUnit& units, int unit, std::int32_t count);
std::int32_t ReadCount(FileUnit& units, int unit, IntegerWidth width = IntegerWidth::Bits32);
// A TitleLine: the title cut or filled with blanks to 64 characters.
void WriteTitle(FileUnit& units, int unit, const std::string& title);
std::string ReadTitle(FileUnit& units, int unit);

// One member of "KVMOD.MEM": a BeamElementRecord, or a RigidElementRecord
// when rigidEnd (the last NRIG records of the file).
MemberRecord ReadMember(FileUnit& units, int unit, bool rigidEnd);

// The reads with the layouts that particular programs use for the same
// columns.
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
