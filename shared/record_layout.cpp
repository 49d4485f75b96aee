// Items of a write or read, and the parser that turns a layout text into a
// RecordLayout.
#include "shared/record_layout.h"

#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace frame {

// ---------------------------------------------------------------------------
// Items

Item::Item(std::int16_t value) : kind_(Kind::Int16) { value_.i16 = value; }
Item::Item(std::int32_t value) : kind_(Kind::Int32) { value_.i32 = value; }
Item::Item(float value) : kind_(Kind::Float32) { value_.f32 = value; }
Item::Item(double value) : kind_(Kind::Float64) { value_.f64 = value; }
// Copies the characters into text_, so the caller's text may go away once the item is built.
Item::Item(std::string_view text) : kind_(Kind::Text), text_(text) {}

// Uses the private constructor with a null place, which makes this a value item. The truth value
// sits in i16, so integer(), byteView() and length() handle it like a 16-bit integer.
Item Item::Logical(bool value) {
  Item item(Kind::Logical, nullptr);
  item.value_.i16 = value ? 1 : 0;
  return item;
}

// Each Into overload keeps only the address, so the variable must outlive the item. The kind must
// match the variable's type, because the accessors cast the void pointer back by kind alone.
Item Item::Into(std::int16_t& place) { return Item(Kind::Int16, &place); }
Item Item::Into(std::int32_t& place) { return Item(Kind::Int32, &place); }
Item Item::Into(float& place) { return Item(Kind::Float32, &place); }
Item Item::Into(double& place) { return Item(Kind::Float64, &place); }
Item Item::Into(std::string& place) { return Item(Kind::Text, &place); }
Item Item::IntoLogical(std::int16_t& place) { return Item(Kind::Logical, &place); }

namespace {

// Widens a float without the invalid flag that a signalling NaN would raise.
double WidenQuietly(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  // All exponent bits set with a nonzero fraction means NaN; with a zero fraction it is an
  // infinity, which the plain cast widens exactly.
  if ((bits & 0x7f800000u) == 0x7f800000u && (bits & 0x007fffffu) != 0) {
    const std::uint64_t sign = static_cast<std::uint64_t>(bits >> 31) << 63;
    // Keeps the sign but drops the NaN's payload.
    return std::bit_cast<double>(sign | 0x7ff8000000000000ull);
  }
  return static_cast<double>(value);
}

// Sets the top fraction bit of a NaN, which turns a signalling one quiet and keeps its sign and
// payload. Other values pass through unchanged.
double QuietDouble(double value) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  if ((bits & 0x7ff0000000000000ull) == 0x7ff0000000000000ull && (bits & 0x000fffffffffffffull) != 0)
    return std::bit_cast<double>(bits | 0x0008000000000000ull);
  return value;
}

// Narrows to float without the overflow or invalid flag: values beyond the
// float range become infinities, NaNs stay NaNs.
float NarrowQuietly(double value) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const std::uint32_t sign = static_cast<std::uint32_t>(bits >> 63) << 31;
  const std::uint64_t magnitude = bits & 0x7fffffffffffffffull;
  // With the sign bit removed, the bit patterns of doubles sort like their magnitudes, so a
  // pattern above that of infinity is a NaN. Testing integers here raises no floating-point flag.
  if (magnitude > 0x7ff0000000000000ull) return std::bit_cast<float>(sign | 0x7fc00000u);
  // The first double that rounds to infinity as a float: 2^128 - 2^103.
  constexpr double kOverflowFrom = 340282356779733661637539395458142568448.0;
  // The limit lies halfway between the largest float, 2^128 - 2^104, and 2^128; round-to-nearest
  // sends the tie upward. Infinities also take this branch.
  if (magnitude >= std::bit_cast<std::uint64_t>(kOverflowFrom)) return std::bit_cast<float>(sign | 0x7f800000u);
  return static_cast<float>(value);
}

}  // namespace

// A place is dereferenced on each call, so the result follows later changes to the variable.
std::int64_t Item::integer() const {
  switch (kind_) {
    case Kind::Int16:
    case Kind::Logical: return place_ ? *static_cast<const std::int16_t*>(place_) : value_.i16;
    case Kind::Int32: return place_ ? *static_cast<const std::int32_t*>(place_) : value_.i32;
    default: return 0;
  }
}

