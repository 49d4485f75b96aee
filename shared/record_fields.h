// How the record writer edits one field, by the general way and by the
// quick way apart, so that the two can be compared; and a layout carried out
// element by element beside its unrolled steps.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "shared/record_layout.h"

namespace frame::detail {

// The general way (exact_decimal.cpp).
// Writes the field of width columns for x at field (op is Fixed or
// Exponent): the digits derived exactly from the binary value, kept to at
// most maxDigits significant digits (7 for a 32-bit item, 16 for a 64-bit
// one).
void EditRealField(char* field, RecordLayout::Op op, int width, int decimals, double x, int maxDigits);
// An Iw field of any 64-bit value.
void EditIntegerField(char* field, int width, std::int64_t value);
// Text right-aligned in width columns; asterisks when it is longer.
void EditTextField(char* field, int width, std::string_view text);

// The quick way (quick_fields.cpp), which covers the fields of everyday
// values; false, with the field's characters left in any state, where it
// does not apply and the general way must be taken. A field may be written
// in whole words that run up to 32 characters past its end, into what is
// written after it or a record buffer's slack.
// The same field as EditRealField for a 32-bit real.
bool EditFloatFieldQuickly(char* field, RecordLayout::Op op, int width, int decimals, float x);
// The same field as EditIntegerField for a value of up to eight digits.
bool EditIntegerFieldQuickly(char* field, int width, std::int64_t value);

// The records of a write by the walk over the layout's elements, the way a
// layout too long to unroll is written; FormatRecords gives the same
// records by the steps of a layout that is unrolled.
std::vector<OutputRecord> FormatRecordsByElements(const RecordLayout& layout, std::span<const Item> items);

}  // namespace frame::detail
