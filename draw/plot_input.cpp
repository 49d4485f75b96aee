// The plot's keyboard answers: the free-format field rules, "Redo from
// start", and the console number form.
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "draw/plot.h"

namespace frame::draw {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool AllBlank(std::string_view text) {
  for (const char c : text) {
    if (!IsBlank(c)) return false;
  }
  return true;
}

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

// The parser returns an optional, and only an empty optional repeats the question. An empty text
// or the number 0 is a valid answer and is returned.
template <typename Parse>
auto Ask(PlotState& state, std::string_view prompt, Parse parse) {
  platform::GraphicsScreen& screen = state.screen;
  screen.write(prompt);
  for (;;) {
    const std::string line = platform::ReadGraphicsLine(screen, state.display);
    if (auto answer = parse(line)) return *answer;
    screen.lineEnd();
    screen.write("Redo from start");
    screen.lineEnd();
    screen.write(prompt);
  }
}
}  // namespace

std::optional<std::string> TextAnswer(std::string_view line) {
  line = SkipBlanks(line);
  if (!line.empty() && line.front() == '"') {
    const std::size_t close = line.find('"', 1);
    // A quoted answer without its closing quote takes the rest of the line, trailing blanks
    // included.
    if (close == std::string_view::npos) return std::string(line.substr(1));
    // Only blanks may follow the closing quote. Commas are refused outside quotes but kept inside
    // them, so "A,B" in quotes is one answer.
    if (!AllBlank(line.substr(close + 1))) return std::nullopt;
    return std::string(line.substr(1, close - 1));
  }
  const std::size_t comma = line.find(',');
  if (comma != std::string_view::npos) return std::nullopt;
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  return std::string(line);
}

std::optional<float> NumberAnswer(std::string_view line) {
  line = SkipBlanks(line);
  if (line.empty()) return 0.0f;
  const LeadingNumber number = ParseLeadingNumber(line);
  // The number must fill the field apart from blanks: "30 " is accepted, "30 X" is asked again.
  if (!number.value || !AllBlank(line.substr(number.length))) return std::nullopt;
  return number.value;
}

// Unlike NumberAnswer, this ignores whatever follows the number, so "12X" gives 12. DrawSection
// relies on that for its first test.
float NumericValue(std::string_view text) {
  text = SkipBlanks(text);
  const LeadingNumber number = ParseLeadingNumber(text);
  // A number beyond the 32-bit range is not 0: it stays as large as can be.
  if (number.outOfRange) return !text.empty() && text.front() == '-' ? -FLT_MAX : FLT_MAX;
  return number.value.value_or(0.0f);
}

std::string AskText(PlotState& state, std::string_view prompt) { return Ask(state, prompt, TextAnswer); }

float AskNumber(PlotState& state, std::string_view prompt) { return Ask(state, prompt, NumberAnswer); }

std::string ConsoleNumber(float value) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.7G", std::fabs(static_cast<double>(value)));
  std::string text = value < 0 ? "-" : " ";
  // Drops the 0 before a point: 0.25 gives " .25 " and -0.25 gives "-.25 ". A plain 0 has no point
  // after it and stays.
  text += digits[0] == '0' && digits[1] == '.' ? digits + 1 : digits;
  return text + " ";
}

std::optional<int> JointEntry(float number) {
  // Tested before the conversion, since casting a float outside the int range is undefined. The
  // negated form also turns away a NaN.
  if (!(number >= -0.5f && number <= kMaxJointNumber + 0.5f)) return std::nullopt;
  // Halves go to the even neighbour under the default rounding mode: 2.5 gives 2, 3.5 gives 4 and
  // 1000.5 gives 1000.
  const int entry = static_cast<int>(std::nearbyint(static_cast<double>(number)));
  // nearbyint follows the rounding mode in force, so the result is checked once more before it
  // serves as an index.
  if (entry < 0 || entry > kMaxJointNumber) return std::nullopt;
  return entry;
}

}  // namespace frame::draw
