// The graphics screen as a picture file: a PNG image of 640 x 480 pixels in
// the 16 colours of the palette.
#pragma once

#include <string>

#include "platform/graphics/graphics_screen.h"

namespace frame::platform {

// Whether this build writes picture files (it does when built with libpng).
bool PictureFilesBuilt();

// Writes the screen's pixels to the file name, replacing it. Raises
// RunTimeError (WRITE on the file) when the file cannot be written.
void WritePictureFile(const std::string& name, const GraphicsScreen& screen);

}  // namespace frame::platform
