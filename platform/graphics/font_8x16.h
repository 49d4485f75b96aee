// The 8 x 16 glyphs of the graphics screen's text cells: one byte per pixel
// row from the top, the leftmost pixel in bit 7, in code page 437 order.
#pragma once

#include <array>
#include <cstdint>

namespace frame::platform {

extern const std::array<std::array<std::uint8_t, 16>, 256> kFont8x16;

}  // namespace frame::platform
