// Framebuffer, world window, lines and text cells of the graphics screen.
#include "platform/graphics/graphics_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/graphics/font_8x16.h"

namespace frame::platform {

const std::array<Rgb, 16> kPalette = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

namespace {
constexpr double kLeftEdge = -0.5;
constexpr double kRightEdge = GraphicsScreen::kWidth - 0.5;
constexpr double kTopEdge = -0.5;
constexpr double kBottomEdge = GraphicsScreen::kHeight - 0.5;

int Nearest(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// Cuts the segment to the screen's pixel area (Liang-Barsky); false when
// nothing of it is on the screen.
bool ClipToScreen(double& x1, double& y1, double& x2, double& y2) {
  double enter = 0, leave = 1;
  const double dx = x2 - x1, dy = y2 - y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - kLeftEdge, kRightEdge - x1, y1 - kTopEdge, kBottomEdge - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      enter = std::max(enter, t);
    } else {
      leave = std::min(leave, t);
    }
  }
  if (enter > leave) return false;
  const double ax = x1, ay = y1;
  x1 = ax + enter * dx;
  y1 = ay + enter * dy;
  x2 = ax + leave * dx;
  y2 = ay + leave * dy;
  return true;
}
}  // namespace

GraphicsScreen::GraphicsScreen()
    : pixels_(static_cast<std::size_t>(kWidth * kHeight), 0),
      cells_(static_cast<std::size_t>(kTextRows * kTextColumns)) {}

void GraphicsScreen::clear() {
  std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
  std::fill(cells_.begin(), cells_.end(), TextCell{});
  row_ = column_ = 1;
  pendingWrap_ = false;
  ++drawing_;
  hasLines_ = false;
  ++changes_;
}

void GraphicsScreen::window(double x1, double y1, double x2, double y2) {
  x1_ = x1;
  y1_ = y1;
  x2_ = x2;
  y2_ = y2;
}

PixelPoint GraphicsScreen::pixelOf(double x, double y) const {
  const double px = (x - x1_) * (kWidth - 1) / (x2_ - x1_);
  const double py = (y2_ - y) * (kHeight - 1) / (y2_ - y1_);
  // Far outside the screen stays outside without overflowing an int.
  return {Nearest(std::clamp(px, -2.0 * kWidth, 2.0 * kWidth)), Nearest(std::clamp(py, -2.0 * kHeight, 2.0 * kHeight))};
}

void GraphicsScreen::setPixel(int x, int y, int colour) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
  pixels_[static_cast<std::size_t>(y * kWidth + x)] = static_cast<std::uint8_t>(colour & 15);
  ++changes_;
}

void GraphicsScreen::line(double x1, double y1, double x2, double y2, int colour) {
  hasLines_ = true;
  ++changes_;
  double ax = (x1 - x1_) * (kWidth - 1) / (x2_ - x1_);
  double ay = (y2_ - y1) * (kHeight - 1) / (y2_ - y1_);
  double bx = (x2 - x1_) * (kWidth - 1) / (x2_ - x1_);
  double by = (y2_ - y2) * (kHeight - 1) / (y2_ - y1_);
  if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) return;
  if (!ClipToScreen(ax, ay, bx, by)) return;
  // Bresenham between the two end pixels.
  int x = Nearest(ax), y = Nearest(ay);
  const int xEnd = Nearest(bx), yEnd = Nearest(by);
  const int dx = std::abs(xEnd - x), dy = -std::abs(yEnd - y);
  const int sx = x < xEnd ? 1 : -1, sy = y < yEnd ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    setPixel(x, y, colour);
    if (x == xEnd && y == yEnd) break;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += sx;
    }
    if (twice <= dx) {
      error += dx;
      y += sy;
    }
  }
}

int GraphicsScreen::point(double x, double y) const {
  const PixelPoint p = pixelOf(x, y);
  if (p.x < 0 || p.y < 0 || p.x >= kWidth || p.y >= kHeight) return 0;
  return pixel(p.x, p.y);
}

void GraphicsScreen::locate(int row, int column) {
  row_ = std::clamp(row, 1, kTextRows);
  column_ = std::clamp(column, 1, kTextColumns);
  pendingWrap_ = false;
}

void GraphicsScreen::scrollUp() {
  const std::size_t band = static_cast<std::size_t>(kCellHeight * kWidth);
  std::copy(pixels_.begin() + static_cast<std::ptrdiff_t>(band), pixels_.end(), pixels_.begin());
  std::fill(pixels_.end() - static_cast<std::ptrdiff_t>(band), pixels_.end(), std::uint8_t{0});
  std::copy(cells_.begin() + kTextColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kTextColumns, cells_.end(), TextCell{});
  ++changes_;
}

void GraphicsScreen::lineEnd() {
  pendingWrap_ = false;
  column_ = 1;
  if (row_ == kTextRows) {
    scrollUp();
  } else {
    ++row_;
  }
}

void GraphicsScreen::put(char c) {
  if (pendingWrap_) lineEnd();
  const auto& glyph = kFont8x16[static_cast<unsigned char>(c)];
  const int left = (column_ - 1) * kCellWidth;
  const int top = (row_ - 1) * kCellHeight;
  for (int r = 0; r < kCellHeight; ++r) {
    for (int b = 0; b < kCellWidth; ++b) {
      const bool on = (glyph[static_cast<std::size_t>(r)] & (0x80 >> b)) != 0;
      pixels_[static_cast<std::size_t>((top + r) * kWidth + left + b)] = static_cast<std::uint8_t>(on ? colour_ : 0);
    }
  }
  cells_[Cell(row_, column_)] = {c, colour_};
  ++changes_;
  if (column_ == kTextColumns) {
    pendingWrap_ = true;
  } else {
    ++column_;
  }
}

void GraphicsScreen::write(std::string_view text) {
  for (const char c : text) put(c);
}

}  // namespace frame::platform
