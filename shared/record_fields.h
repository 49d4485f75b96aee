// The writer's two ways of doing the same work, apart so that they can be
// compared: one real edited into an Fw.d or Ew.d field by the general way
// and by the quick way for 32-bit reals, and a layout carried out element
// by element and by its unrolled steps.
#pragma once

#include <span>
#include <vector>

#include "shared/record_layout.h"

namespace frame::detail {

// Writes the field of width columns for x at field (op is Fixed or
// Exponent): the digits derived exactly from the binary value, kept to at
// most maxDigits significant digits (7 for a 32-bit item, 16 for a 64-bit
// one).
void EditRealField(char* field, RecordLayout::Op op, int width, int decimals, double x, int maxDigits);

// The same field for a 32-bit real by the quick way, which covers the
// fields of everyday values; false, with the field's characters left in any
// state, where it does not apply and the general way must be taken.
bool EditFloatFieldQuickly(char* field, RecordLayout::Op op, int width, int decimals, float x);

// The records of a write by the walk over the layout's elements, the way a
// layout too long to unroll is written; FormatRecords gives the same
// records by the steps of a layout that is unrolled.
std::vector<OutputRecord> FormatRecordsByElements(const RecordLayout& layout, std::span<const Item> items);

}  // namespace frame::detail
