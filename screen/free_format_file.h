// A text file read as free-format fields, as the menu programs read their
// files: a field ends at a comma or a line end, a field in double quotes
// runs to the closing quote.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "shared/buffered_file.h"

namespace frame {

// A number written at the start of text: a sign, digits with at most one
// decimal point, and an exponent (E or D, a sign, digits). Its value, and in
// length the characters it takes; no value when the text does not start
// with a number. A value beyond the 32-bit range is out of range: value
// none, outOfRange set, length still the number's characters.
struct LeadingNumber {
  std::optional<float> value;
  std::size_t length = 0;
  bool outOfRange = false;
};
LeadingNumber ParseLeadingNumber(std::string_view text);

class FreeFormatFile {
 public:
  // Opens an existing file for reading; a missing one raises RunTimeError
  // F6416 (OPEN), which the error halt shows as "File not found".
  explicit FreeFormatFile(const std::string& name);

  const std::string& name() const { return file_.name(); }

  // Whether the file has no character left.
  bool atEnd();

  // Reads one text field. Blanks and tabs before it are skipped; a field in
  // double quotes runs to the next double quote (line ends included) and is
  // followed by blanks up to a comma or a line end; any other field runs to
  // the next comma or line end and loses its trailing blanks. The comma or
  // line end (CR LF, CR or LF) that ends a field is taken. Raises
  // RunTimeError F6501 (READ) when the end of the file comes while blanks
  // are skipped before the field.
  std::string readTextField();

  // Reads one number. Blanks before it are skipped; the field then runs to
  // the next blank, comma or line end, and its value is the number written
  // at its start (0 when there is none). After the field, blanks are
  // skipped up to and including one comma or one line end, so that a line
  // end where a number is expected is a field of value 0. Raises
  // RunTimeError F6501 (READ) when the end of the file comes before the
  // field, F6104 for a number beyond the 32-bit range.
  float readNumber();
  // Reads a line whole, up to and including its line end, and drops it.
  // Raises RunTimeError F6501 (READ) when the file has no character left.
  void skipLine();

  void close() { file_.close(); }

 private:
  int get();
  int peek();
  // Takes a line end that starts with c (CR, or LF, taken already).
  void finishLineEnd(int c);

  BufferedFile file_;
  int pending_ = -2;  // a byte looked at and not taken; -2 when none
};

}  // namespace frame
