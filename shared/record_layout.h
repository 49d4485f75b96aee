// Fixed-field record layouts: the parsed form of a layout text such as
// "(I5,3F10.3)", the items that a write or read works on, and the
// string-level writer and reader that turn items into records and back.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace frame {

// One value handed to a write, or one place that a read stores into.
class Item {
 public:
  enum class Kind { Int16, Int32, Float32, Float64, Text, Logical };

  // Values for a write.
  Item(std::int16_t value);
  Item(std::int32_t value);
  Item(float value);
  Item(double value);
  Item(std::string_view text);
  Item(const char* text) : Item(std::string_view(text)) {}
  Item(const std::string& text) : Item(std::string_view(text)) {}
  static Item Logical(bool value);

  // Places for a read. A text place keeps its length: a read stores exactly
  // text.size() characters into it.
  static Item Into(std::int16_t& place);
  static Item Into(std::int32_t& place);
  static Item Into(float& place);
  static Item Into(double& place);
  static Item Into(std::string& place);
  static Item IntoLogical(std::int16_t& place);

  Kind kind() const { return kind_; }
  bool isPlace() const { return place_ != nullptr; }

  // The item's value (for a place, its current content).
  std::int64_t integer() const;
  double real() const;
  bool logical() const;
  // Text items: the characters; other items: their bytes, little-endian.
  std::string bytes() const;

  // Stores into a place item; the caller has checked the kind.
  void storeInteger(std::int64_t value) const;
  void storeReal(double value) const;
  void storeLogical(bool value) const;
  // Stores characters into the item's bytes (text, or the bytes of a number).
  void storeBytes(std::string_view characters) const;

  // Number of characters (text) or bytes (other kinds) the item holds.
  std::size_t length() const;

 private:
  Item(Kind kind, void* place) : kind_(kind), place_(place) {}

  Kind kind_;
  void* place_ = nullptr;
  union {
    std::int16_t i16;
    std::int32_t i32;
    float f32;
    double f64;
  } value_{};
  std::string text_;
};

using Items = std::vector<Item>;

// Appends one item per element: an array supplies its elements as
// consecutive items.
template <typename T>
void AppendValues(Items& items, std::span<const T> values) {
  for (const T& v : values) items.emplace_back(v);
}
template <typename T>
void AppendPlaces(Items& items, std::span<T> places) {
  for (T& p : places) items.push_back(Item::Into(p));
}

// The parsed form of one layout text. Built once; layout texts are written in
// the code as they stand in the record descriptions.
class RecordLayout {
 public:
  enum class Op {
    Literal,     // text
    Skip,        // nX, count = n
    RecordEnd,   // /
    PromptEnd,   // backslash
    Integer,     // Iw
    Fixed,       // Fw.d
    Exponent,    // Ew.d
    Text,        // A or Aw (width 0 = the item's own length)
    Logical,     // Lw
    GroupBegin,  // r( ; count = r, match = index of the GroupEnd
    GroupEnd,    // )  ; match = index of the GroupBegin
  };
  struct Element {
    Op op;
    int width = 0;
    int decimals = 0;
    int count = 1;      // repeat count of a group, n of nX
    int match = -1;     // index of the matching bracket
    std::string text;   // literal text
  };

  // Parses a layout text with its outer parentheses; throws
  // std::invalid_argument on a malformed text.
  explicit RecordLayout(std::string_view text);

  const std::vector<Element>& elements() const { return elements_; }
  // Index of the element at which the walk goes on when the end of the
  // layout is reached and items remain, and the repeat count from there.
  int reversionIndex() const { return reversionIndex_; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  std::vector<Element> elements_;
  int reversionIndex_ = 0;
};

// One finished output record and whether a PromptEnd was carried out in it.
struct OutputRecord {
  std::string text;
  bool promptEnd = false;
};

// Builds the records of one write by the output rules. Never fails on a
// value; a kind mismatch between item and element raises RunTimeError
// (F6205 to F6208).
std::vector<OutputRecord> FormatRecords(const RecordLayout& layout, std::span<const Item> items);

// Where a read takes its records from: the next record without its line end,
// or nothing at the end of the file.
class RecordSource {
 public:
  virtual ~RecordSource() = default;
  virtual std::optional<std::string> nextRecord() = 0;
};

// Reads one or more records through the layout into the place items by the
// input rules. Raises RunTimeError with the field error's code, or F6501 when
// no record is left; values stored before the failing field stay stored.
void ParseRecords(RecordSource& source, const RecordLayout& layout, std::span<const Item> items);

}  // namespace frame