double Item::real() const {
  switch (kind_) {
    case Kind::Float32: return WidenQuietly(place_ ? *static_cast<const float*>(place_) : value_.f32);
    case Kind::Float64: return QuietDouble(place_ ? *static_cast<const double*>(place_) : value_.f64);
    default: return 0.0;
  }
}

// Any nonzero 16-bit or 32-bit content counts as true, not just 1. Real and text items give false,
// because integer() returns 0 for them.
bool Item::logical() const { return integer() != 0; }

// For text the view points into the item or its place, otherwise into scratch; it is valid only
// while that storage lives and stays unchanged. Eight bytes are enough for the widest number, a
// Float64.
std::string_view Item::byteView(std::array<char, 8>& scratch) const {
  if (kind_ == Kind::Text) return place_ ? std::string_view(*static_cast<const std::string*>(place_)) : text_;
  const std::size_t size = length();
  // The machine stores little-endian, so the storage order is the byte order.
  static_assert(std::endian::native == std::endian::little);
  // All union members start at the same address, so copying the first size bytes of value_ yields
  // the member that is in use.
  std::memcpy(scratch.data(), place_ ? place_ : static_cast<const void*>(&value_), size);
  return std::string_view(scratch.data(), size);
}

std::string Item::bytes() const {
  std::array<char, 8> scratch;
  return std::string(byteView(scratch));
}

// The value is narrowed without a range check: 70000 stored into a 16-bit place becomes 4464. The
// method can be const because it writes through the pointer, not to the item.
void Item::storeInteger(std::int64_t value) const {
  if (!place_) return;
  switch (kind_) {
    case Kind::Int16:
    case Kind::Logical: *static_cast<std::int16_t*>(place_) = static_cast<std::int16_t>(value); break;
    case Kind::Int32: *static_cast<std::int32_t*>(place_) = static_cast<std::int32_t>(value); break;
    default: break;
  }
}

void Item::storeReal(double value) const {
  if (!place_) return;
  if (kind_ == Kind::Float32) *static_cast<float*>(place_) = NarrowQuietly(value);
  if (kind_ == Kind::Float64) *static_cast<double*>(place_) = value;
}

void Item::storeLogical(bool value) const {
  if (place_ && kind_ == Kind::Logical) *static_cast<std::int16_t*>(place_) = value ? 1 : 0;
}

void Item::storeBytes(std::string_view characters) const {
  if (!place_) return;
  const std::size_t size = length();
  const std::size_t copied = characters.size() < size ? characters.size() : size;
  // Writing through data() leaves the string's size as it was. For a number the characters become
  // its raw bytes: "AB" in a 32-bit integer place gives the bytes 41 42 20 20 in hex.
  char* target = kind_ == Kind::Text ? static_cast<std::string*>(place_)->data() : static_cast<char*>(place_);
  // An empty view may hold a null pointer, which memcpy must not receive even for zero bytes.
  if (copied != 0) std::memcpy(target, characters.data(), copied);
  std::memset(target + copied, ' ', size - copied);
}

