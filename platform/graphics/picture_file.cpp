// PNG pictures of the graphics screen through libpng, where it is built in.
#include "platform/graphics/picture_file.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "shared/run_time_error.h"

#if FRAME_HAVE_PNG
#include <png.h>
#endif

namespace frame::platform {

#if FRAME_HAVE_PNG

bool PictureFilesBuilt() { return true; }

namespace {
// libpng reports an error by a long jump; the writer below turns it into
// a run-time error once libpng's state is released.
[[noreturn]] void Refuse(const std::string& name, int error) { throw RefusedWrite(error, name); }

// The image through libpng; false when libpng gave up.
bool WriteImage(png_structp png, png_infop info, std::FILE* file, const std::vector<png_color>& palette,
                std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, GraphicsScreen::kWidth, GraphicsScreen::kHeight, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  return true;
}
}  // namespace

void WritePictureFile(const std::string& name, const GraphicsScreen& screen) {
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) Refuse(name, errno);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(file);
    throw RunTimeError(code::kNoMemory, Statement::Write, name);
  }
  std::vector<png_color> palette;
  for (const Rgb& c : kPalette) palette.push_back({c.red, c.green, c.blue});
  std::vector<png_bytep> rows;
  const std::vector<std::uint8_t>& pixels = screen.pixels();
  for (int y = 0; y < GraphicsScreen::kHeight; ++y) {
    rows.push_back(const_cast<png_bytep>(pixels.data() + static_cast<std::size_t>(y * GraphicsScreen::kWidth)));
  }
  errno = 0;
  const bool failed = !WriteImage(png, info, file, palette, rows);
  png_destroy_write_struct(&png, &info);
  const int error = errno;
  const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
  const int closeError = std::fclose(file) != 0 ? errno : 0;
  if (failed || !flushed) Refuse(name, error != 0 ? error : EIO);
  if (closeError != 0) Refuse(name, closeError);
}

#else

bool PictureFilesBuilt() { return false; }

void WritePictureFile(const std::string&, const GraphicsScreen&) {}

#endif

}  // namespace frame::platform
