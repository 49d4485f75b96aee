// Writes 100,000 records of five fields through a layout and reads them back,
// printing the time each direction takes.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "shared/record_layout.h"

namespace {

// Serves the text one line per call, without the newline, and nothing once the end is reached. It
// holds a reference, so the string must outlive it and stay unchanged while it is read.
class TextLines : public frame::RecordSource {
 public:
  explicit TextLines(const std::string& text) : text_(text) {}
  std::optional<std::string> nextRecord() override {
    if (at_ >= text_.size()) return std::nullopt;
    const std::size_t end = text_.find('\n', at_);
    std::string line = text_.substr(at_, end - at_);
    at_ = end + 1;
    return line;
  }

 private:
  const std::string& text_;
  std::size_t at_ = 0;
};

double Milliseconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main() {
  constexpr int kRecords = 100000;
  const frame::RecordLayout layout("(I5,3F10.3,I5)");
  std::string file;
  // The five fields take 5 + 3 * 10 + 5 = 40 characters and the newline one more, so 42 a record
  // keeps the string from growing during the timed loop.
  file.reserve(kRecords * 42);

  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRecords; ++i) {
    const float x = static_cast<float>(i) * 0.37f - 1234.5f;
    // The values fit their fields: the first is at most 99998, and at the last record -x / 3 is
    // about -11921.71, which with three decimals fills all ten columns.
    const frame::Items items{i % 99999, x, x * 0.5f, -x / 3.0f, i % 7};
    for (const frame::OutputRecord& record : frame::FormatRecords(layout, items)) {
      file += record.text;
      file += '\n';
    }
  }
  const double written = Milliseconds(start);

  start = std::chrono::steady_clock::now();
  TextLines source(file);
  std::int32_t node = 0, code = 0;
  float x = 0, y = 0, z = 0;
  // Built once, outside the loop: each parse stores into these same five variables.
  const frame::Items places{frame::Item::Into(node), frame::Item::Into(x), frame::Item::Into(y), frame::Item::Into(z),
                            frame::Item::Into(code)};
  double sum = 0;
  for (int i = 0; i < kRecords; ++i) {
    frame::ParseRecords(source, layout, places);
    // The sum uses values read back, so the printed check figure depends on the parsing that was
    // timed.
    sum += static_cast<double>(x) + node;
  }
  const double read = Milliseconds(start);
  std::printf("records: %d  write: %.1f ms  read: %.1f ms  total: %.1f ms  (check %.1f)\n", kRecords, written, read,
              written + read, sum);
  return 0;
}
