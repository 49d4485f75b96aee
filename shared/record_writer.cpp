// The string-level record writer: the walk over a layout that takes the
// items one by one into their fields, and hands on the finished records.
#include <algorithm>
#include <cstring>
#include <utility>

#include "shared/field_digits.h"
#include "shared/record_fields.h"
#include "shared/record_layout.h"
#include "shared/record_walk.h"
#include "shared/run_time_error.h"

namespace frame {

namespace {

// The walk's visitor for a write.
class WriteWalk {
 public:
  // With records, every record goes there on its own; without, the records
  // stay in text, each followed by lineEnd.
  WriteWalk(std::span<const Item> items, RecordBuffer& text, std::vector<OutputRecord>* records,
            std::string_view lineEnd)
      : items_(items), text_(text), records_(records), lineEnd_(lineEnd), recordStart_(text.size()) {}

  void literal(const RecordLayout::Element& e) {
    flushBlanks();
    text_.append(e.text);
  }
  void skip(int n) { pendingBlanks_ += static_cast<std::size_t>(n); }
  void recordEnd() {
    if (records_ != nullptr) {
      records_->push_back(OutputRecord{std::string(text_.view(recordStart_)), promptEnd_});
      text_.shrink(recordStart_);
    } else {
      text_.append(lineEnd_);
      recordStart_ = text_.size();
    }
    promptEnd_ = false;
    pendingBlanks_ = 0;
  }
  void promptEnd() { promptEnd_ = true; }

  void data(const RecordLayout::Element& e, std::size_t index) {
    flushBlanks();
    field(e.op, e.width, e.decimals, 0, index);
  }

  // The same for the steps of an unrolled layout.
  void stepLiteral(const RecordLayout::Step& step, std::string_view characters) {
    const auto blanks = static_cast<std::size_t>(step.blanks);
    char* to = text_.grow(blanks + characters.size());
    detail::StoreBlanks(to, blanks);
    std::memcpy(to + blanks, characters.data(), characters.size());
  }
  void stepData(const RecordLayout::Step& step, std::size_t index) {
    field(step.op, step.width, step.decimals, step.blanks, index);
  }

 private:
  // The field of a data element for item index, after blanks blanks.
  void field(RecordLayout::Op op, int width, int decimals, int blanks, std::size_t index) {
    using Op = RecordLayout::Op;
    const Item& item = items_[index];
    if (const int code = detail::KindMismatch(op, item.kind())) throw RunTimeError(code, Statement::Write);
    switch (op) {
      case Op::Integer: {
        char* to = reserve(blanks, width);
        if (!detail::EditIntegerFieldQuickly(to, width, item.integer()))
          detail::EditIntegerField(to, width, item.integer());
        break;
      }
      case Op::Fixed:
      case Op::Exponent: {
        char* to = reserve(blanks, width);
        if (item.kind() == Item::Kind::Float32 &&
            detail::EditFloatFieldQuickly(to, op, width, decimals, item.float32()))
          break;
        detail::EditRealField(to, op, width, decimals, item.real(), item.kind() == Item::Kind::Float64 ? 16 : 7);
        break;
      }
      case Op::Text: {
        text_.append(static_cast<std::size_t>(blanks), ' ');
        std::array<char, 8> scratch;
        characters(width, item.byteView(scratch));
        break;
      }
      case Op::Logical: detail::EditTextField(reserve(blanks, width), width, item.logical() ? "T" : "F"); break;
      default: break;
    }
  }

  // Room for blanks and a field of width columns; the blanks are written.
  char* reserve(int blanks, int width) {
    char* to = text_.grow(static_cast<std::size_t>(blanks) + static_cast<std::size_t>(width));
    detail::StoreBlanks(to, static_cast<std::size_t>(blanks));
    return to + blanks;
  }

  // Blanks of nX are written only when something follows them.
  void flushBlanks() {
    text_.append(pendingBlanks_, ' ');
    pendingBlanks_ = 0;
  }

  // A or Aw: without a width the characters as they are; a wider field
  // right-aligns them, a narrower one keeps the leftmost.
  void characters(int width, std::string_view s) {
    if (width == 0) {
      text_.append(s);
    } else if (static_cast<std::size_t>(width) >= s.size()) {
      detail::EditTextField(text_.grow(static_cast<std::size_t>(width)), width, s);
    } else {
      text_.append(s.substr(0, static_cast<std::size_t>(width)));
    }
  }

  std::span<const Item> items_;
  RecordBuffer& text_;
  std::vector<OutputRecord>* records_;
  std::string_view lineEnd_;
  std::size_t recordStart_;
  bool promptEnd_ = false;
  std::size_t pendingBlanks_ = 0;
};

// Carries out the steps of an unrolled layout for itemCount items, as
// WalkLayout carries out its elements.
void WriteSteps(const RecordLayout& layout, std::size_t itemCount, WriteWalk& walk) {
  using Op = RecordLayout::Op;
  std::size_t item = 0;
  const std::vector<RecordLayout::Step>* steps = &layout.steps();
  for (;;) {
    for (const RecordLayout::Step& step : *steps) {
      switch (step.op) {
        case Op::Literal: walk.stepLiteral(step, layout.stepText(step)); break;
        case Op::RecordEnd: walk.recordEnd(); break;
        case Op::PromptEnd: walk.promptEnd(); break;
        default:
          if (item == itemCount) return;
          walk.stepData(step, item++);
          break;
      }
    }
    if (item == itemCount || !layout.reversionHasData()) return;
    walk.recordEnd();
    steps = &layout.reversionSteps();
  }
}

void Write(const RecordLayout& layout, std::span<const Item> items, WriteWalk& walk) {
  if (layout.unrolled()) {
    WriteSteps(layout, items.size(), walk);
  } else {
    detail::WalkLayout(layout, items.size(), walk);
  }
  walk.recordEnd();  // the record the walk stopped in
}

}  // namespace

void RecordBuffer::enlarge(std::size_t needed) {
  const std::size_t capacity = std::max(needed, 2 * capacity_);
  std::string larger(capacity + kSlack, ' ');
  std::memcpy(larger.data(), data_, size_);
  heap_ = std::move(larger);
  data_ = heap_.data();
  capacity_ = capacity;
}

std::vector<OutputRecord> detail::FormatRecordsByElements(const RecordLayout& layout, std::span<const Item> items) {
  std::vector<OutputRecord> records;
  RecordBuffer text;
  WriteWalk walk(items, text, &records, {});
  detail::WalkLayout(layout, items.size(), walk);
  walk.recordEnd();  // the record the walk stopped in
  return records;
}

std::vector<OutputRecord> FormatRecords(const RecordLayout& layout, std::span<const Item> items) {
  std::vector<OutputRecord> records;
  RecordBuffer text;
  WriteWalk walk(items, text, &records, {});
  Write(layout, items, walk);
  return records;
}

std::string_view FormatRecords(const RecordLayout& layout, std::span<const Item> items, std::string_view lineEnd,
                               RecordBuffer& buffer) {
  const std::size_t start = buffer.size();
  WriteWalk walk(items, buffer, nullptr, lineEnd);
  Write(layout, items, walk);
  return buffer.view(start);
}

}  // namespace frame
