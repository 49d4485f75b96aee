// The pages of the report "KVSTIFF.OUT": the page number and the line count
// that run through the whole report, the full page header with the title
// lines and the short page start, and the writer of one report record.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "shared/file_unit.h"

namespace frame::forces {

// The unit the report is written on.
inline constexpr int kReportUnit = 2;

// PAGE is the number of the page being written (0 before the first page),
// LINE the lines counted on it.
struct ReportPages {
  std::int32_t PAGE = 0;
  std::int32_t LINE = 0;
};

// A new page with its number, the banner, the version line and the title
// lines; page 1 opens with two empty records, every later page with the
// record "1". LINE becomes the number of title lines + 8.
void PrintPageHeader(FileUnit& units, ReportPages& pages, std::span<const std::string> titles);

// A new page with its number only; LINE becomes 8.
void StartNewPage(FileUnit& units, ReportPages& pages);

// When a block has filled its page: once LINE has passed a count, or once
// it has reached it.
struct FullPage {
  std::int32_t lines;
  bool reached;  // reaching the count fills the page; otherwise LINE must pass it

  bool filledBy(std::int32_t LINE) const { return reached ? LINE >= lines : LINE > lines; }
};
// The model echo and the load listing break once the count has passed 50;
// the member end forces, the member stresses and the joint displacements
// once it has reached 50; the load equilibrium check takes a page of its own
// once it has passed 40.
inline constexpr FullPage kFullEchoPage{50, false};
inline constexpr FullPage kFullResultPage{50, true};
inline constexpr FullPage kFullPageBeforeEquilibrium{40, false};

// Starts a new page (StartNewPage) when the page is full by the rule;
// whether it did, so that the block writes its heading again.
bool BreakFullPage(FileUnit& units, ReportPages& pages, FullPage full);

// Writes the values through the layout to the report.
template <typename... T>
void Report(FileUnit& units, const RecordLayout& layout, const T&... values) {
  if constexpr (sizeof...(T) == 0) {
    RecordWriter::write(units, kReportUnit, layout, std::span<const Item>());
  } else {
    const Item items[] = {Item(values)...};
    RecordWriter::write(units, kReportUnit, layout, std::span<const Item>(items));
  }
}

}  // namespace frame::forces
