// The window backend: the whole screen of the plot in a 640 x 480 window on
// the X display, its text screen (80 x 25 cells of the 8 x 16 font) and its
// graphics screen alike, with the keys read from that window. Built only
// where SDL2 is found, and never into sanitizer builds (the libraries it
// loads are not ours to keep clean).
#include <SDL.h>

#include <cfenv>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/cell_drawing.h"
#include "platform/graphics/graphics_display.h"

namespace frame::platform {

namespace {

// SDL and the X libraries compute with values that would trip the
// program's floating-point traps: the traps are off while they run.
class ForeignFloatingPoint {
 public:
  ForeignFloatingPoint() : traps_(fegetexcept()) { fedisableexcept(FE_ALL_EXCEPT); }
  ~ForeignFloatingPoint() {
    std::feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(traps_);
  }
  ForeignFloatingPoint(const ForeignFloatingPoint&) = delete;
  ForeignFloatingPoint& operator=(const ForeignFloatingPoint&) = delete;

 private:
  int traps_;
};

// How long the key wait sleeps between looks at the window's events.
constexpr Uint32 kPollMs = 10;

class WindowDisplay : public GraphicsDisplay {
 public:
  explicit WindowDisplay(SDL_Window* window) : window_(window) {}
  ~WindowDisplay() override {
    ForeignFloatingPoint traps;
    SDL_StopTextInput();
    SDL_DestroyWindow(window_);
    SDL_Quit();
  }
  WindowDisplay(const WindowDisplay&) = delete;
  WindowDisplay& operator=(const WindowDisplay&) = delete;

  void enterGraphicsMode(const GraphicsScreen& screen) override {
    ForeignFloatingPoint traps;
    graphics_ = &screen;
    present();
  }

  // Like setting the text mode, this clears the text screen to black.
  void enterTextMode() override {
    graphics_ = nullptr;
    cells_.colour(7, 0);
    cells_.clear();
  }

  KeyEvent readKey(const GraphicsScreen& screen) override {
    graphics_ = &screen;
    return waitForKey();
  }

  void discardTyped() override {
    ForeignFloatingPoint traps;
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
    repeating_ = false;
  }

  TextCells* textCells() override { return &cells_; }
  KeySource* textKeys() override { return &textKeys_; }

 private:
  // The keys of the text screen: the cells shown, then the next key.
  class TextKeys : public KeySource {
   public:
    explicit TextKeys(WindowDisplay& display) : display_(display) {}
    KeyEvent readKey() override {
      display_.graphics_ = nullptr;
      return display_.waitForKey();
    }
    void discardTyped() override { display_.discardTyped(); }

   private:
    WindowDisplay& display_;
  };

  // Shows the screen of the current mode and waits for the next key event.
  // A key that the keyboard repeats while it is held gives its key down
  // event marked as a repeat, then the same text again: both are passed
  // over, so that one press is one key.
  KeyEvent waitForKey() {
    ForeignFloatingPoint traps;
    present();
    for (;;) {
      // Polled, not waited for: SDL's wait wakes itself with a message to
      // the window from a second connection, which can reach the server
      // after a closed window is destroyed and end the program with an X
      // error instead of its normal end.
      SDL_Event event;
      while (SDL_PollEvent(&event) == 0) SDL_Delay(kPollMs);
      switch (event.type) {
        case SDL_QUIT: throw WindowClosed{};
        case SDL_WINDOWEVENT:
          if (event.window.event == SDL_WINDOWEVENT_CLOSE) throw WindowClosed{};
          if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN) {
            present();
          }
          break;
        case SDL_TEXTINPUT: {
          if (repeating_) break;
          // Typed characters come as text; only those of one byte are keys
          // of this screen.
          const unsigned char c = static_cast<unsigned char>(event.text.text[0]);
          if (c >= 32 && c < 127 && event.text.text[1] == '\0') return KeyEvent::Ordinary(static_cast<char>(c));
          break;
        }
        case SDL_KEYDOWN:
          repeating_ = event.key.repeat != 0;
          if (repeating_) break;
          if (auto key = KeyOf(event.key.keysym.sym)) return *key;
          break;
        default: break;
      }
    }
  }

