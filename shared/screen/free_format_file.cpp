// Free-format text fields.
#include "shared/screen/free_format_file.h"

namespace frame {

namespace {
// Must differ from kEnd and from every byte value, since peek() also stores the end in pending_;
// it must match that field's initial value in the header.
constexpr int kNoPending = -2;
constexpr int kEnd = -1;

int OpenForReading(const std::string& name) {
  bool created = false;
  return OpenFileDescriptor(name, OpenStatus::Old, created);
}

bool IsBlank(int c) { return c == ' ' || c == '\t'; }
}  // namespace

FreeFormatFile::FreeFormatFile(const std::string& name) : file_(OpenForReading(name), name) {}

int FreeFormatFile::get() {
  if (pending_ != kNoPending) {
    const int c = pending_;
    pending_ = kNoPending;
    return c;
  }
  return file_.getByte();
}

int FreeFormatFile::peek() {
  if (pending_ == kNoPending) pending_ = file_.getByte();
  return pending_;
}

bool FreeFormatFile::atEnd() { return peek() == kEnd; }

void FreeFormatFile::finishLineEnd(int c) {
  // CR LF counts as one line end. For a comma, a lone LF or kEnd this does nothing.
  if (c == '\r' && peek() == '\n') get();
}

std::string FreeFormatFile::readTextField() {
  int c = get();
  while (IsBlank(c)) c = get();
  if (c == kEnd) throw RunTimeError(code::kEndOfFile, Statement::Read, name());

  std::string field;
  if (c == '"') {
    for (c = get(); c != kEnd && c != '"'; c = get()) field.push_back(static_cast<char>(c));
    // An unclosed quote is no error: the text up to the end of the file is the field.
    if (c == kEnd) return field;
    while (IsBlank(peek())) get();
    c = peek();
    // Any other character stays for the next call: "A" B, gives A, then B.
    if (c == ',') {
      get();
    } else if (c == '\r' || c == '\n') {
      finishLineEnd(get());
    }
    return field;
  }
  // Two commas in a row give an empty field.
  for (; c != kEnd && c != ',' && c != '\r' && c != '\n'; c = get()) field.push_back(static_cast<char>(c));
  finishLineEnd(c);
  while (!field.empty() && field.back() == ' ') field.pop_back();
  return field;
}

}  // namespace frame
