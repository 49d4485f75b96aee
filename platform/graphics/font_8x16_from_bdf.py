#!/usr/bin/env python3
"""Writes platform/font_8x16.cpp, the 8 x 16 glyphs of the graphics screen's
text cells, from a BDF file of an 8 x 16 font in code page 437 order.

Run once when the table is to be made again:
  zcat /usr/share/fonts/X11/misc/ter-u16n_ibm437.pcf.gz > font.pcf
  pcf2bdf -o font.bdf font.pcf
  python3 platform/font_8x16_from_bdf.py font.bdf > platform/font_8x16.cpp
(the PCF file comes with Debian's xfonts-terminus-dos package, pcf2bdf with
the package of that name). Characters the font lacks stay blank.
"""
import re
import sys

text = open(sys.argv[1]).read()
glyphs = {}
for m in re.finditer(r"ENCODING (-?\d+)\n.*?BBX (\d+) (\d+) (-?\d+) (-?\d+)\nBITMAP\n(.*?)ENDCHAR", text, re.S):
    code = int(m.group(1))
    if not 0 <= code <= 255:
        continue
    if (m.group(2), m.group(3)) != ("8", "16"):
        sys.exit("glyph %d is not 8 x 16" % code)
    rows = [int(r, 16) for r in m.group(6).split()]
    glyphs[code] = rows

print("// The 8 x 16 glyphs of the graphics screen's text cells, in code page 437")
print("// order. Derived from the Terminus Font bitmaps (SIL Open Font License 1.1,")
print("// font_8x16.OFL.txt beside this file) by font_8x16_from_bdf.py; do not edit.")
print('#include "platform/graphics/font_8x16.h"')
print()
print("namespace frame::platform {")
print()
print("// clang-format off")
print("const std::array<std::array<std::uint8_t, 16>, 256> kFont8x16 = {{")
for code in range(256):
    # Character 0 shows as a blank, as on the text screen.
    rows = glyphs.get(code, [0] * 16) if code != 0 else [0] * 16
    print("    {{" + ", ".join("0x%02X" % r for r in rows) + "}},  // %d" % code)
print("}};")
print("// clang-format on")
print()
print("}  // namespace frame::platform")
