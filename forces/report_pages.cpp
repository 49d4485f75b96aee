// Page header and page start of the report.
#include "forces/report_pages.h"

namespace frame::forces {

// Keeps the page number and line count of the report. Both kinds of page start raise PAGE and
// reset LINE, and BreakFullPage starts a short page when its rule is met. Callers add the lines
// they print to LINE themselves.
void PrintPageHeader(FileUnit& units, ReportPages& pages, std::span<const std::string> titles) {
  static const RecordLayout firstPage(
      "(/,/,72X,'Page ',I3,/,/,15X,'**** 3D  SPACE FRAME ANALYSIS ****',/,/,15X,'     Version 3.12  1991',/,/,/,26X,"
      "'** TITLE **',/)");
  static const RecordLayout laterPage(
      "('1',/,72X,'Page ',I3,/,/,15X,'**** 3D  SPACE FRAME ANALYSIS ****',/,/,15X,'     Version 3.12  1991',/,/,/,"
      "26X,'** TITLE **',/)");
  static const RecordLayout titleLine("(15X,A)");
  ++pages.PAGE;
  Report(units, pages.PAGE == 1 ? firstPage : laterPage, pages.PAGE);
  for (const std::string& title : titles) Report(units, titleLine, title);
  pages.LINE = static_cast<std::int32_t>(titles.size()) + 8;
}

void StartNewPage(FileUnit& units, ReportPages& pages) {
  static const RecordLayout pageStart("('1',/,72X,'Page ',I3,/)");
  ++pages.PAGE;
  Report(units, pageStart, pages.PAGE);
  pages.LINE = 8;
}

bool BreakFullPage(FileUnit& units, ReportPages& pages, FullPage full) {
  if (!full.filledBy(pages.LINE)) return false;
  StartNewPage(units, pages);
  return true;
}

}  // namespace frame::forces
