// Scratch records that state their fields once. A record type lists its
// fields in file order as member pointers:
//
//   static constexpr auto Fields() { return std::tuple{&T::NTOT, &T::NEQ}; }
//
// and writing, reading and reading a leading part of the record all walk
// that one list. A record of one value (an integer, a float, an array of
// floats) is its own single field.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <span>
#include <tuple>
#include <type_traits>

#include "shared/record_files.h"

namespace frame {

template <typename T>
concept FieldListRecord = requires {
  T::Fields();
};

template <typename T>
concept SingleValueRecord = !FieldListRecord<T> && std::is_trivially_copyable_v<T>;

template <typename T>
concept ScratchRecord = FieldListRecord<T> || SingleValueRecord<T>;

namespace detail {
template <typename Record, typename Field>
constexpr std::size_t FieldBytes(Field Record::*) {
  static_assert(std::is_trivially_copyable_v<Field>);
  return sizeof(Field);
}

// Calls visit(field) for the first count fields of the record.
template <FieldListRecord Record, typename Visit>
void VisitFields(Record& record, std::size_t count, Visit visit) {
  std::size_t index = 0;
  std::apply([&](auto... field) { ((index++ < count ? visit(record.*field) : void()), ...); }, Record::Fields());
}
}  // namespace detail

// How many fields the record has.
template <ScratchRecord Record>
constexpr std::size_t FieldCount() {
  if constexpr (FieldListRecord<Record>) {
    return std::tuple_size_v<decltype(Record::Fields())>;
  } else {
    return 1;
  }
}

// How many bytes the first count fields take on disk: the fields follow one
// another without padding.
template <ScratchRecord Record>
constexpr std::size_t RecordBytes(std::size_t count = FieldCount<Record>()) {
  if constexpr (FieldListRecord<Record>) {
    std::size_t bytes = 0, index = 0;
    std::apply([&](auto... field) { ((bytes += index++ < count ? detail::FieldBytes(field) : 0), ...); },
               Record::Fields());
    return bytes;
  } else {
    return count == 0 ? 0 : sizeof(Record);
  }
}

// The bytes of the record's first count fields, in field order.
template <ScratchRecord Record>
std::array<std::byte, RecordBytes<Record>()> PackRecord(const Record& record) {
  std::array<std::byte, RecordBytes<Record>()> bytes{};
  if constexpr (FieldListRecord<Record>) {
    std::size_t at = 0;
    detail::VisitFields(const_cast<Record&>(record), FieldCount<Record>(), [&](const auto& value) {
      std::memcpy(bytes.data() + at, &value, sizeof value);
      at += sizeof value;
    });
  } else {
    std::memcpy(bytes.data(), &record, sizeof record);
  }
  return bytes;
}

// Fills the first count fields of the record from bytes.
template <ScratchRecord Record>
void UnpackRecord(std::span<const std::byte> bytes, Record& record, std::size_t count = FieldCount<Record>()) {
  if constexpr (FieldListRecord<Record>) {
    std::size_t at = 0;
    detail::VisitFields(record, count, [&](auto& value) {
      std::memcpy(&value, bytes.data() + at, sizeof value);
      at += sizeof value;
    });
  } else {
    if (count > 0) std::memcpy(&record, bytes.data(), sizeof record);
  }
}

// One record to a sequential scratch file.
template <ScratchRecord Record>
void WriteRecord(ScratchRecordFile& file, const Record& record) {
  const auto bytes = PackRecord(record);
  file.writeRecord(bytes);
}

// The next record of a sequential scratch file, or only its first count
// fields (the rest of the record is skipped).
template <ScratchRecord Record>
void ReadRecord(ScratchRecordFile& file, Record& record, std::size_t count = FieldCount<Record>()) {
  std::array<std::byte, RecordBytes<Record>()> bytes{};
  file.readRecord(std::span(bytes).first(RecordBytes<Record>(count)));
  UnpackRecord(bytes, record, count);
}

// Record r of a direct file.
template <ScratchRecord Record>
void WriteRecord(DirectRecordFile& file, std::int64_t r, const Record& record) {
  const auto bytes = PackRecord(record);
  file.writeRecord(r, bytes);
}

template <ScratchRecord Record>
void ReadRecord(DirectRecordFile& file, std::int64_t r, Record& record) {
  std::array<std::byte, RecordBytes<Record>()> bytes{};
  file.readRecord(r, bytes);
  UnpackRecord(bytes, record);
}

}  // namespace frame
