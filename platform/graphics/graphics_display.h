// What shows the graphics screen to the user and reads the keys while it is
// shown: a window where a display exists, otherwise a headless display that
// writes each finished drawing as a picture file and reads the keyboard of
// the terminal. The switch between the graphics screen and the 80 x 25 text
// screen goes through it.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "platform/graphics/graphics_screen.h"
#include "platform/terminal/keyboard.h"

namespace frame::platform {

class TextCells;

// Raised by a window's key wait when the user closes the window: the program
// ends as by its exit item.
struct WindowClosed {};

class GraphicsDisplay {
 public:
  virtual ~GraphicsDisplay() = default;
  // The switch to the graphics screen; the caller clears the framebuffer.
  virtual void enterGraphicsMode(const GraphicsScreen& screen) = 0;
  // The switch back to the text screen (which its next user clears).
  virtual void enterTextMode() = 0;
  // Shows the screen as it stands and waits for the next key. Raises
  // RunTimeError F6501 on "CON" when the keyboard has gone (the end of a
  // redirected input), WindowClosed when the window is closed.
  virtual KeyEvent readKey(const GraphicsScreen& screen) = 0;
  // Discards every key typed so far and not yet taken.
  virtual void discardTyped() = 0;

  // A display that is the program's whole screen (a window) holds the text
  // screen as well, and its keys are those of the text screen too: they show
  // the cells and wait for a key in the window. Null where the text screen
  // and its keys are the terminal's.
  virtual TextCells* textCells() { return nullptr; }
  virtual KeySource* textKeys() { return nullptr; }
};

// Reads one line typed on the graphics screen: each character echoed at the
// cursor in the current colour, Backspace takes the last one back, Enter
// ends the line and the cursor stays after it. At most 255 characters.
std::string ReadGraphicsLine(GraphicsScreen& screen, GraphicsDisplay& display);

// The headless display. Keys come from the keyboard. A drawing is finished
// when the program first waits for a key after lines were drawn on the
// cleared screen; it is then written as a picture file in the current
// directory, stem plus its number in the run ("KVPLOT01.PNG", "KVPLOT02.PNG",
// ...), replacing a file of that name. The terminal shows the name of the
// picture of the drawing on the screen, if any, and the text rows 7 to 30
// of the graphics screen, so that the questions can be answered over a
// plain terminal.
class HeadlessDisplay : public GraphicsDisplay {
 public:
  HeadlessDisplay(Keyboard& keyboard, std::ostream& terminal, std::string stem);

  void enterGraphicsMode(const GraphicsScreen& screen) override;
  void enterTextMode() override {}
  KeyEvent readKey(const GraphicsScreen& screen) override;
  void discardTyped() override { keyboard_.discardTyped(); }

  // The name of the last picture file written, empty when none.
  const std::string& lastPicture() const { return lastPicture_; }

 private:
  void showOnTerminal(const GraphicsScreen& screen);

  Keyboard& keyboard_;
  std::ostream& terminal_;
  std::string stem_;
  int pictures_ = 0;
  unsigned writtenDrawing_ = 0;
  bool wroteDrawing_ = false;
  unsigned long shownChanges_ = 0;
  bool shown_ = false;
  std::string lastPicture_;
};

// Whether this build has a window backend.
bool WindowBackendBuilt();

// The display of a program: a window titled title when DISPLAY is set, the
// window backend is built and the window opens; the headless display
// otherwise. The window is the whole screen of the program: the text screen,
// the graphics screen and every key are in it. A key held down is one key
// event (the repeats of the keyboard are not taken), and every key typed,
// however fast, is taken in turn.
std::unique_ptr<GraphicsDisplay> OpenGraphicsDisplay(Keyboard& keyboard, std::ostream& terminal, std::string_view title,
                                                     std::string pictureStem);

}  // namespace frame::platform
