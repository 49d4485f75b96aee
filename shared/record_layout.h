// Fixed-field record layouts: the parsed form of a layout text such as
// "(I5,3F10.3)", the items that a write or read works on, and the
// string-level writer and reader that turn items into records and back.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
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
  // A bool would silently become a 32-bit integer item: use Logical().
  Item(bool value) = delete;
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

  // The item's value (for a place, its current content). integer() is 0 for
  // items that are not integers; real() is 0 for items that are not reals,
  // and a NaN comes back quiet so that using it raises no flag.
  std::int64_t integer() const;
  double real() const;
  bool logical() const;
  // A 32-bit real item's value as it is held, NaNs included; 0 for items of
  // other kinds.
  float float32() const {
    if (kind_ != Kind::Float32) return 0.0f;
    return place_ ? *static_cast<const float*>(place_) : value_.f32;
  }
  // Text items: the characters; other items: their bytes, little-endian.
  std::string bytes() const;
  // The same characters without a copy: a view of a text item's characters,
  // or of the bytes of another item copied into scratch.
  std::string_view byteView(std::array<char, 8>& scratch) const;

  // Stores into a place item; the caller has checked the kind. Value items
  // are left alone. A logical place holds 1 for true and 0 for false. A real
  // beyond the range of a 32-bit place is stored as an infinity without
  // raising a floating-point flag.
  void storeInteger(std::int64_t value) const;
  void storeReal(double value) const;
  void storeLogical(bool value) const;
  // Stores characters into the item's bytes (text, or the bytes of a number):
  // the first length() of them, then blanks up to length().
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
    RecordEnd,   // /   count = repeat count
    PromptEnd,   // backslash
    Integer,     // Iw  (data elements: count = repeat count)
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
    int count = 1;     // repeat count of a group, a data element or /; n of nX
    int match = -1;    // index of the matching bracket
    std::string text;  // literal text
  };

  // Parses a layout text with its outer parentheses; throws
  // std::invalid_argument on a malformed text. Blanks and tabs outside
  // literals are ignored. Commas separate the elements; next to / and \ they
  // may be left out. Counts, widths and decimals are at most 32767, groups
  // nest at most 16 deep, and one pass over the layout (repeats expanded,
  // counted in columns, group rounds included) may not exceed 1,000,000:
  // larger layouts are refused, so that no walk can run away.
  explicit RecordLayout(std::string_view text);

  const std::vector<Element>& elements() const { return elements_; }
  // Index of the element at which the walk goes on when the end of the
  // layout is reached and items remain, and the repeat count from there.
  int reversionIndex() const { return reversionIndex_; }
  // Whether a data element follows the reversion point. When none does, a
  // walk that reaches the end of the layout with items left stops there as
  // if the items were used up: the rest of the items are not written or
  // stored.
  bool reversionHasData() const { return reversionHasData_; }
  const std::string& text() const { return text_; }

  // One pass of the layout as a write carries it out, worked out once:
  // groups unrolled and repeats expanded, the blanks of nX joined to the
  // literal or data element that follows them (a record end drops them),
  // neighbouring literals joined into one.
  struct Step {
    Op op;           // Literal, RecordEnd, PromptEnd or a data element
    int blanks = 0;  // blanks written before a literal or a data element
    int width = 0;
    int decimals = 0;
    std::uint32_t textBegin = 0;  // a literal's characters in stepText()
    std::uint32_t textLength = 0;
  };
  // Whether the steps stand for the layout; a layout whose pass is too long
  // to unroll has none and is walked element by element.
  bool unrolled() const { return unrolled_; }
  // The steps from the start of the layout to its end, and from the
  // reversion point to the end.
  const std::vector<Step>& steps() const { return steps_; }
  const std::vector<Step>& reversionSteps() const { return reversionSteps_; }
  std::string_view stepText(const Step& step) const {
    return std::string_view(stepText_).substr(step.textBegin, step.textLength);
  }

  static constexpr int kMaxNumber = 32767;
  static constexpr int kMaxDepth = 16;
  static constexpr int kMaxPassColumns = 1000000;
  // The longest unrolled pass: steps, and characters of literals.
  static constexpr std::size_t kMaxSteps = 4096;
  static constexpr std::size_t kMaxStepText = 1 << 16;

 private:
  std::string text_;
  std::vector<Element> elements_;
  int reversionIndex_ = 0;
  bool reversionHasData_ = false;
  bool unrolled_ = false;
  std::vector<Step> steps_;
  std::vector<Step> reversionSteps_;
  std::string stepText_;
};

