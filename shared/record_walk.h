// The walk over a RecordLayout that writing and reading share: repeats,
// groups, reversion and where the walk stops.
#pragma once

#include <array>
#include <cstddef>

#include "shared/record_layout.h"
#include "shared/run_time_error.h"

namespace frame::detail {

// Carries out the layout for itemCount items. The visitor is called with
// literal(element), skip(n), recordEnd() (for / and for reversion),
// promptEnd() and data(element, itemIndex). The walk stops at the first data
// element or the end of the layout once the items are used up; the caller
// finishes the current record.
template <typename Visitor>
void WalkLayout(const RecordLayout& layout, std::size_t itemCount, Visitor& visitor) {
  using Op = RecordLayout::Op;
  const auto& elements = layout.elements();
  struct Round {
    std::size_t begin;
    int left;
  };
  std::array<Round, RecordLayout::kMaxDepth + 1> rounds;
  int depth = 0;
  std::size_t item = 0;
  std::size_t at = 0;
  for (;;) {
    if (at == elements.size()) {
      if (item == itemCount || !layout.reversionHasData()) return;
      visitor.recordEnd();
      at = static_cast<std::size_t>(layout.reversionIndex());
      continue;
    }
    const RecordLayout::Element& e = elements[at];
    switch (e.op) {
      case Op::GroupBegin: rounds[depth++] = Round{at, e.count}; break;
      case Op::GroupEnd:
        if (--rounds[depth - 1].left > 0) {
          at = rounds[depth - 1].begin;
        } else {
          --depth;
        }
        break;
      case Op::Literal: visitor.literal(e); break;
      case Op::Skip: visitor.skip(e.count); break;
      case Op::RecordEnd:
        for (int r = 0; r < e.count; ++r) visitor.recordEnd();
        break;
      case Op::PromptEnd: visitor.promptEnd(); break;
      case Op::Integer:
      case Op::Fixed:
      case Op::Exponent:
      case Op::Text:
      case Op::Logical:
        for (int r = 0; r < e.count; ++r) {
          if (item == itemCount) return;
          visitor.data(e, item++);
        }
        break;
    }
    ++at;
  }
}

// The run-time error code when an item of this kind meets a data element
// that does not fit it, or 0 when it fits. A and Aw take items of any kind.
inline int KindMismatch(RecordLayout::Op op, Item::Kind kind) {
  using Op = RecordLayout::Op;
  using Kind = Item::Kind;
  if (op == Op::Text) return 0;
  switch (kind) {
    case Kind::Text: return code::kTextItemMismatch;
    case Kind::Float32:
    case Kind::Float64: return op == Op::Fixed || op == Op::Exponent ? 0 : code::kRealItemMismatch;
    case Kind::Int16:
    case Kind::Int32: return op == Op::Integer ? 0 : code::kIntegerItemMismatch;
    case Kind::Logical: return op == Op::Logical ? 0 : code::kLogicalItemMismatch;
  }
  return 0;
}

}  // namespace frame::detail