std::size_t Item::length() const {
  switch (kind_) {
    case Kind::Int16:
    case Kind::Logical: return 2;
    case Kind::Int32:
    case Kind::Float32: return 4;
    case Kind::Float64: return 8;
    case Kind::Text: return place_ ? static_cast<const std::string*>(place_)->size() : text_.size();
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Layout parser

namespace {

bool IsDataOp(RecordLayout::Op op) {
  using Op = RecordLayout::Op;
  return op == Op::Integer || op == Op::Fixed || op == Op::Exponent || op == Op::Text || op == Op::Logical;
}

// Recursive descent over one cursor, at_: parseList and parseElement call each other and append to
// the caller's vector in text order. The result is flat, with a group stored as a GroupBegin and
// GroupEnd that point at each other through match. Both the text and the vector must outlive the
// parser.
class LayoutParser {
 public:
  using Op = RecordLayout::Op;
  using Element = RecordLayout::Element;

  LayoutParser(std::string_view text, std::vector<Element>& elements) : text_(text), elements_(elements) {}

  // Parses the whole text; returns the columns of one pass (an A without
  // width counted as one).
  long long parse() {
    skipBlanks();
    if (!take('(')) fail("a layout starts with '('");
    // The outer parentheses produce no elements of their own; depth 1 stands for the list directly
    // inside them.
    const long long columns = parseList(1);
    skipBlanks();
    if (at_ != text_.size()) fail("text after the closing ')'");
    return columns;
  }

  // Index of the GroupBegin of the last group directly inside the outer
  // parentheses, or 0.
  int lastOuterGroup() const { return lastOuterGroup_; }

 private:
  [[noreturn]] void fail(const char* what) const {
    // The column is the cursor's position counted from 1, so callers must leave at_ where the
    // message should point.
    throw std::invalid_argument("record layout \"" + std::string(text_) + "\": " + what + " at column " +
                                std::to_string(at_ + 1));
  }

  void skipBlanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
  }
  // Moves the cursor past blanks before looking, so at_ is on the returned character afterwards.
  // The end of the text is reported as '\0'.
  char peek() {
    skipBlanks();
    return at_ < text_.size() ? text_[at_] : '\0';
  }
  bool take(char c) {
    if (peek() != c) return false;
    ++at_;
    return true;
  }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  // An unsigned number, blanks between its digits ignored; -1 when none.
  int number() {
    if (!IsDigit(peek())) return -1;
    long long value = 0;
    while (IsDigit(peek())) {
      value = value * 10 + (text_[at_++] - '0');
      // Checking after every digit keeps value at or below 327679, however long the digit string
      // is.
      if (value > RecordLayout::kMaxNumber) fail("number larger than 32767");
    }
    return static_cast<int>(value);
  }
  int positive(const char* what) {
    const int value = number();
    // Catches both a missing number, which number() reports as -1, and an explicit 0.
    if (value < 1) fail(what);
    return value;
  }

  // Anything over the limit collapses to 1,000,001, which still fails the check in parseList but
  // keeps the products of nested repeats small.
  static long long Capped(long long columns) {
    return columns > RecordLayout::kMaxPassColumns ? RecordLayout::kMaxPassColumns + 1LL : columns;
  }

  // Parses elements up to and including the ')' that closes the list.
  long long parseList(int depth) {
    long long columns = 0;
    bool first = true;
    bool previousSlash = false;  // the element before was / or backslash
    for (;;) {
      char c = peek();
      // Reached before the comma handling, so an empty list "()" is accepted, while "(I5,)" is
      // refused below.
      if (c == ')') {
        ++at_;
        return columns;
      }
      if (c == '\0') fail("missing ')'");
      if (!first) {
        if (take(',')) {
          c = peek();
          if (c == ',' || c == ')') fail("empty element");
        } else if (!previousSlash && c != '/' && c != '\\') {
          // "(I5/I3)" passes because a slash stands on one side of each gap. "('x'2/)" does not:
          // the next character is the count 2, not the slash.
          fail("',' expected");
        }
      } else if (c == ',') {
        fail("empty element");
      }
      first = false;
      // A group appends many elements, so the index of its first one is noted beforehand. An index
      // stays usable when the vector reallocates; a reference would not.
      const std::size_t start = elements_.size();
      columns = Capped(columns + parseElement(depth));
      if (columns > RecordLayout::kMaxPassColumns) fail("layout too large");
      const Op op = elements_[start].op;
      previousSlash = op == Op::RecordEnd || op == Op::PromptEnd;
      // Later groups overwrite earlier ones, and nested groups are seen only at greater depth. In
      // "(I5,2(F8.2),(A))" the result is 4, the GroupBegin before the A.
      if (depth == 1 && op == Op::GroupBegin) lastOuterGroup_ = static_cast<int>(start);
    }
  }

  // Parses one element (a group with all of its elements); returns its
  // columns with repeats expanded.
  long long parseElement(int depth) {
    const int count = number();
    if (count == 0) fail("count 0");
    // Remembered apart from repeat, because X demands a count while literals and backslashes
    // refuse one, even a count of 1.
    const bool counted = count > 0;
    const int repeat = counted ? count : 1;
    const char c = peek();
    if (c == '\0') fail("element expected");
    ++at_;
    Element e;
    e.count = repeat;
    switch (c) {
      case '(': {
        // The outer parentheses already count as depth 1, so at most 15 groups can be open inside
        // them. The rounds array in Unroll relies on this bound.
        if (depth >= RecordLayout::kMaxDepth) fail("groups nested too deep");
        const std::size_t begin = elements_.size();
        e.op = Op::GroupBegin;
        elements_.push_back(e);
        // Columns of a single round: 3(I5) gives 5 here and counts as 3 * (5 + 1) = 18.
        const long long inner = parseList(depth + 1);
        Element end;
        end.op = Op::GroupEnd;
        end.count = repeat;
        end.match = static_cast<int>(begin);
        // The GroupEnd is about to be pushed, so the current size is its index. It can be filled
        // in only now, when the group's contents are known.
        elements_[begin].match = static_cast<int>(elements_.size());
        elements_.push_back(end);
        // Each round counts one so that an empty group cannot spin unseen.
        return Capped(static_cast<long long>(repeat) * (inner + 1));
      }
      case '\'': {
        if (counted) fail("count before a literal");
        e.op = Op::Literal;
        for (;;) {
          if (at_ >= text_.size()) fail("literal without closing apostrophe");
          // Reads the text directly instead of through peek(), which would swallow blanks that
          // belong to the literal.
          const char t = text_[at_++];
          if (t == '\'') {
            // A doubled apostrophe stands for one: 'IT''S' gives IT'S. Two apostrophes alone make
            // an empty literal.
            if (at_ < text_.size() && text_[at_] == '\'') {
              e.text.push_back('\'');
              ++at_;
              continue;
            }
            break;
          }
          e.text.push_back(t);
        }
        // Taken before the move below, after which e.text no longer has a dependable size.
        const long long length = static_cast<long long>(e.text.size());
        elements_.push_back(std::move(e));
        return length;
      }
      case '/':
        e.op = Op::RecordEnd;
        elements_.push_back(e);
        // Each record end counts as one column, so repeated slashes also use up the pass limit.
        return repeat;
      case '\\':
        if (counted) fail("count before a backslash");
        e.op = Op::PromptEnd;
        elements_.push_back(e);
        return 0;
      case 'X':
      case 'x':
        if (!counted) fail("X needs a count");
        e.op = Op::Skip;
        elements_.push_back(e);
        return repeat;
      case 'I':
      case 'i':
        e.op = Op::Integer;
        e.width = positive("I needs a width");
        break;
      case 'F':
      case 'f':
      case 'E':
      case 'e':
        e.op = (c == 'F' || c == 'f') ? Op::Fixed : Op::Exponent;
        e.width = positive("F and E need a width");
        if (!take('.')) fail("'.' and decimals expected");
        e.decimals = number();
        // A decimals count of 0 is valid, as in F5.0, but it must be written out.
        if (e.decimals < 0) fail("decimals expected");
        break;
      case 'A':
      case 'a':
        e.op = Op::Text;
        // Width 0 is the mark for "the item's own length", so an explicit A0 has to be refused.
        e.width = IsDigit(peek()) ? positive("width 0") : 0;
        break;
      case 'L':
      case 'l':
        e.op = Op::Logical;
        e.width = positive("L needs a width");
        break;
      // Steps back onto the offending character so that the reported column is its own.
      default: --at_; fail("unknown element");
    }
    const long long columns = static_cast<long long>(repeat) * (e.width > 0 ? e.width : 1);
    elements_.push_back(e);
    return Capped(columns);
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::vector<Element>& elements_;
  int lastOuterGroup_ = 0;
};

// Unrolls the walk over the elements from start to the end of the layout
// into steps; false when the pass takes more steps, characters or elements
// visited than a step list is meant to hold.
bool Unroll(const std::vector<RecordLayout::Element>& elements, std::size_t start,
            std::vector<RecordLayout::Step>& steps, std::string& text) {
  using Op = RecordLayout::Op;
  using Step = RecordLayout::Step;
  // One open group: the index of its GroupBegin and the rounds left, the current one included. The
  // innermost open group is at depth - 1.
  struct Round {
    std::size_t begin;
    int left;
  };
  std::array<Round, RecordLayout::kMaxDepth + 1> rounds;
  int depth = 0;
  long long pending = 0;     // blanks of nX not yet written
  bool lastLiteral = false;  // the last step is a literal that a literal may join
  std::size_t visited = 0;
  for (std::size_t at = start; at < elements.size(); ++at) {
    // Groups that yield no steps would escape the step limit. 20000() passes the parser with 20000
    // columns but is given up here after 16384 visits.
    if (++visited > 4 * RecordLayout::kMaxSteps) return false;
    const RecordLayout::Element& e = elements[at];
    switch (e.op) {
      case Op::GroupBegin: rounds[static_cast<std::size_t>(depth++)] = Round{at, e.count}; break;
      case Op::GroupEnd:
        if (--rounds[static_cast<std::size_t>(depth - 1)].left > 0) {
          // The loop's ++at then lands on the group's first element. The GroupBegin is not visited
          // again, so the rounds left are not reset.
          at = rounds[static_cast<std::size_t>(depth - 1)].begin;
        } else {
          --depth;
        }
        break;
      case Op::Literal:
        // Pending blanks are included because joining literals writes them into text. As the
        // constructor passes the same text for both walks, the limit covers their sum.
        if (pending + text.size() + e.text.size() > RecordLayout::kMaxStepText) return false;
        if (lastLiteral) {
          // The last literal's characters end where text ends, so appending extends that step in
          // place: 'AB',2X,'C' becomes one step with the five characters "AB  C".
          steps.back().textLength += static_cast<std::uint32_t>(pending + static_cast<long long>(e.text.size()));
          text.append(static_cast<std::size_t>(pending), ' ');
        } else {
          Step step{Op::Literal};
          step.blanks = static_cast<int>(pending);
          step.textBegin = static_cast<std::uint32_t>(text.size());
          step.textLength = static_cast<std::uint32_t>(e.text.size());
          steps.push_back(step);
          lastLiteral = true;
        }
        text.append(e.text);
        pending = 0;
        break;
      case Op::Skip:
        // Successive skips add up, across group brackets too. Blanks still pending at the end of
        // the walk yield no step.
        pending += e.count;
        if (pending > RecordLayout::kMaxPassColumns) return false;
        break;
      case Op::RecordEnd:
      case Op::PromptEnd:
        if (steps.size() + static_cast<std::size_t>(e.count) > RecordLayout::kMaxSteps) return false;
        for (int r = 0; r < e.count; ++r) steps.push_back(Step{e.op});
        // Only a record end discards the blanks; after a PromptEnd they carry over to the next
        // literal or data element.
        if (e.op == Op::RecordEnd) pending = 0;
        // Without this the next literal would lengthen steps.back(), which is now a record or
        // prompt end.
        lastLiteral = false;
        break;
      case Op::Integer:
      case Op::Fixed:
      case Op::Exponent:
      case Op::Text:
      case Op::Logical:
        if (steps.size() + static_cast<std::size_t>(e.count) > RecordLayout::kMaxSteps) return false;
        for (int r = 0; r < e.count; ++r) {
          Step step{e.op};
          step.blanks = static_cast<int>(pending);
          step.width = e.width;
          step.decimals = e.decimals;
          steps.push_back(step);
          // Cleared inside the loop so that only the first repetition gets the blanks: 2X,3I5
          // yields steps with 2, 0 and 0 blanks.
          pending = 0;
        }
        lastLiteral = false;
        break;
    }
  }
  return true;
}

}  // namespace

RecordLayout::RecordLayout(std::string_view text) : text_(text) {
  LayoutParser parser(text, elements_);
  parser.parse();
  // Valid only after parse() has run. With no group in the outer list it stays 0, and the walk
  // resumes at the start of the layout.
  reversionIndex_ = parser.lastOuterGroup();
  // Scans to the end of the layout, not just to the end of the group, because a resumed walk also
  // covers what follows it.
  for (std::size_t i = static_cast<std::size_t>(reversionIndex_); i < elements_.size(); ++i)
    if (IsDataOp(elements_[i].op)) reversionHasData_ = true;
  // The second walk runs only if the first succeeded, and it adds its literals to stepText_ behind
  // those of the first, so the offsets in both step lists stay valid.
  unrolled_ = Unroll(elements_, 0, steps_, stepText_) &&
              Unroll(elements_, static_cast<std::size_t>(reversionIndex_), reversionSteps_, stepText_);
  // A failed walk leaves partial steps behind, and one failure rules out both lists; clearing them
  // ensures that an unfinished pass is not taken for the whole layout.
  if (!unrolled_) {
    steps_.clear();
    reversionSteps_.clear();
    stepText_.clear();
  }
}

}  // namespace frame