  // The keys that do not come as text: Enter, Backspace, Escape and the
  // extended keys.
  static std::optional<KeyEvent> KeyOf(SDL_Keycode code) {
    auto ordinary = [](char c) { return KeyEvent::Ordinary(c); };
    auto extended = [](int scan) { return KeyEvent::Extended(scan); };
    switch (code) {
      case SDLK_RETURN:
      case SDLK_KP_ENTER: return ordinary(key::kEnter);
      case SDLK_BACKSPACE: return ordinary(key::kBackspace);
      case SDLK_ESCAPE: return ordinary(key::kEscape);
      case SDLK_UP: return extended(key::kUp);
      case SDLK_DOWN: return extended(key::kDown);
      case SDLK_LEFT: return extended(key::kLeft);
      case SDLK_RIGHT: return extended(key::kRight);
      case SDLK_HOME: return extended(key::kHome);
      case SDLK_END: return extended(key::kEnd);
      case SDLK_PAGEUP: return extended(key::kPageUp);
      case SDLK_PAGEDOWN: return extended(key::kPageDown);
      case SDLK_INSERT: return extended(key::kInsert);
      case SDLK_DELETE: return extended(key::kDelete);
      default: break;
    }
    if (code >= SDLK_F1 && code <= SDLK_F10) return extended(key::kF1 + static_cast<int>(code - SDLK_F1));
    return std::nullopt;
  }

  // Copies the pixels of the current mode's screen into the window.
  void present() {
    const std::vector<std::uint8_t>* pixels = &textPixels_;
    if (graphics_ != nullptr) {
      pixels = &graphics_->pixels();
    } else {
      DrawTextCells(cells_, textPixels_);
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    Uint32 colours[16];
    for (int i = 0; i < 16; ++i) {
      colours[i] = SDL_MapRGB(surface->format, kPalette[static_cast<std::size_t>(i)].red,
                              kPalette[static_cast<std::size_t>(i)].green, kPalette[static_cast<std::size_t>(i)].blue);
    }
    SDL_LockSurface(surface);
    const int bytes = surface->format->BytesPerPixel;
    for (int y = 0; y < GraphicsScreen::kHeight && y < surface->h; ++y) {
      auto* row = static_cast<Uint8*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
      for (int x = 0; x < GraphicsScreen::kWidth && x < surface->w; ++x) {
        const Uint32 value = colours[(*pixels)[static_cast<std::size_t>(y * GraphicsScreen::kWidth + x)]];
        SDL_memcpy(row + x * bytes, &value, static_cast<std::size_t>(bytes));
      }
    }
    SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window_);
  }

  SDL_Window* window_;
  TextCells cells_;
  std::vector<std::uint8_t> textPixels_;
  // The graphics screen while the graphics mode is on; null in text mode.
  const GraphicsScreen* graphics_ = nullptr;
  // The last key down was a repeat: the text that follows it is too.
  bool repeating_ = false;
  TextKeys textKeys_{*this};
};

}  // namespace

std::unique_ptr<GraphicsDisplay> OpenWindowDisplay(std::string_view title) {
  ForeignFloatingPoint traps;
  // The X display or nothing: without a server SDL would otherwise fall
  // back to a driver that draws nowhere. Our own signal handlers stay.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return nullptr;
  const std::string name(title);
  SDL_Window* window = SDL_CreateWindow(name.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                        GraphicsScreen::kWidth, GraphicsScreen::kHeight, SDL_WINDOW_SHOWN);
  if (window == nullptr) {
    SDL_Quit();
    return nullptr;
  }
  SDL_RaiseWindow(window);
  // Typed text is taken from the start to the end: switching it on and off
  // between screens would lose the keys typed meanwhile.
  SDL_StartTextInput();
  return std::make_unique<WindowDisplay>(window);
}

}  // namespace frame::platform
