// Line input on the graphics screen, the headless display and the choice
// of the display.
#include "platform/graphics/graphics_display.h"

#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "platform/graphics/picture_file.h"
#include "platform/terminal/cp437.h"
#include "platform/terminal/text_screen.h"

namespace frame::platform {

#if FRAME_HAVE_WINDOW
// The window backend (window/sdl_window_display.cpp): null when no window
// can be opened.
std::unique_ptr<GraphicsDisplay> OpenWindowDisplay(std::string_view title);
#endif

namespace {
constexpr std::size_t kMaxLine = 255;
// The graphics screen's text rows shown on the terminal: 7 to 30, below
// the terminal's first row, which names the picture file.
constexpr int kFirstShownRow = 7;
}  // namespace

std::string ReadGraphicsLine(GraphicsScreen& screen, GraphicsDisplay& display) {
  std::string line;
  for (;;) {
    const KeyEvent key = display.readKey(screen);
    if (key.text.size() != 1) continue;  // extended keys edit nothing here
    const char c = key.text[0];
    if (c == key::kEnter || c == '\n') return line;
    if (c == key::kBackspace) {
      if (line.empty()) continue;
      line.pop_back();
      // The last character stands before the cursor, or under it when it
      // filled column 80.
      const int row = screen.cursorRow();
      const int column = screen.wrapPending() ? screen.cursorColumn() : screen.cursorColumn() - 1;
      screen.locate(row, column);
      screen.write(" ");
      screen.locate(row, column);
      continue;
    }
    // A line stays on its row: a full row takes no more characters.
    if (static_cast<unsigned char>(c) < 32 || line.size() >= kMaxLine || screen.wrapPending()) continue;
    line.push_back(c);
    screen.write(std::string_view(&c, 1));
  }
}

HeadlessDisplay::HeadlessDisplay(Keyboard& keyboard, std::ostream& terminal, std::string stem)
    : keyboard_(keyboard), terminal_(terminal), stem_(std::move(stem)) {}

void HeadlessDisplay::enterGraphicsMode(const GraphicsScreen&) { shown_ = false; }

void HeadlessDisplay::showOnTerminal(const GraphicsScreen& screen) {
  std::string out = "\x1b[0m\x1b[2J\x1b[H";
  if (!PictureFilesBuilt()) {
    out += "PLOT: NO PICTURE FILES IN THIS BUILD";
  } else if (wroteDrawing_ && writtenDrawing_ == screen.drawing()) {
    // Only the drawing on the screen is named: a cleared screen (the first
    // question of a section series, the angle questions) shows no picture.
    out += "PLOT: " + lastPicture_;
  }
  int colour = -1;
  for (int row = kFirstShownRow; row <= GraphicsScreen::kTextRows; ++row) {
    out += "\x1b[" + std::to_string(row - kFirstShownRow + 2) + ";1H";
    for (int column = 1; column <= GraphicsScreen::kTextColumns; ++column) {
      const TextCell& cell = screen.cell(row, column);
      if (cell.colour != colour) {
        colour = cell.colour;
        out += ColourSequence(colour, 0);
      }
      AppendUtf8(out, Cp437ToUnicode(static_cast<unsigned char>(cell.character)));
    }
  }
  const int row = screen.cursorRow();
  if (row >= kFirstShownRow) {
    out += "\x1b[" + std::to_string(row - kFirstShownRow + 2) + ";" + std::to_string(screen.cursorColumn()) + "H";
  }
  terminal_ << out;
  terminal_.flush();
}

KeyEvent HeadlessDisplay::readKey(const GraphicsScreen& screen) {
  if (screen.hasLines() && !(wroteDrawing_ && writtenDrawing_ == screen.drawing()) && PictureFilesBuilt()) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%02d.PNG", stem_.c_str(), ++pictures_);
    WritePictureFile(name, screen);
    lastPicture_ = name;
    writtenDrawing_ = screen.drawing();
    wroteDrawing_ = true;
    shown_ = false;
  }
  if (!shown_ || shownChanges_ != screen.changes()) {
    showOnTerminal(screen);
    shownChanges_ = screen.changes();
    shown_ = true;
  }
  return keyboard_.readKey();
}

bool WindowBackendBuilt() {
#if FRAME_HAVE_WINDOW
  return true;
#else
  return false;
#endif
}

std::unique_ptr<GraphicsDisplay> OpenGraphicsDisplay(Keyboard& keyboard, std::ostream& terminal, std::string_view title,
                                                     std::string pictureStem) {
#if FRAME_HAVE_WINDOW
  const char* display = std::getenv("DISPLAY");
  if (display != nullptr && *display != '\0') {
    if (auto window = OpenWindowDisplay(title)) return window;
  }
#else
  (void)title;
#endif
  return std::make_unique<HeadlessDisplay>(keyboard, terminal, std::move(pictureStem));
}

}  // namespace frame::platform