// One finished output record and whether a PromptEnd was carried out in it.
struct OutputRecord {
  std::string text;
  bool promptEnd = false;
};

// Builds the records of one write: always at least one record. Never fails
// on a value; a kind mismatch between item and element raises RunTimeError
// (F6205 to F6208, statement WRITE). A NaN is written as "NaN" and an
// infinity as "Inf" or "-Inf", right-aligned; an Ew.d exponent beyond 99
// (64-bit items only) is written as its sign and three digits without the E.
std::vector<OutputRecord> FormatRecords(const RecordLayout& layout, std::span<const Item> items);

// The characters of the records that one write builds: a buffer of its own,
// meant for the stack, that moves to the heap only for very long writes.
class RecordBuffer {
 public:
  RecordBuffer() = default;
  RecordBuffer(const RecordBuffer&) = delete;
  RecordBuffer& operator=(const RecordBuffer&) = delete;

  // Every grow leaves at least this many bytes writable after the
  // characters, so that a field may be written in whole words.
  static constexpr std::size_t kSlack = 64;

  // Makes room for n more characters and returns where they go.
  char* grow(std::size_t n) {
    if (n > capacity_ - size_) enlarge(size_ + n);
    char* at = data_ + size_;
    size_ += n;
    return at;
  }
  void append(std::string_view s) {
    if (!s.empty()) std::memcpy(grow(s.size()), s.data(), s.size());
  }
  void append(std::size_t n, char c) {
    if (n != 0) std::memset(grow(n), c, n);
  }
  std::size_t size() const { return size_; }
  // Drops the characters from position size on.
  void shrink(std::size_t size) { size_ = size; }
  std::string_view view(std::size_t from = 0) const { return std::string_view(data_ + from, size_ - from); }

 private:
  void enlarge(std::size_t needed);

  std::array<char, 4096> local_;
  std::string heap_;
  char* data_ = local_.data();
  std::size_t size_ = 0;
  std::size_t capacity_ = local_.size() - kSlack;  // characters the buffer holds, its slack not counted
};

// The same records in one piece: each record followed by lineEnd, added to
// buffer, and the characters added returned. A PromptEnd changes nothing
// here. Raises as FormatRecords; what a write that raises added is of no use.
std::string_view FormatRecords(const RecordLayout& layout, std::span<const Item> items, std::string_view lineEnd,
                               RecordBuffer& buffer);

// Where a read takes its records from: the next record without its line end,
// or nullptr at the end of the file.
class RecordSource {
 public:
  virtual ~RecordSource() = default;
  // The record stays valid until the next call.
  virtual const std::string* nextRecord() = 0;
};

// Reads one or more records through the layout into the place items by the
// input rules. Raises RunTimeError with the field error's code, or F6501 when
// no record is left; values stored before the failing field stay stored.
// Choices where the rules leave one: an empty or blank logical field stores
// false; a real field holding only a sign or a point reads 0, and an integer
// field holding only a sign, or a base and # without digits, reads 0; a
// 64-bit real place takes any value in the 64-bit range; values far below
// the 32-bit range become denormals or zero.
void ParseRecords(RecordSource& source, const RecordLayout& layout, std::span<const Item> items);

}  // namespace frame
