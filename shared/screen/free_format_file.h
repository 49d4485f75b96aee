// A text file read as free-format fields, as the menu programs read their
// files: a field ends at a comma or a line end, a field in double quotes
// runs to the closing quote.
#pragma once

#include <string>

#include "shared/buffered_file.h"

namespace frame {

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
