// Fuzz target for record layouts: any layout text, any items and any record
// lines must end in a result or a typed error, never in a crash, a hang or a
// raised floating-point flag.
#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "shared/record_fields.h"
#include "shared/record_layout.h"
#include "shared/run_time_error.h"

namespace {

class Lines : public frame::RecordSource {
 public:
  explicit Lines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  const std::string* nextRecord() override {
    if (next_ == lines_.size()) return nullptr;
    return &lines_[next_++];
  }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

template <typename T>
T Take(std::string_view& bytes) {
  T value{};
  const std::size_t n = bytes.size() < sizeof value ? bytes.size() : sizeof value;
  if (n != 0) std::memcpy(&value, bytes.data(), n);
  bytes.remove_prefix(n);
  return value;
}

// The records of a write, or the code of the error it raised.
template <typename Write>
std::string Outcome(Write write) {
  try {
    std::string joined;
    for (const frame::OutputRecord& record : write()) joined += record.text + (record.promptEnd ? "\\|" : "|");
    return joined;
  } catch (const frame::RunTimeError& error) {
    return "error " + std::to_string(error.code());
  }
}

// The writer's quick ways write what its general ones write: the unrolled
// steps what the walk over the elements writes, and every 32-bit real item
// edited the quick way into each real field of the layout what the general
// editing makes of it.
void CheckQuickWays(const frame::RecordLayout& layout, const frame::Items& items) {
  if (Outcome([&] { return frame::FormatRecords(layout, items); }) !=
      Outcome([&] { return frame::detail::FormatRecordsByElements(layout, items); })) {
    std::fputs("unrolled steps and element walk differ\n", stderr);
    std::abort();
  }
  for (const frame::Item& item : items) {
    if (item.kind() != frame::Item::Kind::Float32) continue;
    for (const frame::RecordLayout::Element& e : layout.elements()) {
      if ((e.op != frame::RecordLayout::Op::Fixed && e.op != frame::RecordLayout::Op::Exponent) || e.width > 64)
        continue;
      char quick[64 + frame::RecordBuffer::kSlack + 16];
      char general[64];
      if (!frame::detail::EditFloatFieldQuickly(quick, e.op, e.width, e.decimals, item.float32())) continue;
      frame::detail::EditRealField(general, e.op, e.width, e.decimals, item.real(), 7);
      if (std::memcmp(quick, general, static_cast<std::size_t>(e.width)) != 0) {
        std::fputs("quick and general editing differ\n", stderr);
        std::abort();
      }
    }
  }
}

void CheckFlags() {
  if (fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) != 0) {
    std::fputs("floating-point flag raised\n", stderr);
    std::abort();
  }
}

}  // namespace

// Input: the layout text, a newline, then record lines separated by
// newlines; the bytes of the first line also supply values to write.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  const std::string_view layoutText = input.substr(0, newline);
  std::vector<std::string> lines;
  if (newline != std::string_view::npos) {
    std::string_view rest = input.substr(newline + 1);
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      lines.emplace_back(rest.substr(0, end));
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  }

  std::optional<frame::RecordLayout> layout;
  try {
    layout.emplace(layoutText);
  } catch (const std::invalid_argument&) {
    return 0;
  }
  feclearexcept(FE_ALL_EXCEPT);

  // Writes: a few items of every kind, their values taken from the input.
  std::string_view valueBytes = lines.empty() ? std::string_view() : std::string_view(lines[0]);
  const std::size_t count = input.size() % 7;
  frame::Items items;
  for (std::size_t i = 0; i < count; ++i) {
    switch ((i + layoutText.size()) % 6) {
      case 0: items.emplace_back(Take<std::int16_t>(valueBytes)); break;
      case 1: items.emplace_back(Take<std::int32_t>(valueBytes)); break;
      case 2: items.emplace_back(Take<float>(valueBytes)); break;
      case 3: items.emplace_back(Take<double>(valueBytes)); break;
      case 4: items.emplace_back(std::string_view(lines.empty() ? "" : lines.back()).substr(0, 7)); break;
      default: items.push_back(frame::Item::Logical((Take<std::uint8_t>(valueBytes) & 1) != 0)); break;
    }
  }
  try {
    (void)frame::FormatRecords(*layout, items);
  } catch (const frame::RunTimeError&) {
  }
  CheckFlags();
  CheckQuickWays(*layout, items);
  CheckFlags();

  // Reads into places of every kind, in an order set by the input, then
  // writes what they hold.
  std::int16_t i16 = 0, flag = 0;
  std::int32_t i32 = 0;
  float f32 = 0;
  double f64 = 0;
  std::string text(1 + size % 9, ' ');
  frame::Items places;
  for (std::size_t i = 0; i < 2 + size % 5; ++i) {
    switch ((i + size) % 6) {
      case 0: places.push_back(frame::Item::Into(i16)); break;
      case 1: places.push_back(frame::Item::Into(i32)); break;
      case 2: places.push_back(frame::Item::Into(f32)); break;
      case 3: places.push_back(frame::Item::Into(f64)); break;
      case 4: places.push_back(frame::Item::Into(text)); break;
      default: places.push_back(frame::Item::IntoLogical(flag)); break;
    }
  }
  Lines source(std::move(lines));
  for (int read = 0; read < 3; ++read) {
    try {
      frame::ParseRecords(source, *layout, places);
    } catch (const frame::RunTimeError& error) {
      if (error.code() == frame::code::kEndOfFile) break;
    }
  }
  if (text.size() != 1 + size % 9) std::abort();
  CheckFlags();
  try {
    (void)frame::FormatRecords(*layout, places);
  } catch (const frame::RunTimeError&) {
  }
  CheckFlags();
  return 0;
}
