// The text cells of the 80 x 25 text screen drawn in the 8 x 16 font on the
// 640 x 480 pixels of the graphics screen, for the plot's window.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/terminal/text_cells.h"

namespace frame::platform {

// The text screen drawn in the 8 x 16 font on the 640 x 480 pixels of a
// screen (colour numbers, row by row from the top): row r of the text in
// pixel rows 16 (r - 1) to 16 r - 1, each glyph in its foreground on its
// background; the 80 pixel rows below the 25 text rows black.
void DrawTextCells(const TextCells& cells, std::vector<std::uint8_t>& pixels);

}  // namespace frame::platform
