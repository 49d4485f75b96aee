// The characters of code page 437, the character set of the suite's screens,
// in their Unicode forms for a terminal that takes UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace frame::platform {

// The Unicode character that code page 437 shows for byte c: the box and
// block characters, the Greek letters and, for the control codes 1 to 31 and
// 127, the symbols the screen shows for them (so that a control byte in a
// file shown on the screen is a symbol, never a terminal command).
char32_t Cp437ToUnicode(unsigned char c);

// The UTF-8 form of a text of code page 437 characters.
std::string Cp437ToUtf8(std::string_view text);

// Appends the UTF-8 form of one Unicode character.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace frame::platform
